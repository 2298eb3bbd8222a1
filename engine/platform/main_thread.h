#pragma once
// The main thread's work queue. Any thread posts work; the frame loop drains the queue at
// the start of every frame, so completions of worker-thread tasks touch the scene, the
// settings store and widgets only from the main thread.

#include <cstddef>
#include <functional>

namespace engine {

class MainThread {
 public:
  // Safe from any thread, including from work that is being drained (that work then runs
  // at the next Drain, so a job that posts itself again cannot stall a frame).
  static void Post(std::function<void()> work);

  // Runs, in posting order, the work queued before this call; returns how many ran.
  // An exception escaping a job is logged and the remaining jobs still run.
  static size_t Drain();

  static size_t pendingCount();
  // Drops queued work without running it (shutdown, and tests that start clean).
  static void DiscardPending();
};

}  // namespace engine
