// UTILES: copies placed beside, under or at another object.
#include "src/util/utiles.h"

namespace hikaya {

// Makes a twin beside the source. Sharing the parent is what lets the local values be copied as
// they stand, where the two methods below take position and rotation from outside and set them
// only once the parent is in place. All three return nullptr when Clone gives nothing.
engine::SceneObject* UTILES::CloneInPlace(const engine::SceneObject* source) {
  engine::SceneObject* copy = Clone(source);
  if (!copy) return nullptr;
  const engine::Transform* from = source->transform();
  engine::Transform* to = copy->transform();
  to->SetParent(from->parent(), false);
  to->setLocalPosition(from->localPosition());
  to->setLocalRotation(from->localRotation());
  to->setLocalScale(from->localScale());
  // A plain transform casts to null, and the rectangle values are copied only when both sides have
  // them.
  auto* fromRect = dynamic_cast<const engine::RectTransform*>(from);
  auto* toRect = dynamic_cast<engine::RectTransform*>(to);
  if (fromRect && toRect) {
    // Position and size first, anchors last, as the layout of the source was built.
    toRect->setAnchoredPosition(fromRect->anchoredPosition());
    toRect->setSizeDelta(fromRect->sizeDelta());
    toRect->setAnchorMin(fromRect->anchorMin());
    toRect->setAnchorMax(fromRect->anchorMax());
  }
  return copy;
}

engine::SceneObject* UTILES::CloneWithParent(const engine::SceneObject* source, engine::Transform* parent,
                                             glm::vec3 position, glm::quat rotation) {
  engine::SceneObject* copy = Clone(source);
  if (!copy) return nullptr;
  engine::Transform* to = copy->transform();
  to->SetParent(parent);
  to->setPosition(position);
  to->setRotation(rotation);
  // Local scale, so the copy's final size also depends on the new parent's scale.
  to->setLocalScale(source->transform()->localScale());
  return copy;
}

engine::SceneObject* UTILES::CloneAtTrans(const engine::SceneObject* source,
                                          const engine::Transform* target) {
  engine::SceneObject* copy = Clone(source);
  if (!copy) return nullptr;
  engine::Transform* to = copy->transform();
  // The copy becomes a sibling of the source, not of the target, which lends only its position and
  // rotation and may be null.
  to->SetParent(source->transform()->parent());
  if (target) {
    to->setPosition(target->position());
    to->setRotation(target->rotation());
  }
  to->setLocalScale(source->transform()->localScale());
  return copy;
}

}  // namespace hikaya
