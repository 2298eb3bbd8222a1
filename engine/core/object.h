#pragma once
// Engine objects and liveness handles.
//
// Every engine object (scene object, component, texture, sprite, font, clip, material,
// data asset) has a name and can be destroyed. Whatever outlives a frame holds a Ref<T>,
// never a raw pointer: a Ref tests false once its target is destroyed.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;
class SceneObject;

enum class HideFlags : uint32_t {
  None = 0,
  HideInHierarchy = 1 << 0,        // left out of dumps and hierarchy listings
  DontSave = 1 << 1,               // never written to a data file
  DontUnloadUnusedAsset = 1 << 2,  // survives Resources::UnloadUnusedAssets
  HideAndDontSave = HideInHierarchy | DontSave | DontUnloadUnusedAsset,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) { return HideFlags(uint32_t(a) | uint32_t(b)); }
constexpr bool hasFlag(HideFlags set, HideFlags f) { return (uint32_t(set) & uint32_t(f)) == uint32_t(f); }

namespace detail {
// Shared between an object and every Ref to it; the object clears `target` when it dies.
struct Liveness {
  Object* target;
};
struct CoreAccess;  // the engine's internal bookkeeping (engine/core/core_access.h)

// Kinds asked about by KindCast get one bit each, in the order they are first asked about;
// -1 once the bits run out (those kinds are then tested with dynamic_cast every time).
int NextKindSlot();
template <class T>
int KindSlot() {
  static const int slot = NextKindSlot();
  return slot;
}
}  // namespace detail

template <class T>
T* KindCast(Object* object);

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  uint64_t instanceId() const { return id_; }
  HideFlags hideFlags() const { return hideFlags_; }
  void setHideFlags(HideFlags flags) { hideFlags_ = flags; }

  // True from the moment Destroy is requested (the object still exists until the end of
  // the frame) — callers that test a Ref see the object as gone right away.
  bool isDestroyed() const { return destroyRequested_; }

  // Destruction -----------------------------------------------------------------------
  // Deferred: marks the object and queues it; the engine flushes the queue last in the
  // frame. A scene object takes its components and children with it; its own components
  // get no more Start/Update/LateUpdate/OnGUI calls, and everything goes (OnDisable,
  // OnDestroy, freed) at the flush.
  static void Destroy(Object* object);
  // Immediate: gone when the call returns. Also what tests use. Refused (and turned into a
  // deferred Destroy, with an error logged) while the engine enumerates its objects.
  static void DestroyImmediate(Object* object);
  // Keeps a root scene object (and its subtree) across scene loads; given a child, keeps
  // the root it hangs under.
  static void DontDestroyOnLoad(SceneObject* object);

  // Free-standing objects (assets and data assets: anything that is not a scene object or
  // a component) are owned by the engine's object store until destroyed or unloaded.
  template <class T, class... Args>
  static T* Create(Args&&... args) {
    static_assert(std::is_base_of_v<Object, T>);
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = object.get();
    adopt(std::move(object));
    return raw;
  }

  // The handle block shared with Refs; created on first use.
  const std::shared_ptr<detail::Liveness>& liveness() const;

 protected:
  explicit Object(std::string name = {});

 private:
  friend class Engine;
  friend class SceneObject;
  friend struct detail::CoreAccess;
  static void adopt(std::unique_ptr<Object> object);
  template <class T>
  friend T* KindCast(Object* object);

  std::string name_;
  uint64_t id_;
  HideFlags hideFlags_ = HideFlags::None;
  bool destroyRequested_ = false;
  bool tearingDown_ = false;  // OnDisable/OnDestroy being delivered; freed right after
  mutable std::shared_ptr<detail::Liveness> liveness_;
  // What KindCast has found out about this object's class, one bit per kind: asked, and is.
  uint64_t kindsAsked_ = 0;
  uint64_t kindsHeld_ = 0;
};

// dynamic_cast<T*>, answered from the object's own record after the first time. The frame
// asks every object of the UI tree the same few questions (a graphic? a mask? a canvas
// group?), and a failed dynamic_cast compares class names all the way up the hierarchy.
// An object's class does not change once it is in the engine's hands, so the answer is kept.
// Main thread only, like the objects themselves.
template <class T>
T* KindCast(Object* object) {
  using Kind = std::remove_cv_t<T>;
  if (!object) return nullptr;
  const int slot = detail::KindSlot<Kind>();
  if (slot < 0) return dynamic_cast<T*>(object);
  const uint64_t bit = uint64_t(1) << slot;
  if (!(object->kindsAsked_ & bit)) {
    object->kindsAsked_ |= bit;
    if (dynamic_cast<Kind*>(object)) object->kindsHeld_ |= bit;
  }
  if (!(object->kindsHeld_ & bit)) return nullptr;
  // Interfaces that are not objects themselves (a layout controller) are a cross-cast away.
  if constexpr (std::is_base_of_v<Object, Kind>)
    return static_cast<T*>(object);
  else
    return dynamic_cast<T*>(object);
}
template <class T>
const T* KindCast(const Object* object) {
  return KindCast<T>(const_cast<Object*>(object));
}

// A handle that tests false once its target is destroyed (or its destruction requested).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT(google-explicit-constructor): handles are made everywhere
    if (object) live_ = static_cast<const Object*>(object)->liveness();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (!live_ || !live_->target) return nullptr;
    auto* object = live_->target;
    return object->isDestroyed() ? nullptr : static_cast<T*>(object);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT: reads like the raw pointer it stands for
  void reset() { live_.reset(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  std::shared_ptr<detail::Liveness> live_;
};

// A live object, as the system's code phrases it: exists and not destroyed.
inline bool alive(const Object* object) { return object && !object->isDestroyed(); }

}  // namespace engine
