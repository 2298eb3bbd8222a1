#pragma once
// SoccerProgressiveImage: reveals its image progressively from one of four sides, picked at
// random on the first frame, by feeding a reveal position into a private copy of the
// image's material every frame.

#include <array>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace hikaya {

class SoccerProgressiveImage : public engine::Behaviour {
 public:
  // The values' names are also the material keywords that choose the side.
  enum class ImageDirection { LEFT_DIR = 0, RIGHT_DIR = 1, TOP_DIR = 2, BOTTOM_DIR = 3 };
  static constexpr std::array<const char*, 4> directionsDefines = {"LEFT_DIR", "RIGHT_DIR", "TOP_DIR",
                                                                   "BOTTOM_DIR"};
  static constexpr const char* kPixelIndexProperty = "_PixelIndex";

  float PixelIndex = 0;  // scene-set or animated: written to "_PixelIndex" every frame

  // The private copy of the own graphic's material, made on first use; none without a
  // graphic or a material.
  engine::Material* material();
  // The first direction keyword the material has, LEFT_DIR when it has none.
  ImageDirection Direction() const;
  // Replaces whichever direction keyword the material has by the new one.
  void setDirection(ImageDirection value);
  // Drops the cached material (the authoring tools' reset).
  void Reset() { _material = nullptr; }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::Material> _material;
};

}  // namespace hikaya
