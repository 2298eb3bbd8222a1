/*
 * Stores callbacks as entries stamped with a rising id and calls them in the order they were
 * added. Invoke walks a copy of the entries but looks each id up in the live list before its call,
 * so a removal takes effect at once. UIEvent also runs the listeners wired in data and skips
 * entries whose owner is gone.
 */
#pragma once
// Template bodies of UIEvent and CallbackList; included by event.h.

#include <algorithm>
#include <tuple>
#include <typeinfo>
#include <utility>

namespace engine {

namespace detail {
template <class Entries>
bool HasEntry(const Entries& entries, uint64_t id) {
  for (const auto& e : entries)
    if (e.id == id) return true;
  return false;
}
}  // namespace detail

// UIEvent ----------------------------------------------------------------------------------

template <class... Args>
ListenerId UIEvent<Args...>::AddListener(Callback callback, const Object* owner) {
  // Ids start at 1 and are not reused, so a default ListenerId, whose value is 0, matches no
  // entry.
  const uint64_t id = nextId_++;
  // Snapshots share the callback through the pointer, so one that removes itself stays alive until
  // its call returns. hasOwner tells an entry that never had an owner from one whose owner was
  // destroyed.
  runtime_.push_back(Entry{id, std::make_shared<Callback>(std::move(callback)),
                           Ref<Object>(const_cast<Object*>(owner)), owner != nullptr});
  return ListenerId(id);
}

template <class... Args>
void UIEvent<Args...>::RemoveListener(ListenerId id) {
  std::erase_if(runtime_, [&](const Entry& e) { return e.id == id.value(); });
}

template <class... Args>
void UIEvent<Args...>::RemoveAllListeners() {
  runtime_.clear();
}

template <class... Args>
int UIEvent<Args...>::runtimeListenerCount() const {
  return int(runtime_.size());
}

template <class... Args>
void UIEvent<Args...>::Invoke(Args... args) {
  // Persistent listeners first, then runtime ones, each over a snapshot: a listener may
  // add or remove listeners (itself included) while the event runs.
  const void* first = nullptr;
  const std::type_info* firstType = nullptr;
  if constexpr (sizeof...(Args) > 0) {
    // The tuple holds references, so this is the address of the parameter itself, valid only until
    // Invoke returns.
    first = static_cast<const void*>(&std::get<0>(std::forward_as_tuple(args...)));
    firstType = &typeid(std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>);
  }
  if (!persistent_.empty()) {
    const std::vector<PersistentListener> wired = persistent_;
    for (const auto& listener : wired) InvokePersistent(listener, first, firstType);
  }
  // Read after the wired calls, so a runtime listener added by one of them still runs in this
  // Invoke.
  if (runtime_.empty()) return;
  const std::vector<Entry> snapshot = runtime_;
  for (const auto& entry : snapshot) {
    if (!detail::HasEntry(runtime_, entry.id)) continue;  // removed by an earlier listener
    if (entry.hasOwner && !entry.owner) continue;         // its component is gone
    (*entry.callback)(args...);
  }
}

// CallbackList -------------------------------------------------------------------------------

template <class... Args>
ListenerId CallbackList<Args...>::Add(Callback callback) {
  const uint64_t id = nextId_++;
  entries_.push_back(Entry{id, std::make_shared<Callback>(std::move(callback))});
  return ListenerId(id);
}

template <class... Args>
void CallbackList<Args...>::Remove(ListenerId id) {
  std::erase_if(entries_, [&](const Entry& e) { return e.id == id.value(); });
}

template <class... Args>
void CallbackList<Args...>::Clear() {
  entries_.clear();
}

template <class... Args>
int CallbackList<Args...>::count() const {
  return int(entries_.size());
}

template <class... Args>
void CallbackList<Args...>::Invoke(Args... args) {
  if (entries_.empty()) return;
  const std::vector<Entry> snapshot = entries_;
  for (const auto& entry : snapshot) {
    // If entry 1 removes entry 3, the copy still holds 3 and this check skips it.
    if (!detail::HasEntry(entries_, entry.id)) continue;
    (*entry.callback)(args...);
  }
}

}  // namespace engine
