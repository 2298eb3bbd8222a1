/*
 * Turns pointer drags and leftover speed into the anchored position of a content rectangle.
 * Dragging and inertia both go through setOffset, which clamps the request against range() and
 * writes the result relative to rest_. OnDrag and LateUpdate then read offset() back, so speed and
 * the stop at an end come from the move that really happened. rest_ has to be captured before the
 * content first moves, because offsets are measured from it.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// The screen-pixel bounds of a rectangle's corners: x = left/right, y = bottom/top.
struct Bounds {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
};

Bounds WorldBounds(const RectTransform* rt) {
  glm::vec3 c[4];
  rt->GetWorldCorners(c);
  // Seeded from a real corner rather than zero, so the origin is not pulled into the bounds. Going
  // over all four corners also covers rotated or mirrored rectangles.
  Bounds b{glm::vec2(c[0]), glm::vec2(c[0])};
  for (const glm::vec3& p : c) {
    b.min = glm::min(b.min, glm::vec2(p));
    b.max = glm::max(b.max, glm::vec2(p));
  }
  return b;
}

}  // namespace

float ScrollRect::canvasScale() const {
  const Canvas* canvas = GetComponentInParent<Canvas>();
  if (canvas) canvas = canvas->rootCanvas();
  float scale = canvas ? canvas->scaleFactor() : 1.0f;
  return scale > 0 ? scale : 1.0f;
}

glm::vec2 ScrollRect::offset() const {
  const RectTransform* rt = content.get();
  if (!rt || !haveRest_) return glm::vec2(0.0f);
  return rt->anchoredPosition() - rest_;
}

// Measures in world pixels and converts to canvas units at the end. The content and its children
// move together, so the current scroll cancels out of the reach. Children reaching 900 pixels in a
// 600 pixel viewport, at scale 2 with endPadding 10, give (900 - 600) / 2 + 10 = 160.
glm::vec2 ScrollRect::range() const {
  const RectTransform* rt = content.get();
  const auto* view = gameObject()->GetComponent<RectTransform>();
  if (!rt || !view) return glm::vec2(0.0f);
  Bounds viewBounds = WorldBounds(view);
  Bounds own = WorldBounds(rt);
  // The children's extent, measured from the content's top-left corner, which sits at the
  // viewport's top-left at rest: the amount by which they pass the viewport is the range.
  glm::vec2 reach(0.0f);
  for (int i = 0; i < rt->childCount(); ++i) {
    const Transform* child = rt->GetChild(i);
    const SceneObject* go = child ? child->gameObject() : nullptr;
    const auto* crt = go ? go->GetComponent<RectTransform>() : nullptr;
    if (!crt || !go->activeSelf()) continue;
    Bounds b = WorldBounds(crt);
    reach.x = std::max(reach.x, b.max.x - own.min.x);
    reach.y = std::max(reach.y, own.max.y - b.min.y);
  }
  float scale = canvasScale();
  glm::vec2 viewSize = viewBounds.max - viewBounds.min;
  glm::vec2 extra = (reach - viewSize) / scale + glm::vec2(endPadding);
  return glm::vec2(horizontal ? std::max(0.0f, extra.x) : 0.0f, vertical ? std::max(0.0f, extra.y) : 0.0f);
}

glm::vec2 ScrollRect::Clamp(glm::vec2 value) const {
  glm::vec2 r = range();
  // Content moves left (negative x) to show what is on its right, up (positive y) to show
  // what is below.
  value.x = std::clamp(value.x, -r.x, 0.0f);
  value.y = std::clamp(value.y, 0.0f, r.y);
  // std::clamp passes a NaN through, so it is replaced here before it can reach the anchored
  // position.
  if (!std::isfinite(value.x)) value.x = 0;
  if (!std::isfinite(value.y)) value.y = 0;
  return value;
}

void ScrollRect::setOffset(glm::vec2 value) {
  RectTransform* rt = content.get();
  if (!rt) return;
  if (!haveRest_) {
    rest_ = rt->anchoredPosition();
    haveRest_ = true;
  }
  glm::vec2 target = rest_ + Clamp(value);
  if (rt->anchoredPosition() != target) rt->setAnchoredPosition(target);
}

void ScrollRect::ResetPosition() {
  velocity_ = glm::vec2(0.0f);
  dragging_ = false;
  setOffset(glm::vec2(0.0f));
}

void ScrollRect::OnEnable() {
  // Captured only once: by a later enable the content may be scrolled, and reading it again would
  // make that position the new zero.
  if (RectTransform* rt = content.get(); rt && !haveRest_) {
    rest_ = rt->anchoredPosition();
    haveRest_ = true;
  }
  velocity_ = glm::vec2(0.0f);
  dragging_ = false;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content) return;
  dragging_ = true;
  velocity_ = glm::vec2(0.0f);
  dragStartOffset_ = offset();
  dragStartPointer_ = e.position;
  lastPointer_ = e.position;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_) return;
  glm::vec2 moved = (e.position - dragStartPointer_) / canvasScale();
  if (!horizontal) moved.x = 0;
  if (!vertical) moved.y = 0;
  glm::vec2 before = offset();
  // Works from the start of the drag, not the last event: a pointer pulled 50 units past an end
  // has to come back those 50 before the content moves again.
  setOffset(dragStartOffset_ + moved);
  float dt = Time::unscaledDeltaTime();
  // Blends old and new speed half and half: from rest, 10 units in 0.02 seconds is 500 per second,
  // stored as 250. The move is taken after clamping, so pushing against an end lowers the speed.
  if (dt > 0) velocity_ = glm::mix(velocity_, (offset() - before) / dt, 0.5f);
  lastPointer_ = e.position;
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  if (dragging_ || velocity_ == glm::vec2(0.0f)) return;
  float dt = Time::unscaledDeltaTime();
  if (dt <= 0) return;
  glm::vec2 before = offset();
  setOffset(before + velocity_ * dt);
  // Stops at the ends instead of pushing against them.
  if (offset() == before) {
    velocity_ = glm::vec2(0.0f);
    return;
  }
  // Raising the rate to dt keeps the slowdown independent of the frame rate: at 0.1, half a second
  // leaves about 0.32 of the speed in one step or in thirty.
  velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
  if (glm::length(velocity_) < 1.0f) velocity_ = glm::vec2(0.0f);
}

HIKAYA_REFLECT(ScrollRect, Behaviour) {
  kind.field("content", &ScrollRect::content)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("decelerationRate", &ScrollRect::decelerationRate)
      .field("endPadding", &ScrollRect::endPadding)
      .method("ResetPosition", &ScrollRect::ResetPosition);
}

}  // namespace engine
