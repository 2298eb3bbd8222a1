#pragma once
// The engine's internal bookkeeping shared by the core's source files: lifecycle delivery,
// hierarchy surgery and destruction. Not part of the public API.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/log.h"

namespace engine {
class Routines;
}

namespace engine::detail {

struct CoreAccess {
  static Engine::State& state();
  static bool TearingDown(const Object* object) { return object && object->tearingDown_; }
  static void MarkTearingDown(SceneObject* object);
  static Routines& routines();

  // Lifecycle ------------------------------------------------------------------------------
  // Brings one behaviour in line with its object's state: Awake on first activity,
  // OnEnable/OnDisable on a change of "enabled and active", routines stopped when the
  // object is no longer active. Safe to call any number of times.
  static void Refresh(Behaviour* behaviour);
  // Refresh for every behaviour below `root`, over a snapshot of handles.
  static void RefreshSubtree(SceneObject* root);
  static void ChildrenChanged(SceneObject* parent);

  // Destruction ----------------------------------------------------------------------------
  static void DestroyNow(Object* object);
  static void DestroySceneObjectNow(SceneObject* object);
  static void DestroyComponentNow(Component* component);
  static void DestroyRoots(Scene& scene);
  static void Unregister(Behaviour* behaviour);
  // A component joined its object: listed for the searches by kind.
  static void ComponentAdded(Component* component);
  // Appends the component's place in the order of a walk over the store; false (nothing
  // appended) when the walk would not meet it.
  static bool PathInStore(const Component* component, std::vector<int>& path);

  // Hierarchy ------------------------------------------------------------------------------
  static std::vector<std::unique_ptr<SceneObject>>& ContainerOf(SceneObject* object);
  static std::unique_ptr<SceneObject> Detach(SceneObject* object);
  // Attaching marks the object's node changed (Transform::markChanged) under its new parent.
  static void Attach(std::unique_ptr<SceneObject> object, SceneObject* parent, Scene* scene);
  static void SetSceneRecursive(SceneObject* object, Scene* scene);
  static bool SceneLoading(const SceneObject* object);

  // The frame ------------------------------------------------------------------------------
  static bool SkipFrameCall(Behaviour* behaviour);
  static void CallUpdate(Behaviour* behaviour);
  static void CallLateUpdate(Behaviour* behaviour);
  static void CallOnGUI(Behaviour* behaviour);
  static void RunStarts(Engine::State& state);
  static void FlushDestroyed(Engine::State& state);
  static void CompactUpdateList(Engine::State& state);

  // The behaviour whose per-frame call is running; cleared if it is freed during the call,
  // so an exception it throws afterwards is logged without a dangling context.
  static inline Behaviour* current = nullptr;

  static void CollectBehaviours(SceneObject* root, std::vector<std::shared_ptr<Liveness>>& out);
  static void LogException(const char* call, const Object* context);

  // Runs a lifecycle call; an exception is logged with the object (if it still exists).
  template <class F>
  static void Guarded(const char* call, Object* context, F&& f) {
    const std::shared_ptr<Liveness> live = context ? context->liveness() : nullptr;
    try {
      f();
    } catch (...) {
      LogException(call, live && live->target ? live->target : nullptr);
    }
  }
};

}  // namespace engine::detail
