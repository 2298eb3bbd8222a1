/*
 * Turns pointer samples into UI events. ProcessFrame pulls samples from the installed source into
 * the current event system; ProcessPointers matches them by id to stored pointers, and process
 * compares old state with new to choose the handlers to call. release and handleEnterExit end a
 * press or a hover for ordinary releases, vanished pointers and shutdown alike. While processing_
 * is set the stored pointers must stay in place, so a shutdown requested by a handler waits in
 * resetPending_.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_dispatch.h"
#include "engine/ui/ui_renderer.h"

namespace engine {

void ExecuteEvents::logFailure(const char* what, const Object* context) {
  Debug::LogError(std::string("UI: pointer event handler failed: ") + what, context);
}

// Hit-testing ----------------------------------------------------------------------------------

namespace {

Ref<EventSystem> gCurrent;
EventSystem::PointerSource gSource;

// Walks the tree in drawing order, keeping what a pointer at `point` can hit.
void hitNode(SceneObject* object, glm::vec2 point, bool blocks, int& depth, std::vector<RaycastResult>& out) {
  if (!object->activeSelf()) return;
  ui_detail::ForEachComponent<CanvasGroup>(object, [&](CanvasGroup* g) {
    // blocks is this call's own copy, so a group affects its object and descendants but not
    // siblings. If blocks arrives false, ignoreParentGroups with blocksRaycasts gives (true ||
    // false) && true, and the subtree can be hit again.
    if (g->enabled()) blocks = (g->ignoreParentGroups || blocks) && g->blocksRaycasts;
  });
  bool clippedAway = false;
  ui_detail::ForEachComponent<Mask>(object, [&](Mask* m) {
    RectTransform* rt = m->rectTransform();
    if (!m->enabled() || !rt || clippedAway) return;
    // What a mask clips away cannot be touched either.
    glm::vec3 local = rt->InverseTransformPoint(glm::vec3(point, 0.0f));
    if (!rt->rect().Contains(glm::vec2(local))) clippedAway = true;
  });
  if (clippedAway) return;
  ui_detail::ForEachComponent<Graphic>(object, [&](Graphic* g) {
    // Graphics that cannot be hit count too, so depths have gaps: of three graphics with the
    // middle one no raycast target, the hits carry 1 and 3.
    ++depth;
    if (blocks && g->enabled() && g->raycastTarget() && g->IsRaycastLocationValid(point)) {
      RaycastResult r;
      r.gameObject = object;
      r.graphic = g;
      r.screenPosition = point;
      r.depth = depth;
      out.push_back(r);
    }
  });
  for (auto& child : object->children()) hitNode(child.get(), point, blocks, depth, out);
}

}  // namespace

void EventSystem::RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& out) {
  out.clear();
  static std::vector<Canvas*> canvases;
  UIRenderer::RootCanvases(canvases);
  int depth = 0;
  for (Canvas* c : canvases) {
    SceneObject* o = c->gameObject();
    // hitNode starts at the canvas, so groups on objects above it have to be folded in beforehand.
    bool blocks = o->parent() ? CanvasGroup::BlocksRaycasts(o->parent()) : true;
    hitNode(o, screenPoint, blocks, depth, out);
  }
  std::reverse(out.begin(), out.end());
}

RaycastResult EventSystem::RaycastTopmost(glm::vec2 screenPoint) {
  std::vector<RaycastResult> hits;
  RaycastAll(screenPoint, hits);
  return hits.empty() ? RaycastResult{} : hits.front();
}

// The current event system -----------------------------------------------------------------------

EventSystem* EventSystem::current() { return gCurrent.get(); }

void EventSystem::OnEnable() {
  if (!gCurrent) gCurrent = this;
}

void EventSystem::releaseAll() {
  // Presses in flight end cleanly so no handler stays pressed or dragging. Over a copy:
  // the handlers told may feed pointers again.
  std::vector<Pointer> ending;
  ending.swap(pointers_);
  for (auto& p : ending) {
    // With nothing under the pointer, release sends up and end-drag but neither click nor drop.
    if (p.data.pressed) release(p.data, nullptr);
    handleEnterExit(p.data, nullptr);
  }
}

void EventSystem::OnDisable() {
  if (gCurrent.get() == this) gCurrent = nullptr;
  // Switched off by a handler in the middle of processing: the pointers being processed
  // must stay put until that finishes.
  if (processing_)
    resetPending_ = true;
  else
    releaseAll();
  // If another system holds the role, gCurrent is still set here and there is nothing to hand
  // over.
  if (!gCurrent && Engine::IsRunning())
    for (EventSystem* other : Engine::Get().FindObjectsOfType<EventSystem>())
      if (other != this) {
        gCurrent = other;
        break;
      }
}

void EventSystem::SetPointerSource(PointerSource source) { gSource = std::move(source); }

void EventSystem::ProcessFrame() {
  EventSystem* es = current();
  if (!es || !gSource) return;
  static std::vector<PointerSample> samples;
  samples.clear();
  gSource(samples);
  es->ProcessPointers(samples);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* d = pointerData(pointerId);
  return d && d->pointerCurrentRaycast.isValid();
}

// The result points into pointers_, so do not keep it once pointers may be added or removed.
const PointerEventData* EventSystem::pointerData(int pointerId) const {
  for (auto& p : pointers_)
    if (p.data.pointerId == pointerId) return &p.data;
  return nullptr;
}

// Processing ---------------------------------------------------------------------------------------

void EventSystem::ProcessPointers(const std::vector<PointerSample>& samples) {
  if (processing_) return;  // a handler fed pointers from inside a dispatch
  processing_ = true;
  for (auto& p : pointers_) p.seen = false;
  for (const PointerSample& s : samples) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(),
                           [&](const Pointer& p) { return p.data.pointerId == s.pointerId; });
    if (it == pointers_.end()) {
      Pointer fresh;
      fresh.data.pointerId = s.pointerId;
      // Starting at the sample's position makes the first delta zero, so a touch landing at (200,
      // 50) reports no jump.
      fresh.data.position = s.position;
      pointers_.push_back(std::move(fresh));
      it = pointers_.end() - 1;
    }
    it->seen = true;
    process(*it, s);
    if (resetPending_ || !isActiveAndEnabled()) break;  // a handler switched the event system off
  }
  processing_ = false;
  // resetPending_ is tested as well because a handler may have disabled and re-enabled the system,
  // which leaves it active with a reset still owed.
  if (resetPending_ || !isActiveAndEnabled()) {
    resetPending_ = false;
    releaseAll();
    return;
  }
  // Pointers that vanished (a finger lifted off the screen) are released where they were.
  for (size_t i = 0; i < pointers_.size();) {
    if (pointers_[i].seen) {
      ++i;
      continue;
    }
    PointerEventData& d = pointers_[i].data;
    if (d.pressed) release(d, d.pointerCurrentRaycast.gameObject);
    handleEnterExit(d, nullptr);
    pointers_.erase(pointers_.begin() + long(i));
  }
}

void EventSystem::process(Pointer& p, const PointerSample& s) {
  PointerEventData& d = p.data;
  d.delta = s.position - d.position;
  d.position = s.position;
  d.button = s.button;

  RaycastAll(s.position, hits_);
  d.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
  // Re-read after every handler call: a handler may destroy what the pointer is over.
  auto over = [&d] { return d.pointerCurrentRaycast.gameObject.get(); };

  // Only a change counts: equal values mean a hold or a hover, so another button reported during a
  // hold is no new press.
  bool pressedNow = s.pressed && !d.pressed;
  bool releasedNow = !s.pressed && d.pressed;

  if (pressedNow) {
    d.pressed = true;
    d.eligibleForClick = true;
    d.delta = glm::vec2(0.0f);
    d.dragging = false;
    // Reset ahead of the handlers, so an OnPointerDown can clear it and have the drag begin
    // without any movement.
    d.useDragThreshold = true;
    d.pressPosition = s.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    handleEnterExit(d, over());

    SceneObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over(), [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that handles only clicks must be remembered too, or release would find no match
    // and send no click.
    if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over());

    double now = Time::unscaledTime();
    // Time runs from press to press, as clickTime is set below. At 0.3 seconds, presses on one
    // object at 10.0, 10.2 and 10.4 count 1, 2, 3, and one at 10.8 starts again at 1.
    if (press && press == d.lastPress.get() && now - d.clickTime < doubleClickTime)
      ++d.clickCount;
    else
      d.clickCount = 1;
    d.clickTime = now;
    d.pointerPress = press;
    d.rawPointerPress = over();
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over());
  }

  if (releasedNow) {
    // Up and click go out before any exit, and the return skips the drag step, so this frame sends
    // no OnDrag.
    release(d, over());
    handleEnterExit(d, over());
    return;
  }
  if (!pressedNow) handleEnterExit(d, over());

  // Dragging while the button is held.
  if (d.pressed && d.pointerDrag) {
    if (!d.dragging) {
      glm::vec2 moved = d.position - d.pressPosition;
      float threshold = float(pixelDragThreshold);
      // Compares squared lengths, limit included: with 10 pixels, a move of (6, 8) gives 36 + 64 =
      // 100 and starts the drag.
      if (!d.useDragThreshold || glm::dot(moved, moved) >= threshold * threshold) {
        ExecuteEvents::Execute<IBeginDragHandler>(d.pointerDrag.get(),
                                                  [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
      }
    }
    if (d.dragging) {
      // Another object took the drag over from the one pressed: that press ends here.
      if (d.pointerPress && d.pointerPress.get() != d.pointerDrag.get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.get(),
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
      }
      if (d.IsPointerMoving() && d.pointerDrag)
        ExecuteEvents::Execute<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
    }
  }
}

// Ends a press in a fixed order: up, then click or drop, then end-drag. The press and drag fields
// are cleared last so handlers can still read them. over is a handle because the up handler may
// destroy that object.
void EventSystem::release(PointerEventData& d, Ref<SceneObject> over) {
  d.pressed = false;
  if (SceneObject* press = d.pointerPress.get())
    ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.get());
  // A drag does not rule out a click: an object that took both press and drag gets its click when
  // released over itself, and then no drop is sent.
  if (d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick)
    ExecuteEvents::Execute<IPointerClickHandler>(clickHandler,
                                                 [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  else if (d.pointerDrag && d.dragging && over)
    ExecuteEvents::ExecuteHierarchy<IDropHandler>(over.get(), [&](IDropHandler& h) { h.OnDrop(d); });
  if (d.pointerDrag && d.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.eligibleForClick = false;
  // After a drag took the press over, pointerPress is empty and lastPress keeps the earlier
  // object.
  if (d.pointerPress) d.lastPress = d.pointerPress;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.dragging = false;
  d.pointerDrag = nullptr;
}

// With an icon and a label inside a button, moving from icon to label finds the button as common,
// so only the icon exits and only the label enters. With over null, the whole old chain exits.
void EventSystem::handleEnterExit(PointerEventData& d, SceneObject* over) {
  SceneObject* old = d.pointerEnter.get();
  if (old == over) return;
  // Exit the old chain up to (not including) the first ancestor shared with the new one,
  // enter the new chain down from there: moving between two children of a button keeps
  // the button entered.
  auto isAncestorOf = [](SceneObject* a, SceneObject* b) {
    for (SceneObject* o = b; o; o = o->parent())
      if (o == a) return true;
    return false;
  };
  SceneObject* common = nullptr;
  for (SceneObject* o = old; o && over; o = o->parent())
    if (isAncestorOf(o, over)) {
      common = o;
      break;
    }
  std::vector<Ref<SceneObject>> exits, enters;
  for (SceneObject* o = old; o && o != common; o = o->parent()) exits.emplace_back(o);
  for (SceneObject* o = over; o && o != common; o = o->parent()) enters.emplace_back(o);
  d.pointerEnter = over;
  for (auto& o : exits)
    ExecuteEvents::Execute<IPointerExitHandler>(o.get(), [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
  // enters was filled from the inside out; walking it backwards enters parents before children,
  // while exits run child first.
  for (auto it = enters.rbegin(); it != enters.rend(); ++it)
    ExecuteEvents::Execute<IPointerEnterHandler>(it->get(),
                                                 [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

// Data files ---------------------------------------------------------------------------------------

HIKAYA_REFLECT(EventSystem, Behaviour) {
  kind.field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
      .field("doubleClickTime", &EventSystem::doubleClickTime);
}

}  // namespace engine
