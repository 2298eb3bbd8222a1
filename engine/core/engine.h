#pragma once
// The engine: object store, scenes and the frame loop.
//
// One frame, in this order and no other:
//   main-thread queue drained → input events and pointer dispatch → Start calls →
//   Update calls → routines resumed after a frame or a wait of game/real time →
//   LateUpdate calls → layout → drawing the UI → GUI repaint pass (OnGUI, drawn on top) →
//   routines waiting for the end of the frame → present → deferred destruction →
//   scene load if one was requested.
// Subsystems above the core (input, UI layout, renderer) plug into the frame through
// FrameHooks so the core knows nothing of them.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Component;
class Behaviour;

class Scene {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return index_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

 private:
  friend class Engine;
  friend class SceneObject;
  friend class Transform;
  friend struct detail::CoreAccess;
  std::string name_;
  int index_ = 0;
  bool loading_ = false;  // being built: nothing in it is active until the build ends
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

// Points of the frame where higher layers do their work.
struct FrameHooks {
  std::function<void()> begin;     // first in a frame, before the main thread's queue
  std::function<void()> input;     // before Start/Update: pump events, dispatch the pointer
  std::function<void()> layout;    // after LateUpdate
  std::function<void()> draw;      // draw the UI tree
  std::function<void()> afterGui;  // after the GUI pass (screen read-backs of the GUI pass)
  std::function<void()> present;   // after end-of-frame routines
};

// Builds the objects of a named scene into `scene` (installed by the data-file loader).
using SceneBuilder = std::function<bool(const std::string& name, Scene& scene)>;

class Engine {
 public:
  // Process-wide instance; created by Init, destroyed by Shutdown (tests do both per test).
  static Engine& Get();
  static void Init();
  // Destroys every object (OnDisable/OnDestroy delivered). Asked inside a frame, it happens
  // when the frame ends (logged as an error); check IsRunning before the next Step.
  static void Shutdown();
  static bool IsRunning();

  // Frame loop --------------------------------------------------------------------------
  // Runs one frame. With a ManualClock installed the clock first advances by
  // `manualDelta` seconds (default one 60 Hz frame).
  void Step(double manualDelta = 1.0 / 60.0);
  FrameHooks& hooks() { return hooks_; }

  // Scenes -----------------------------------------------------------------------------
  Scene& activeScene();
  // Replaces the current scene at the end of this frame; objects marked to survive stay.
  // Unknown scene (the builder returns false): an error is logged and the current scene
  // stays. OnLevelWasLoaded(buildIndex) goes to every active behaviour after a load.
  void LoadScene(const std::string& name);
  // Loads right away; for the executable's first scene and for tests. Returns whether the
  // scene was built now: inside a frame (or a scene build) it falls back to LoadScene, with
  // a warning, and returns false.
  bool LoadSceneImmediately(const std::string& name);
  void setSceneBuilder(SceneBuilder builder);
  int loadedLevelCount() const;
  // Roots kept across scene loads (Object::DontDestroyOnLoad).
  Scene& survivorScene();

  // Enumeration --------------------------------------------------------------------------
  // Every object the engine holds (scene objects of the active scene and of the survivors,
  // templates loaded in memory, components, assets), active or inactive, in a stable
  // order: each scene object followed by its components, depth first in sibling order;
  // the active scene's roots in sibling order, then the survivors' roots, then the
  // template holder's subtree, then the free-standing objects in creation order. Objects
  // whose destruction was requested are left out. DestroyImmediate from inside `visit` is
  // turned into a deferred Destroy.
  void ForEachObject(const std::function<void(Object*)>& visit) const;
  std::vector<SceneObject*> AllSceneObjects() const;
  // Objects of kind T in the same order. By default only active ones: scene objects active
  // in the hierarchy, behaviours active and enabled, other components on such objects,
  // and every free-standing object; templates are therefore found only with
  // includeInactive.
  // Components are looked up in a list per kind kept as they are added, not by a walk over
  // every object (the UI asks for its canvases several times a frame).
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    if constexpr (std::is_base_of_v<Component, T>) {
      const int slot = detail::KindSlot<std::remove_cv_t<T>>();
      if (slot >= 0) {
        const std::vector<Object*>& found = componentsOfKind(slot, &IsKind<T>, includeInactive);
        out.reserve(found.size());
        for (Object* o : found) out.push_back(static_cast<T*>(o));
        return out;
      }
    }
    visitInPlace([&](Object* o) {
      if (auto* t = KindCast<T>(o); t && (includeInactive || IsActiveForSearch(o))) out.push_back(t);
    });
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  static bool IsActiveForSearch(const Object* object);

  // Asset housekeeping: the resource layer installs what unloading means; the engine only
  // forwards the call (no-ops until something is installed).
  void setUnloadUnusedAssetsHook(std::function<void()> hook);
  void UnloadUnusedAssets();
  void CollectGarbage();
  // Loaded templates (data files instantiated off-scene) live in a hidden holder so they
  // can be enumerated and cloned without being active.
  SceneObject* templateHolder();

 private:
  // ForEachObject without the snapshot, for visitors that only read (the searches run every
  // frame in the UI layer, so they should not copy the whole store each time).
  void visitInPlace(const std::function<void(Object*)>& visit) const;
  // The live components of one kind that FindObjectsOfType would list, in its order. The
  // list is the engine's scratch, valid until the next call.
  const std::vector<Object*>& componentsOfKind(int slot, bool (*isKind)(Object*), bool includeInactive) const;
  template <class T>
  static bool IsKind(Object* o) {
    return KindCast<T>(o) != nullptr;
  }

  FrameHooks hooks_;
  // Implementation details live in engine.cpp.
  struct State;
  std::unique_ptr<State> state_;
  friend class Object;
  friend class SceneObject;
  friend class Behaviour;
  friend class Transform;
  friend class Routines;
  friend struct detail::CoreAccess;
  Engine();
  ~Engine();
};

}  // namespace engine
