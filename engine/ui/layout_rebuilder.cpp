/*
 * Collects layout requests and runs them in one pass. MarkLayoutForRebuild climbs to the outermost
 * live controller and queues it once; RunPending takes the queue and walks each subtree twice,
 * first for widths and then for heights. The queue holds handles, so rectangles destroyed while
 * waiting are skipped.
 */
#include "engine/ui/layout_rebuilder.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

std::vector<Ref<RectTransform>> gPending;
// Kept apart from gPending so that marks made during a pass do not grow the vector being iterated.
std::vector<Ref<RectTransform>> gRunning;

bool hasLiveController(SceneObject* o) {
  for (auto& c : o->components()) {
    if (!KindCast<ILayoutController>(c.get()) || c->isDestroyed()) continue;
    auto* b = KindCast<Behaviour>(c.get());
    // A controller that is not a Behaviour has no enabled state and counts as live.
    if (!b || b->isActiveAndEnabled()) return true;
  }
  return false;
}

template <class F>
void forControllers(SceneObject* o, F&& call) {
  if (!o->activeInHierarchy()) return;
  // Handles are gathered first because a layout call may change the component list or destroy a
  // component.
  std::vector<Ref<Component>> handles;
  for (auto& c : o->components())
    if (KindCast<ILayoutController>(c.get())) handles.emplace_back(c.get());
  for (auto& h : handles) {
    Component* c = h.get();
    if (!c) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
    try {
      call(*dynamic_cast<ILayoutController*>(c));
    } catch (const std::exception& e) {
      Debug::LogError(std::string("UI: layout failed: ") + e.what(), c);
    } catch (...) {
      Debug::LogError("UI: layout failed", c);
    }
  }
  for (size_t i = 0; i < o->children().size(); ++i) forControllers(o->children()[i].get(), call);
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (!alive(rect) || !rect->gameObject()) return;
  RectTransform* root = rect;
  for (SceneObject* o = rect->gameObject()->parent(); o; o = o->parent()) {
    auto* rt = KindCast<RectTransform>(o->transform());
    if (!rt) break;
    // The climb goes on past plain rectangles, so the last controller found, the outermost, wins.
    if (hasLiveController(o)) root = rt;
  }
  for (auto& p : gPending)
    if (p.get() == root) return;
  gPending.emplace_back(root);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
  if (!alive(rect) || !rect->gameObject()) return;
  SceneObject* o = rect->gameObject();
  forControllers(o, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
  forControllers(o, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

void LayoutRebuilder::RunPending() {
  gRunning.swap(gPending);
  gPending.clear();
  for (auto& r : gRunning)
    if (RectTransform* rt = r.get()) ForceRebuildLayoutImmediate(rt);
  gRunning.clear();
}

int LayoutRebuilder::pendingCount() { return int(gPending.size()); }

void LayoutRebuilder::Clear() { gPending.clear(); }

}  // namespace engine
