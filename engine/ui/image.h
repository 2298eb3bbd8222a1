#pragma once
// Image: draws a sprite (or plain colour without one). RawImage: draws a texture, or a
// part of it chosen by a UV rectangle.

#include <glm/vec4.hpp>

#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  Sprite* sprite() const { return sprite_.get(); }
  void setSprite(Sprite* sprite);
  // Drawn instead of `sprite` while set; buttons swap their state sprites here so the
  // sprite the scene chose is never lost.
  Sprite* overrideSprite() const;
  void setOverrideSprite(Sprite* sprite);
  // Fit the sprite inside the rectangle with its own proportions (default false); the
  // spare space is shared out according to the pivot.
  bool preserveAspect() const { return preserveAspect_; }
  void setPreserveAspect(bool on);
  // Nine-slice drawing: the sprite's edges of these widths in sprite pixels (left, bottom,
  // right, top) keep their size and only the middle stretches, so a rounded panel keeps
  // round corners at any proportion. All zero (the default): the sprite stretches whole.
  // Ignored while preserveAspect is on.
  glm::vec4 sliceBorder() const { return sliceBorder_; }
  void setSliceBorder(glm::vec4 border);
  // Layout units per sprite pixel of the kept edges (default 1): large artwork drawn small.
  float slicePixelScale() const { return slicePixelScale_; }
  void setSlicePixelScale(float scale);
  // Makes the rectangle's size the sprite's size in pixels.
  void SetNativeSize();

  const Texture* mainTexture() const override;

 protected:
  void OnPopulateMesh(std::vector<UIQuad>& out, const Rect& rect) override;

 protected:
  bool meshStale() const override;

 private:
  HIKAYA_REFLECT_FRIEND(Image);
  Ref<Sprite> sprite_;
  Ref<Sprite> overrideSprite_;
  bool preserveAspect_ = false;
  glm::vec4 sliceBorder_{0.0f};
  float slicePixelScale_ = 1.0f;
  const Sprite* builtSprite_ = nullptr;  // compared only, never followed
};

class RawImage : public Graphic {
 public:
  Texture* texture() const { return texture_.get(); }
  void setTexture(Texture* texture);
  // The part of the texture shown, in UV units (default 0, 0, 1, 1).
  Rect uvRect() const { return uvRect_; }
  void setUvRect(Rect r);
  void SetNativeSize();

  const Texture* mainTexture() const override { return texture_.get(); }

 protected:
  void OnPopulateMesh(std::vector<UIQuad>& out, const Rect& rect) override;

 protected:
  bool meshStale() const override { return uvRect_ != builtUv_; }

 private:
  HIKAYA_REFLECT_FRIEND(RawImage);
  Ref<Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
  Rect builtUv_{0, 0, 1, 1};
};

}  // namespace engine
