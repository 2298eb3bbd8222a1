#pragma once
// Calls into the protected lifecycle hooks of behaviours that the UI layer raises itself.
// A pointer to a protected member may be formed through a derived class; that is all
// this does, so the hooks stay protected for everyone else.

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/platform/log.h"

namespace engine::ui_detail {

struct BehaviourAccess : Behaviour {
  static void DimensionsChanged(Behaviour* b) { (b->*(&BehaviourAccess::OnRectTransformDimensionsChange))(); }
};

// Visits the live components of kind T on one object without building a list (the frame's
// walks over the UI tree run every frame and must not allocate).
template <class T, class F>
void ForEachComponent(const SceneObject* object, F&& visit) {
  for (auto& c : object->components())
    if (auto* t = KindCast<T>(c.get()); t && !c->isDestroyed()) visit(t);
}

// Exceptions never cross a component boundary: a throwing handler is logged and skipped.
inline void CallDimensionsChanged(Behaviour* b) {
  try {
    BehaviourAccess::DimensionsChanged(b);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("UI: OnRectTransformDimensionsChange failed: ") + e.what(), b);
  } catch (...) {
    Debug::LogError("UI: OnRectTransformDimensionsChange failed", b);
  }
}

}  // namespace engine::ui_detail
