#pragma once
// ImageDissolving: feeds a dissolve level into its image's material every frame, on a
// private copy of the material so that other images sharing it are not dissolved too.

#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace hikaya {

class ImageDissolving : public engine::Behaviour {
 public:
  static constexpr const char* kLevelProperty = "_Level";

  float _level = 0;  // scene-set or animated: written to "_Level" every frame

  engine::Image* image();  // the own object's UI image, looked up on first use

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::Image> m_Image;
};

}  // namespace hikaya
