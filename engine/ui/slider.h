#pragma once
// Slider: a value within a range, shown by a fill rectangle that grows from one end.
// The fill is sized by anchors inside its parent, so it follows any layout.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IDragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Slider() { setTransition(Transition::None); }

  float minValue() const { return minValue_; }  // default 0
  void setMinValue(float v);
  float maxValue() const { return maxValue_; }  // default 1
  void setMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }  // values rounded to integers
  void setWholeNumbers(bool on);
  // Kept within the range (and rounded with wholeNumbers); onValueChanged is raised when
  // the stored value changes.
  float value() const;
  void setValue(float v);
  // Changes the value without raising onValueChanged.
  void SetValueWithoutNotify(float v);
  // 0..1 along the range; 0 for an empty range.
  float normalizedValue() const;
  void setNormalizedValue(float v);

  Direction direction() const { return direction_; }
  void setDirection(Direction d);
  RectTransform* fillRect() const { return fillRect_.get(); }
  void setFillRect(RectTransform* rect);
  RectTransform* handleRect() const { return handleRect_.get(); }
  void setHandleRect(RectTransform* rect);

  UIEvent<float>& onValueChanged() { return onValueChanged_; }

  // Pressing and dragging on the slider moves the value to the pointer.
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 protected:
  // Data files store the raw fields; the fill catches up when the slider comes alive and
  // after every frame's updates.
  void OnEnable() override;
  void LateUpdate() override;

 private:
  HIKAYA_REFLECT_FRIEND(Slider);
  void set(float v, bool notify);
  float clampValue(float v) const;
  void updateVisuals();
  void updateFromPointer(const PointerEventData& e);
  bool reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  }
  int axis() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
  }

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> fillRect_;
  Ref<RectTransform> handleRect_;
  UIEvent<float> onValueChanged_;
};

}  // namespace engine
