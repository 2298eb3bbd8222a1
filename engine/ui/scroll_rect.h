#pragma once
// ScrollRect: a viewport whose content is dragged up and down (or sideways) by the pointer,
// with a little inertia after the finger lets go. The viewport clips the content with a
// Mask of its own; the content is the rectangle that moves.
//
// The scroll range is what the content's active children need beyond the viewport: the
// content's own rectangle may keep the viewport's size (a grid layout lays its cells from
// the content's top corner and overflows it), so the children decide how far it goes.
//
// Buttons inside keep working: a press that moves less than the event system's drag
// threshold is a tap on the button; one that moves further becomes a drag here, and the
// button gets no click.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"

namespace engine {

class RectTransform;

class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  Ref<RectTransform> content;     // the moving rectangle; its anchored position is the scroll offset
  bool horizontal = false;        // scrolls sideways
  bool vertical = true;           // scrolls up and down
  float decelerationRate = 0.1f;  // share of the speed left after one second of inertia
  float endPadding = 0.0f;        // canvas units of room after the last child

  // The scroll offset from the rest position, in canvas units (y > 0: content moved up).
  glm::vec2 offset() const;
  // Moves to an offset, kept within the range the children need.
  void setOffset(glm::vec2 value);
  // How far the content can move from its rest position, in canvas units.
  glm::vec2 range() const;
  glm::vec2 velocity() const { return velocity_; }  // canvas units per second
  bool dragging() const { return dragging_; }
  // Back to the rest position, with no inertia left.
  void ResetPosition();

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  float canvasScale() const;
  glm::vec2 Clamp(glm::vec2 value) const;

  glm::vec2 rest_{0.0f};  // the content's anchored position at offset 0
  bool haveRest_ = false;
  bool dragging_ = false;
  glm::vec2 dragStartOffset_{0.0f};
  glm::vec2 dragStartPointer_{0.0f};
  glm::vec2 lastPointer_{0.0f};
  glm::vec2 velocity_{0.0f};
};

}  // namespace engine
