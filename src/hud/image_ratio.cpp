/*
 * Fits a UI rectangle inside its parent at the proportions of a picture. Enabling, dimension
 * changes, the layout pass and setDirty all lead to UpdateRect, which gets the ratio, stretches
 * the anchors over the parent and then shrinks one axis through the size delta. Disabling leaves
 * the rectangle alone and only requests a layout rebuild.
 */
#include "src/hud/image_ratio.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/render/material.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_rebuilder.h"

namespace hikaya {

engine::RectTransform* ImageAspectRatio::rect() const {
  if (!m_Rect) m_Rect = GetComponent<engine::RectTransform>();
  return m_Rect.get();
}

bool ImageAspectRatio::getAspectRatio(float& ratio) const {
  engine::Graphic* graphic = image.get();
  if (auto* ui = dynamic_cast<engine::Image*>(graphic)) {
    const engine::Sprite* sprite = ui->sprite();
    // Rejecting a zero height avoids the division below; `ratio` is left untouched whenever the
    // result is false.
    if (!sprite || sprite->rect().height <= 0) return false;
    ratio = sprite->rect().width / sprite->rect().height;
    return true;
  }
  if (auto* raw = dynamic_cast<engine::RawImage*>(graphic)) {
    const engine::Texture* texture = raw->texture();
    if (!texture && raw->material()) texture = raw->material()->mainTexture();
    if (!texture || texture->height() <= 0) return false;
    // Dividing as floats keeps the fraction: 300 by 200 gives 1.5, where whole numbers would give
    // 1.
    ratio = float(texture->width()) / float(texture->height());
    return true;
  }
  return false;
}

glm::vec2 ImageAspectRatio::GetParentSize() const {
  engine::SceneObject* parent = gameObject()->parent();
  auto* parentRect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
  if (!parentRect) return {0, 0};
  const auto r = parentRect->rect();
  return {r.width, r.height};
}

float ImageAspectRatio::GetSizeDeltaToProduceSize(float size, int axis) const {
  engine::RectTransform* r = rect();
  if (!r) return 0;
  // The anchors already provide a share of the parent's size, and the delta is the rest. For size
  // 100 in a parent of 400 with anchors 0 and 1 it is 100 − 400 = −300.
  return size - GetParentSize()[axis] * (r->anchorMax()[axis] - r->anchorMin()[axis]);
}

void ImageAspectRatio::UpdateRect() {
  if (updating_ || !isActiveAndEnabled()) return;
  float ratio = 0;
  engine::RectTransform* r = rect();
  if (!r || !getAspectRatio(ratio) || ratio <= 0) return;
  updating_ = true;
  // The anchors come first because GetSizeDeltaToProduceSize reads them back.
  r->setAnchorMin({0, 0});
  r->setAnchorMax({1, 1});
  r->setAnchoredPosition({0, 0});
  const glm::vec2 parent = GetParentSize();
  // A parent too wide for the ratio limits the height, otherwise the width limits. At ratio 1, a
  // 400 × 200 parent gives delta (−200, 0) and a 200 × 400 one gives (0, −200).
  if (parent.x > parent.y * ratio)
    r->setSizeDelta({GetSizeDeltaToProduceSize(parent.y * ratio, 0), 0});
  else
    r->setSizeDelta({0, GetSizeDeltaToProduceSize(parent.x / ratio, 1)});
  updating_ = false;
}

void ImageAspectRatio::OnDisable() {
  if (engine::RectTransform* r = rect()) engine::LayoutRebuilder::MarkLayoutForRebuild(r);
}

HIKAYA_REFLECT(ImageAspectRatio, engine::Behaviour) {
  kind.field("image", &ImageAspectRatio::image).method("setDirty", &ImageAspectRatio::setDirty);
}

}  // namespace hikaya
