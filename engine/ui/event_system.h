#pragma once
// Pointer events for the UI.
//
// Every frame the event system takes the pointer samples (mouse, touches, or a pointer
// injected by scripts), finds the topmost graphic under each pointer and delivers, to the
// nearest object at or above that graphic that handles them:
//   enter / exit       when the object under the pointer changes
//   down               on press
//   up                 on release, to the object that took the down
//   click              on release over the same object that took the press, unless a
//                      drag by another object took the press over
//   begin-drag / drag / end-drag   once the pointer moved pixelDragThreshold pixels
//                      from the press point, to the nearest drag handler
//   drop               on release after a drag, to the object under the pointer

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Graphic;
class SceneObject;

struct RaycastResult {
  Ref<SceneObject> gameObject;
  Ref<Graphic> graphic;
  glm::vec2 screenPosition{0.0f};
  int depth = 0;  // drawing order; higher is on top
  bool isValid() const { return bool(gameObject); }
};

class PointerEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  glm::vec2 position{0.0f};       // screen pixels, origin bottom-left
  glm::vec2 delta{0.0f};          // since the previous frame
  glm::vec2 pressPosition{0.0f};  // where the current press began
  InputButton button = InputButton::Left;
  int pointerId = -1;      // -1 the mouse, 0.. touches
  int clickCount = 0;      // consecutive clicks on the same object
  double clickTime = 0.0;  // real time of the last press
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;

  Ref<SceneObject> pointerEnter;     // the object the pointer is over (its enter handler)
  Ref<SceneObject> pointerPress;     // took the down (or the click when nothing takes down)
  Ref<SceneObject> rawPointerPress;  // the object hit by the press, handler or not
  Ref<SceneObject> pointerDrag;      // receives the drag events
  Ref<SceneObject> lastPress;        // what the previous press went to (double clicks)
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;

  bool IsPointerMoving() const { return delta != glm::vec2(0.0f); }
  bool pressed = false;  // the button is held
};

// Handler interfaces: components implement the ones they care about.
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& e) = 0;
};

// One pointer's state this frame, as the input layer reports it.
struct PointerSample {
  int pointerId = -1;
  glm::vec2 position{0.0f};  // screen pixels, origin bottom-left
  bool pressed = false;
  PointerEventData::InputButton button = PointerEventData::InputButton::Left;
};

// Delivery helpers, usable by any code that wants to raise a UI event.
class ExecuteEvents {
 public:
  // The nearest object at or above `start` with an active, enabled component implementing
  // I; none when there is none.
  template <class I>
  static SceneObject* GetEventHandler(SceneObject* start);
  // Calls `call` on every active, enabled component of `target` implementing I. Returns
  // whether one was called. A throwing handler is logged and skipped.
  template <class I>
  static bool Execute(SceneObject* target, const std::function<void(I&)>& call);
  // Execute on GetEventHandler(start); returns the object that handled it, or none.
  template <class I>
  static SceneObject* ExecuteHierarchy(SceneObject* start, const std::function<void(I&)>& call);

 private:
  static void logFailure(const char* what, const Object* context);  // what: the exception's text
};

class EventSystem : public Behaviour {
 public:
  // The active event system of the scene (the first enabled one); none when there is none.
  static EventSystem* current();

  int pixelDragThreshold = 10;   // pixels the pointer must move before a drag begins
  float doubleClickTime = 0.3f;  // seconds of real time within which clicks count up

  // Hit-testing: every raycast-target graphic under the point, topmost first.
  static void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& out);
  static RaycastResult RaycastTopmost(glm::vec2 screenPoint);

  // Feeds this frame's pointer samples: the input hook calls it once a frame. A pointer id
  // missing from the samples counts as lifted and gone.
  void ProcessPointers(const std::vector<PointerSample>& samples);
  // Where the samples come from; the input layer installs it (UISystem wires the frame).
  using PointerSource = std::function<void(std::vector<PointerSample>& out)>;
  static void SetPointerSource(PointerSource source);
  // Runs the installed source and processes what it reports (the frame's input hook).
  static void ProcessFrame();

  // Whether the given pointer (the mouse by default) is over a UI graphic.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  const PointerEventData* pointerData(int pointerId) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Pointer {
    PointerEventData data;
    bool seen = false;
  };
  void process(Pointer& p, const PointerSample& s);
  void handleEnterExit(PointerEventData& data, SceneObject* over);
  void release(PointerEventData& data, Ref<SceneObject> over);
  void releaseAll();
  std::vector<Pointer> pointers_;
  bool processing_ = false;
  bool resetPending_ = false;
  std::vector<RaycastResult> hits_;
};

}  // namespace engine

#include "engine/ui/execute_events_impl.h"
