#pragma once
// TimerUtil: runs a parameterless callback later — after a number of frames, after a
// number of seconds of game time, or repeatedly at an interval — and cancels by id.
//
//   int id = TimerUtil::DelayCall(1.25f, [] { ShowCategories(); });
//   TimerUtil::Cancel(id);
//
// Everything is static; behind it one hidden component, made on first use on a scene object
// "TimerUtil" that survives scene loads, waits with frame routines. Ids are shared by the
// three kinds, go up by one on every call (also when the callback runs at once) and are never
// reused in a process. Game time: waits stand still while the time scale is 0.
//
// Callbacks run in the frame-routine pass (after the frame's updates), or synchronously
// inside DelayFramesCall / DelayCall when the count or delay is not positive.

#include <functional>
#include <map>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/routine/routine.h"

namespace hikaya {

class TimerUtil : public engine::Behaviour {
 public:
  using Callback = std::function<void()>;

  // Process-wide state ----------------------------------------------------------------------
  static engine::Ref<TimerUtil> instance;              // none until first needed
  static int lastID;                                   // the last id handed out; the first is 1
  static std::map<int, engine::RoutineHandle> timers;  // pending waits by id

  // The live component, made (with its hidden, never saved, never unloaded object) when
  // there is none.
  static TimerUtil* Instance();

  // Waits ------------------------------------------------------------------------------------
  // The callback runs in the frames-th frame after the call (1: the next frame); frames ≤ 0
  // runs it before returning, and nothing is stored.
  static int DelayFramesCall(int frames, Callback callback);
  // After `delay` seconds of game time; delay ≤ 0 runs it before returning.
  static int DelayCall(float delay, Callback callback);
  // Every `interval` seconds of game time until cancelled; interval ≤ 0 runs it once a frame.
  static int IntervalCall(float interval, Callback callback);

  // Cancelling -------------------------------------------------------------------------------
  // Unknown, finished and already cancelled ids are ignored.
  static void Cancel(int id);
  static void CancelAll();

  // The routines behind the waits.
  engine::Routine _DelayFramesCall(int id, int frames, Callback callback);
  engine::Routine _DelayCall(int id, float delay, Callback callback);
  engine::Routine _IntervalCall(float interval, Callback callback);

 protected:
  // Disabled, deactivated or destroyed: its routines are gone, so are their entries.
  void OnDisable() override;

 private:
  static int NextId() { return ++lastID; }
  static void Store(int id, engine::RoutineHandle handle);
};

}  // namespace hikaya
