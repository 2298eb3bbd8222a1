#pragma once
// The coroutine machinery behind Routine: its promise, the routine state shared with the
// scheduler and handles, and the awaiters. Included by routine.h; not for direct use.

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
struct Liveness;

enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime, EndOfFrame, Until, While, Routine };

struct RoutineState {
  std::coroutine_handle<> frame;  // null once finished or stopped
  Behaviour* owner = nullptr;     // valid while ownerLive->target is set
  std::shared_ptr<Liveness> ownerLive;
  WaitKind wait = WaitKind::None;
  int64_t suspendFrame = 0;                          // frame in which it last suspended
  double until = 0;                                  // game or real seconds, for the timed waits
  std::function<bool()> predicate;                   // WaitUntil / WaitWhile
  std::shared_ptr<RoutineState> awaited;             // the routine it waits for
  std::vector<std::weak_ptr<RoutineState>> waiters;  // routines waiting for this one
  std::weak_ptr<RoutineState> self;
  std::exception_ptr error;
  bool running = false;        // inside resume(): stopping now would destroy a live frame
  bool stopRequested = false;  // stop asked while running; done once it suspends
  bool finished = false;
};

// Implemented in routine.cpp (they need the clock and the owner).
void PrepareWait(RoutineState* state, WaitKind kind, double seconds = 0);
// Returns false (no suspension) when `other` is absent, already over, or the routine itself.
bool AwaitRoutine(RoutineState* state, const std::shared_ptr<RoutineState>& other);
std::shared_ptr<RoutineState> StartNested(RoutineState* parent, Routine nested);

// Every wait is decided before suspension: the fields of the state say what the scheduler
// waits for; `ready` skips the suspension altogether.
struct WaitAwaiter {
  bool ready = false;
  bool await_ready() const noexcept { return ready; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};
}  // namespace detail

struct Routine::promise_type {
  detail::RoutineState* state = nullptr;  // set by the scheduler before the first resume

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  // Kept suspended at the end so the scheduler sees done() and frees the frame itself.
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept {
    if (state) state->error = std::current_exception();
  }

  detail::WaitAwaiter await_transform(NextFrame) {
    detail::PrepareWait(state, detail::WaitKind::NextFrame);
    return {};
  }
  detail::WaitAwaiter await_transform(WaitForSeconds w) {
    detail::PrepareWait(state, detail::WaitKind::GameTime, w.seconds);
    return {};
  }
  detail::WaitAwaiter await_transform(WaitForRealSeconds w) {
    detail::PrepareWait(state, detail::WaitKind::RealTime, w.seconds);
    return {};
  }
  detail::WaitAwaiter await_transform(WaitForEndOfFrame) {
    detail::PrepareWait(state, detail::WaitKind::EndOfFrame);
    return {};
  }
  // A condition that already holds does not suspend.
  detail::WaitAwaiter await_transform(WaitUntil w) {
    if (!w.predicate || w.predicate()) return {true};
    detail::PrepareWait(state, detail::WaitKind::Until);
    state->predicate = std::move(w.predicate);
    return {};
  }
  detail::WaitAwaiter await_transform(WaitWhile w) {
    if (!w.predicate || !w.predicate()) return {true};
    detail::PrepareWait(state, detail::WaitKind::While);
    state->predicate = std::move(w.predicate);
    return {};
  }
  detail::WaitAwaiter await_transform(const RoutineHandle& other) { return awaitState(other.state_); }
  // Starts the nested routine on the same owner (its body runs now, up to its first wait)
  // and waits until it ends.
  detail::WaitAwaiter await_transform(Routine nested) {
    return awaitState(detail::StartNested(state, std::move(nested)));
  }

 private:
  detail::WaitAwaiter awaitState(const std::shared_ptr<detail::RoutineState>& other) {
    return {!detail::AwaitRoutine(state, other)};
  }
};

inline Routine::Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
inline Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}
inline Routine::~Routine() {
  if (handle_) handle_.destroy();
}
inline Routine::Handle Routine::release() {
  Handle h = handle_;
  handle_ = {};
  return h;
}

}  // namespace engine
