#pragma once
// UI events with typed arguments, and static callback lists for process-wide events.
//
// A UIEvent holds persistent listeners (wired in scene data: target object, method name and
// an optional constant argument, invoked through the reflection registry) and runtime
// listeners (added and removed in code). RemoveAllListeners removes only runtime ones.
// Invoke works on a snapshot, so a listener may remove itself or another during the call:
// one removed meanwhile is skipped, one added meanwhile waits for the next Invoke.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// A listener wired in data. The argument, when present, is a constant of the method's own
// parameter kind, stored as text in the data file and converted by the registry.
struct PersistentListener {
  Ref<Object> target;
  std::string method;
  bool hasArgument = false;
  std::string argument;  // data-file text of the constant argument
};

// Installed by the reflection layer: calls `method` on `target`, with the constant argument
// when the listener has one, otherwise with the event's first argument (if the method takes
// one) given as a type-erased pointer to it.
using PersistentInvoker = void (*)(const PersistentListener& listener, const void* eventArgument,
                                   const std::type_info* eventArgumentType);
void SetPersistentInvoker(PersistentInvoker invoker);
void InvokePersistent(const PersistentListener& listener, const void* eventArgument,
                      const std::type_info* eventArgumentType);

class ListenerId {
 public:
  ListenerId() = default;
  explicit ListenerId(uint64_t v) : value_(v) {}
  uint64_t value() const { return value_; }
  friend bool operator==(ListenerId a, ListenerId b) { return a.value_ == b.value_; }

 private:
  uint64_t value_ = 0;
};

template <class... Args>
class UIEvent {
 public:
  using Callback = std::function<void(Args...)>;

  // Runtime listeners: AddListener returns an id for RemoveListener. Listeners bound to an
  // owner (a component) are skipped once the owner is destroyed.
  ListenerId AddListener(Callback callback, const Object* owner = nullptr);
  void RemoveListener(ListenerId id);
  void RemoveAllListeners();  // runtime listeners only
  int runtimeListenerCount() const;

  std::vector<PersistentListener>& persistentListeners() { return persistent_; }
  const std::vector<PersistentListener>& persistentListeners() const { return persistent_; }

  void Invoke(Args... args);

 private:
  struct Entry {
    uint64_t id;
    std::shared_ptr<Callback> callback;
    Ref<Object> owner;
    bool hasOwner;
  };
  std::vector<Entry> runtime_;
  std::vector<PersistentListener> persistent_;
  uint64_t nextId_ = 1;
};

// A process-wide list of callbacks (static events of the system's singletons).
template <class... Args>
class CallbackList {
 public:
  using Callback = std::function<void(Args...)>;
  ListenerId Add(Callback callback);
  void Remove(ListenerId id);
  void Clear();
  int count() const;
  void Invoke(Args... args);

 private:
  struct Entry {
    uint64_t id;
    std::shared_ptr<Callback> callback;
  };
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace engine

#include "engine/core/event_impl.h"
