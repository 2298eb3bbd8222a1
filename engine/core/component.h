#pragma once
// Components: behaviours attached to a scene object.
//
// Lifecycle calls are virtual with an empty default; the engine calls them through its own
// non-virtual dispatchers, which do the bookkeeping (once-only Awake and Start, enabled
// checks, exception guards). A subclass never calls its base.
//
// Frame order (see Engine): input and pointer dispatch → Start → Update → routines resumed
// after a frame or a wait → LateUpdate → layout → drawing → OnGUI → end-of-frame routines →
// present → deferred destruction → scene load.

#include <vector>

#include "engine/core/object.h"
#include "engine/routine/routine.h"

namespace engine {

class SceneObject;
class Transform;

class Component : public Object {
 public:
  SceneObject* gameObject() const { return owner_; }
  Transform* transform() const;

  // Shortcuts to the owner's searches.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Only behaviours can be switched on and off; transforms and plain data holders cannot.
  virtual bool hasEnabledSwitch() const { return false; }

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class Engine;
  friend struct detail::CoreAccess;
  SceneObject* owner_ = nullptr;
};

// A component with an enabled switch and the lifecycle calls.
class Behaviour : public Component {
 public:
  ~Behaviour() override;
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool hasEnabledSwitch() const final { return true; }

  // Frame routines ---------------------------------------------------------------------
  // Routines run while the object is active in the hierarchy; they stop when it is
  // deactivated or destroyed, not when the component is only disabled.
  // The body runs at once up to its first wait. On an object that is not active in the
  // hierarchy the call logs an error and returns an empty handle.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);  // only routines started on this behaviour
  void StopAllRoutines();

  // For the UI layout: tells the active and enabled behaviours of `object` that its
  // rectangle changed size (OnRectTransformDimensionsChange), exceptions logged.
  static void SendRectTransformDimensionsChange(SceneObject* object);

 protected:
  Behaviour() = default;

  // Lifecycle, in the order the engine calls them --------------------------------------
  virtual void Awake() {}       // once, when its object first becomes active
  virtual void OnEnable() {}    // each time it becomes enabled and active
  virtual void Start() {}       // once, before its first Update (the frame after it was added)
  virtual void Update() {}      // every frame
  virtual void LateUpdate() {}  // after the frame's updates and routines
  virtual void OnGUI() {}       // GUI repaint pass, drawn on top of the UI
  virtual void OnDisable() {}   // each time it stops being enabled and active
  virtual void OnDestroy() {}   // once, before it is freed (only if Awake ran)
  // A scene finished loading (the index in load order of the new scene).
  virtual void OnLevelWasLoaded(int /*level*/) {}
  // The UI layout changed this object's rectangle size / its children list.
  virtual void OnRectTransformDimensionsChange() {}
  virtual void OnTransformChildrenChanged() {}

 private:
  friend class Engine;
  friend class SceneObject;
  friend class Routines;
  friend struct detail::CoreAccess;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  int updateSlot_ = -1;         // index in the engine's dense per-frame list
  std::vector<RoutineHandle> routines_;
};

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {
namespace detail {
// Deduced owner type: the bodies are checked only where used, when SceneObject is complete.
template <class T, class O>
T* OwnerGetComponent(O* o) {
  return o ? o->template GetComponent<T>() : nullptr;
}
template <class T, class O>
T* OwnerGetComponentInChildren(O* o, bool includeInactive) {
  return o ? o->template GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T, class O>
T* OwnerGetComponentInParent(O* o) {
  return o ? o->template GetComponentInParent<T>() : nullptr;
}
}  // namespace detail
template <class T>
T* Component::GetComponent() const {
  return detail::OwnerGetComponent<T>(owner_);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return detail::OwnerGetComponentInChildren<T>(owner_, includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return detail::OwnerGetComponentInParent<T>(owner_);
}
}  // namespace engine
