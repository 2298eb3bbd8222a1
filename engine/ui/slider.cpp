/*
 * Keeps a number within a range and mirrors it in the anchors of a fill and a handle rectangle.
 * Pointer input becomes a 0..1 fraction in updateFromPointer, then a value in setNormalizedValue,
 * and ends in set(), which stores it, moves the visuals and raises the event. The raw fields can
 * also be written without set(), so value() clamps on reading and LateUpdate repeats the visuals.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Slider::setMinValue(float v) {
  minValue_ = v;
  set(value_, true);
  updateVisuals();
}

void Slider::setMaxValue(float v) {
  maxValue_ = v;
  set(value_, true);
  updateVisuals();
}

void Slider::setWholeNumbers(bool on) {
  wholeNumbers_ = on;
  set(value_, true);
  updateVisuals();
}

// Accepts a range given backwards by sorting its ends first, since std::clamp needs low <= high.
// NaN and infinities become minValue_.
float Slider::clampValue(float v) const {
  if (!std::isfinite(v)) v = minValue_;
  float lo = std::min(minValue_, maxValue_);
  float hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

float Slider::value() const { return clampValue(value_); }

void Slider::setValue(float v) { set(v, true); }

void Slider::SetValueWithoutNotify(float v) { set(v, false); }

// Compares with the raw stored value, so narrowing the range can raise the event: with 8 stored,
// setMaxValue(5) stores 5 and notifies. The value is stored before the event, so a handler reads
// the new one, and a handler setting the same value again stops at the equality test.
void Slider::set(float v, bool notify) {
  float next = clampValue(v);
  if (next == value_) {
    updateVisuals();
    return;
  }
  value_ = next;
  updateVisuals();
  if (notify) onValueChanged_.Invoke(value_);
}

float Slider::normalizedValue() const {
  if (minValue_ == maxValue_) return 0.0f;
  // A backwards range works too, as both differences change sign: from 10 to 0, the value 7.5
  // gives -2.5 / -10 = 0.25.
  return std::clamp((value() - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  setValue(minValue_ + (maxValue_ - minValue_) * v);
}

void Slider::setDirection(Direction d) {
  direction_ = d;
  updateVisuals();
}

void Slider::setFillRect(RectTransform* rect) {
  fillRect_ = rect;
  updateVisuals();
}

void Slider::setHandleRect(RectTransform* rect) {
  handleRect_ = rect;
  updateVisuals();
}

void Slider::updateVisuals() {
  int a = axis();
  float n = normalizedValue();
  // Only the slider's axis varies; the other keeps anchors 0 and 1 and so spans the parent. At n =
  // 0.3 the fill covers 0 to 0.3, or 0.7 to 1 when reversed, and the handle sits at 0.3 or 0.7.
  if (RectTransform* fill = fillRect_.get()) {
    glm::vec2 min(0.0f), max(1.0f);
    if (reversed())
      min[a] = 1.0f - n;
    else
      max[a] = n;
    fill->setAnchorMin(min);
    fill->setAnchorMax(max);
  }
  if (RectTransform* handle = handleRect_.get()) {
    glm::vec2 min(0.0f), max(1.0f);
    float at = reversed() ? 1.0f - n : n;
    min[a] = at;
    max[a] = at;
    handle->setAnchorMin(min);
    handle->setAnchorMax(max);
  }
}

void Slider::updateFromPointer(const PointerEventData& e) {
  // The area the value spans: the parent of the handle or of the fill, else the slider.
  RectTransform* area = nullptr;
  // The anchors are fractions of this same parent, so measuring the pointer in it puts the
  // handle's anchors under the pointer.
  for (RectTransform* r : {handleRect_.get(), fillRect_.get()})
    if (r && r->parent()) {
      area = dynamic_cast<RectTransform*>(r->parent());
      if (area) break;
    }
  if (!area) area = dynamic_cast<RectTransform*>(transform());
  if (!area) return;
  Rect r = area->rect();
  int a = axis();
  float size = a == 0 ? r.width : r.height;
  if (size <= 0) return;
  glm::vec3 local = area->InverseTransformPoint(glm::vec3(e.position, 0.0f));
  // Subtracting the rectangle's start allows for the pivot: with width 200 and pivot 0.5 it starts
  // at -100, so a local x of -50 gives 50 / 200 = 0.25, or 0.75 when reversed.
  float n = ((a == 0 ? local.x : local.y) - (a == 0 ? r.x : r.y)) / size;
  n = std::clamp(n, 0.0f, 1.0f);
  setNormalizedValue(reversed() ? 1.0f - n : n);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  updateVisuals();
}

void Slider::LateUpdate() {
  Selectable::LateUpdate();
  updateVisuals();
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  updateFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  // Tested on each drag event, so losing interactability in mid-drag freezes the value.
  if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  updateFromPointer(e);
}

// Data files ---------------------------------------------------------------------------------------

using SliderDirection = Slider::Direction;
HIKAYA_REFLECT_ENUM(SliderDirection, {"LeftToRight", SliderDirection::LeftToRight},
                    {"RightToLeft", SliderDirection::RightToLeft},
                    {"BottomToTop", SliderDirection::BottomToTop},
                    {"TopToBottom", SliderDirection::TopToBottom});

// The range and value are stored as they are written and kept within each other when read,
// so the order a file lists them in does not matter.
HIKAYA_REFLECT(Slider, Selectable) {
  // Bound to raw fields because setters would clamp too early: a value of 50 read before a
  // maxValue of 100 would be cut to the default maximum of 1. normalizedValue goes through its
  // setter, so writing it can raise the event.
  kind.field("minValue", &Slider::minValue_)
      .field("maxValue", &Slider::maxValue_)
      .field("wholeNumbers", &Slider::wholeNumbers_)
      .field("value", &Slider::value_)
      .field("direction", &Slider::direction_)
      .field("fillRect", &Slider::fillRect_)
      .field("handleRect", &Slider::handleRect_)
      .field("onValueChanged", &Slider::onValueChanged_)
      .property("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue);
}

}  // namespace engine
