#pragma once
// The scheduler that resumes frame routines: one per engine, driven by the frame loop.
// Internal to the engine core; components use Behaviour::StartRoutine and friends.

#include <memory>
#include <vector>

#include "engine/routine/routine.h"

namespace engine {

class Routines {
 public:
  Routines() = default;
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  // Runs the body up to its first wait; the handle tests false once it ends.
  RoutineHandle Start(Behaviour* owner, Routine routine);
  // Frees the frame now, or right after it suspends if it is the one running.
  static void Stop(const std::shared_ptr<detail::RoutineState>& state);
  static void StopAllOf(Behaviour* owner);
  static std::shared_ptr<detail::RoutineState> StartNested(detail::RoutineState* parent, Routine nested);

  // Frame phases: after Update (frame, game time, real time, conditions, other routines)
  // and at the end of the frame.
  void ResumeFramePhase();
  void ResumeEndOfFramePhase();
  void StopEverything();
  size_t runningCount() const;

 private:
  static void resume(detail::RoutineState* state);
  static void finish(detail::RoutineState* state, bool ranToEnd);
  static bool ready(detail::RoutineState* state, int64_t frame, double time, double realTime);
  void compact();
  std::vector<std::shared_ptr<detail::RoutineState>> list_;  // in start order
};

}  // namespace engine
