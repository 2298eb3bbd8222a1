#pragma once
// Frame routines on C++20 coroutines.
//
//   Routine Blink(Image* img) {
//     while (true) {
//       img->setEnabled(!img->enabled());
//       co_await WaitForSeconds(0.5f);        // game time
//     }
//   }
//   handle = StartRoutine(Blink(img));       // on a Behaviour
//
// Awaitables: NextFrame{}, WaitForSeconds{s}, WaitForRealSeconds{s}, WaitForEndOfFrame{},
// WaitUntil{predicate}, WaitWhile{predicate}, a RoutineHandle (waits until that routine
// ends), or another Routine (started on the same owner and awaited).
// A routine is a move-only task with one resumer (the engine) and one owner (a Behaviour).
// An exception escaping a routine is logged with its owner's name and ends the routine.
//
// The frame keeps the routine's parameters, not a lambda's captures nor what reference
// parameters point at: write routines as member or free functions taking values,
// pointers or Refs (a capturing lambda called on the spot dangles after the call).

#include <coroutine>
#include <functional>
#include <memory>

namespace engine {

class Behaviour;

namespace detail {
struct RoutineState;  // shared by the coroutine frame, the engine's scheduler and handles
}

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept;
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();  // destroys the frame if it was never started

  // Implementation detail (defined in routine_impl.h): initial_suspend is suspend_always,
  // so nothing runs until the owner starts it.
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle release();

 private:
  Handle handle_;
};

// Identifies a started routine; tests false once it has finished or been stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit operator bool() const { return running(); }
  bool running() const;
  void Stop();  // same as the owner's StopRoutine(handle)
  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a.state_ == b.state_; }

 private:
  friend class Routines;
  friend class Behaviour;
  friend struct Routine::promise_type;
  std::shared_ptr<detail::RoutineState> state_;
};

struct NextFrame {};
struct WaitForSeconds {
  float seconds;
};
struct WaitForRealSeconds {
  float seconds;
};
struct WaitForEndOfFrame {};
struct WaitUntil {
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};

}  // namespace engine

#include "engine/routine/routine_impl.h"
