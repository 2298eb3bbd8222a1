#pragma once
// ImageAspectRatio: sizes a UI element to the largest rectangle with its image's
// proportions that fits inside its parent, touching two opposite sides of it.

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"

namespace hikaya {

class ImageAspectRatio : public engine::Behaviour, public engine::ILayoutController {
 public:
  engine::Ref<engine::Graphic> image;  // scene-set: the image whose proportions the element takes

  // Width over height of the image's sprite, texture or material texture; false when the
  // image shows none of them.
  bool getAspectRatio(float& ratio) const;
  // Fills the parent along one axis and keeps the ratio along the other. Nothing unless the
  // component is enabled, its object active and there is a ratio.
  void UpdateRect();
  glm::vec2 GetParentSize() const;  // (0, 0) when the parent is not a UI element
  // The size delta that gives the element `size` on `axis` (0 = x, 1 = y).
  float GetSizeDeltaToProduceSize(float size, int axis) const;
  void setDirty() { UpdateRect(); }

  // The layout pass lays the element out on each axis.
  void SetLayoutHorizontal() override { UpdateRect(); }
  void SetLayoutVertical() override { UpdateRect(); }

 protected:
  void OnEnable() override { UpdateRect(); }
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override { UpdateRect(); }

 private:
  engine::RectTransform* rect() const;
  mutable engine::Ref<engine::RectTransform> m_Rect;
  bool updating_ = false;  // our own size change reports back as a dimensions change
};

}  // namespace hikaya
