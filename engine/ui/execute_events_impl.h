#pragma once
// Template bodies of ExecuteEvents (included by event_system.h).

#include <exception>

#include "engine/core/scene_object.h"

namespace engine {

namespace ui_detail {
inline bool HandlerLive(Component* c) {
  if (!c || c->isDestroyed()) return false;
  if (auto* b = dynamic_cast<Behaviour*>(c)) return b->isActiveAndEnabled();
  return c->gameObject() && c->gameObject()->activeInHierarchy();
}
}  // namespace ui_detail

template <class I>
SceneObject* ExecuteEvents::GetEventHandler(SceneObject* start) {
  for (SceneObject* o = start; o; o = o->parent())
    for (auto& c : o->components())
      if (dynamic_cast<I*>(c.get()) && ui_detail::HandlerLive(c.get())) return o;
  return nullptr;
}

template <class I>
bool ExecuteEvents::Execute(SceneObject* target, const std::function<void(I&)>& call) {
  if (!alive(target)) return false;
  // A handler may add or remove components; go over handles taken beforehand.
  std::vector<Ref<Component>> handlers;
  for (auto& c : target->components())
    if (dynamic_cast<I*>(c.get())) handlers.emplace_back(c.get());
  bool any = false;
  for (auto& h : handlers) {
    Component* c = h.get();
    if (!ui_detail::HandlerLive(c)) continue;
    any = true;
    try {
      call(*dynamic_cast<I*>(c));
    } catch (const std::exception& e) {
      logFailure(e.what(), h.get());
    } catch (...) {
      logFailure("unknown exception", h.get());
    }
  }
  return any;
}

template <class I>
SceneObject* ExecuteEvents::ExecuteHierarchy(SceneObject* start, const std::function<void(I&)>& call) {
  // The handler may destroy its own object: answer through a handle.
  Ref<SceneObject> handler = GetEventHandler<I>(start);
  if (handler) Execute<I>(handler.get(), call);
  return handler.get();
}

}  // namespace engine
