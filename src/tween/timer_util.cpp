/*
 * Runs callbacks after some frames, after a delay or at a repeating interval, as routines on one
 * shared component made on first use. Each request draws an id, and the handle of a routine still
 * running is kept in a static map under that id so that Cancel can find it. A one-shot routine
 * erases its own entry after its callback, while an interval has no end of its own.
 */
#include "src/tween/timer_util.h"

#include "engine/core/scene_object.h"

namespace hikaya {

engine::Ref<TimerUtil> TimerUtil::instance;
int TimerUtil::lastID = 0;
std::map<int, engine::RoutineHandle> TimerUtil::timers;

TimerUtil* TimerUtil::Instance() {
  if (!instance) {
    auto* holder = engine::SceneObject::Create("TimerUtil");
    holder->setHideFlags(engine::HideFlags::HideAndDontSave);
    // The holder is kept across scene loads, as the timers of the whole program run on it.
    engine::Object::DontDestroyOnLoad(holder);
    instance = holder->AddComponent<TimerUtil>();
  }
  return instance.get();
}

void TimerUtil::Store(int id, engine::RoutineHandle handle) {
  // A routine that already ran to its end inside StartRoutine has nothing left to cancel.
  if (handle.running()) timers[id] = std::move(handle);
}

int TimerUtil::DelayFramesCall(int frames, Callback callback) {
  const int id = NextId();
  // With no frames to wait the callback runs before this function returns, so the caller does not
  // have the id yet. Nothing is stored under it, and a later Cancel with it does nothing.
  if (frames <= 0) {
    if (callback) callback();
    return id;
  }
  if (TimerUtil* timer = Instance())
    Store(id, timer->StartRoutine(timer->_DelayFramesCall(id, frames, std::move(callback))));
  return id;
}

int TimerUtil::DelayCall(float delay, Callback callback) {
  const int id = NextId();
  if (delay <= 0) {
    if (callback) callback();
    return id;
  }
  if (TimerUtil* timer = Instance())
    Store(id, timer->StartRoutine(timer->_DelayCall(id, delay, std::move(callback))));
  return id;
}

int TimerUtil::IntervalCall(float interval, Callback callback) {
  const int id = NextId();
  if (TimerUtil* timer = Instance())
    Store(id, timer->StartRoutine(timer->_IntervalCall(interval, std::move(callback))));
  return id;
}

void TimerUtil::Cancel(int id) {
  auto it = timers.find(id);
  if (it == timers.end()) return;
  // The handle is moved out before the erase, which would otherwise destroy it before StopRoutine
  // can use it.
  engine::RoutineHandle handle = std::move(it->second);
  timers.erase(it);
  if (instance) instance->StopRoutine(handle);
}

void TimerUtil::CancelAll() {
  timers.clear();
  if (instance) instance->StopAllRoutines();
}

engine::Routine TimerUtil::_DelayFramesCall(int id, int frames, Callback callback) {
  while (true) {
    // The wait comes before the count, so with 3 frames the callback runs after the third wait.
    co_await engine::NextFrame{};
    if (--frames <= 0) break;
  }
  if (callback) callback();
  timers.erase(id);
}

engine::Routine TimerUtil::_DelayCall(int id, float delay, Callback callback) {
  co_await engine::WaitForSeconds{delay};
  if (callback) callback();
  timers.erase(id);
}

engine::Routine TimerUtil::_IntervalCall(float interval, Callback callback) {
  while (true) {
    // A wait of no time lasts until the next frame, never zero frames: a non-positive
    // interval must not spin inside one frame.
    if (interval > 0)
      co_await engine::WaitForSeconds{interval};
    else
      co_await engine::NextFrame{};
    if (callback) callback();
  }
}

// Once the map is empty, Cancel returns at its lookup for the ids handed out earlier.
void TimerUtil::OnDisable() { timers.clear(); }

HIKAYA_REFLECT(TimerUtil, engine::Behaviour) {
  kind.staticField("instance", &TimerUtil::instance).staticField("lastID", &TimerUtil::lastID);
}

}  // namespace hikaya
