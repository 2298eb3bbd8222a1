/*
 * Checks when engine routines (coroutines owned by a component) resume, stop and fail. The tests
 * start routines on a host component, move time on with Step or Steps, and compare a journal of
 * marks or a tick counter with the exact frame expected. Starting a routine on an active object
 * runs it at once up to its first wait, so frame 0 already leaves a mark or a tick; later progress
 * comes from stepping. Routine bodies and test bodies share the host and local counters through
 * pointers, so these must outlive the steps that resume the routines.
 */
#include "engine/routine/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "tests/support/engine_test.h"

namespace {

using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::SceneObject;
using engine::Time;
using testing_support::EngineTest;

// The owner of the routines under test; `marks` is the journal of where they got to.
class Host : public engine::Behaviour {
 public:
  std::vector<std::string> marks;
  // The frame count is part of the text, so one comparison covers both order and timing:
  // mark("end") during frame 2 stores "end@2".
  void mark(const std::string& m) { marks.push_back(m + "@" + std::to_string(Time::frameCount())); }
};

class Routines : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The log tests expect this name, "Host", as the context of routine messages.
    host = SceneObject::Create("Host")->AddComponent<Host>();
  }
  Host* host = nullptr;
};

// A routine that marks "begin", waits with `wait`, marks "end".
template <class Wait>
Routine WaitThenMark(Host* h, Wait wait) {
  h->mark("begin");
  // The wait is a by-value parameter, so it lives in the coroutine frame and outlasts the caller's
  // temporary while the routine is suspended.
  co_await std::move(wait);
  h->mark("end");
}

// With 0.25 s frames a 0.5 s wait ends at frame 2 and a 0.75 s wait at frame 3. These fractions
// are exact in binary, so rounding plays no part.
TEST_F(Routines, EachWaitResumesAtItsFrame) {
  // Frames of 0.25 s; the routine starts between frames, after frame 0.
  struct Case {
    const char* what;
    std::function<Routine(Host*)> make;
    std::string end;
  };
  bool flag = false;
  const std::vector<Case> cases = {
      {"next frame", [](Host* h) { return WaitThenMark(h, NextFrame{}); }, "end@1"},
      {"game seconds", [](Host* h) { return WaitThenMark(h, engine::WaitForSeconds{0.5f}); }, "end@2"},
      {"zero seconds last a frame", [](Host* h) { return WaitThenMark(h, engine::WaitForSeconds{0}); },
       "end@1"},
      {"real seconds", [](Host* h) { return WaitThenMark(h, engine::WaitForRealSeconds{0.75f}); }, "end@3"},
      {"end of frame", [](Host* h) { return WaitThenMark(h, engine::WaitForEndOfFrame{}); }, "end@1"},
      {"until", [&](Host* h) { return WaitThenMark(h, engine::WaitUntil{[&] { return flag; }}); }, "end@3"},
      {"while", [&](Host* h) { return WaitThenMark(h, engine::WaitWhile{[&] { return !flag; }}); }, "end@3"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // A new clock puts the frame count back to 0, so the marks of a case do not depend on the
    // cases before it.
    Time::SetClock(std::make_unique<engine::ManualClock>());
    host->marks.clear();
    flag = false;
    RoutineHandle h = host->StartRoutine(k.make(host));
    EXPECT_EQ(host->marks, (std::vector<std::string>{"begin@0"})) << "runs at once up to its first wait";
    EXPECT_TRUE(h.running());
    // Four frames, one past the latest expected end at frame 3, so a repeated mark would show up
    // in the journal.
    for (int frame = 1; frame <= 4; ++frame) {
      // Set before the step, so the check in frame 3 is the first to see it and both condition
      // waits end there.
      if (frame == 3) flag = true;
      Step(0.25);
    }
    EXPECT_EQ(host->marks, (std::vector<std::string>{"begin@0", k.end}));
    EXPECT_FALSE(h.running());
  }
}

// The predicate is tested on reaching the wait; if it already holds, the body goes straight on and
// both marks carry frame 0.
TEST_F(Routines, ConditionAlreadyTrueDoesNotSuspend) {
  host->StartRoutine(WaitThenMark(host, engine::WaitUntil{[] { return true; }}));
  EXPECT_EQ(host->marks, (std::vector<std::string>{"begin@0", "end@0"}));
}

// At 60 frames a second 0.1 s is 6 frames and 1.25 s is 75. 0.1f lies slightly above 0.1, so an
// exact comparison with 6/60 in double precision would slip to frame 7; "end@6" rules that out.
// The marks stand in order of finishing, not of starting.
TEST_F(Routines, WaitsEndOnTheCountedFrameAtSixtyFramesASecond) {
  host->StartRoutine(WaitThenMark(host, engine::WaitForSeconds{1.25f}));
  host->StartRoutine(WaitThenMark(host, engine::WaitForRealSeconds{0.1f}));
  Steps(80);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"begin@0", "begin@0", "end@6", "end@75"}));
}

// Frames 1 to 4 add real time only, so the real wait ends at frame 2 while the game wait makes no
// progress. With the scale back at 1, frames 5 and 6 supply its 0.5 s, hence "end@6".
TEST_F(Routines, GameTimeWaitsStandStillAtTimeScaleZero) {
  host->StartRoutine(WaitThenMark(host, engine::WaitForSeconds{0.5f}));
  host->StartRoutine(WaitThenMark(host, engine::WaitForRealSeconds{0.5f}));
  Time::setTimeScale(0);
  Steps(4, 0.25);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"begin@0", "begin@0", "end@2"})) << "real time runs on";
  EXPECT_EQ(Time::time(), 0.0);
  Time::setTimeScale(1);
  Steps(2, 0.25);
  EXPECT_EQ(host->marks.back(), "end@6");
}

// Counts once when started and once for each later resume; the loop has no exit, so it ends only
// by being stopped or destroyed.
Routine Ticker(Host*, int* ticks) {
  while (true) {
    ++*ticks;
    co_await NextFrame{};
  }
}

TEST_F(Routines, StopByHandleAndStopAll) {
  int a = 0, b = 0, c = 0;
  RoutineHandle ha = host->StartRoutine(Ticker(host, &a));
  host->StartRoutine(Ticker(host, &b));
  host->StartRoutine(Ticker(host, &c));
  Step();
  ha.Stop();
  EXPECT_FALSE(ha);
  Step();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  host->StopAllRoutines();
  Steps(2);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 3);
  host->StopRoutine(ha);  // already stopped: nothing happens
}

// StopRoutine acts only on routines of its own component, so a foreign handle leaves that routine
// running.
TEST_F(Routines, StopRoutineIgnoresAnotherOwnersHandle) {
  int ticks = 0;
  auto* other = SceneObject::Create("Other")->AddComponent<Host>();
  RoutineHandle h = other->StartRoutine(Ticker(other, &ticks));
  host->StopRoutine(h);
  EXPECT_TRUE(h.running());
}

// Two steps follow each action, so an untouched routine counts 1 + 2 = 3 and one stopped at once
// stays at 1. Destroy is deferred: the first step still resumes the routine, which gives 2.
TEST_F(Routines, DeactivationAndDestructionStopButDisablingDoesNot) {
  struct Case {
    const char* what;
    std::function<void(Host*)> act;
    bool keepsRunning;
    int ticks;  // including the one at the start
  };
  for (const Case& k :
       {Case{"disable", [](Host* h) { h->setEnabled(false); }, true, 3},
        Case{"deactivate", [](Host* h) { h->gameObject()->SetActive(false); }, false, 1},
        Case{"deactivate parent", [](Host* h) { h->transform()->parent()->gameObject()->SetActive(false); },
             false, 1},
        // The object lives to the end of the frame, and its routines with it.
        Case{"destroy", [](Host* h) { engine::Object::Destroy(h->gameObject()); }, false, 2},
        Case{"destroy component", [](Host* h) { engine::Object::DestroyImmediate(h); }, false, 1}}) {
    SCOPED_TRACE(k.what);
    auto* parent = SceneObject::Create("Parent");
    auto* h = SceneObject::Create("H", parent->transform())->AddComponent<Host>();
    int ticks = 0;
    RoutineHandle handle = h->StartRoutine(Ticker(h, &ticks));
    k.act(h);
    Steps(2);
    EXPECT_EQ(handle.running(), k.keepsRunning);
    EXPECT_EQ(ticks, k.ticks);
    // The "disable" case still has a live routine holding a pointer to this pass's ticks;
    // destroying the parent ends it before ticks goes out of scope.
    engine::Object::DestroyImmediate(parent);
  }
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
  engine::LogCapture log;
  host->gameObject()->SetActive(false);
  int ticks = 0;
  // Calling Ticker only creates the coroutine; its body runs from StartRoutine, so a refused start
  // leaves ticks at 0.
  RoutineHandle h = host->StartRoutine(Ticker(host, &ticks));
  EXPECT_FALSE(h);
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(log.contains("Routine not started: the object is inactive"));
  EXPECT_EQ(log.entries().front().context, "Host");
}

// Two frame waits put the end two frames after the start: begun in frame 0 it ends in frame 2,
// begun in frame 2 it ends in frame 4.
Routine Child(Host* h) {
  h->mark("child begin");
  co_await NextFrame{};
  co_await NextFrame{};
  h->mark("child end");
}

// Waits for a child in two ways: by awaiting the routine itself, and by starting it on the host
// and awaiting the handle. Either way the parent goes on in the very frame in which the child
// ends.
Routine Parent(Host* h) {
  h->mark("parent begin");
  co_await Child(h);
  h->mark("parent after child");
  RoutineHandle other = h->StartRoutine(Child(h));
  co_await other;
  h->mark("parent end");
}

TEST_F(Routines, NestedRoutinesAndHandlesAreAwaited) {
  host->StartRoutine(Parent(host));
  Steps(5);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"parent begin@0", "child begin@0", "child end@2",
                                                   "parent after child@2", "child begin@2", "child end@4",
                                                   "parent end@4"}));
}

TEST_F(Routines, AwaitingAStoppedRoutineGoesOnAtTheNextPhase) {
  RoutineHandle child = host->StartRoutine(Child(host));
  // Host and handle are parameters, not captures: parameters are copied into the coroutine frame,
  // while captures would stay in the lambda object.
  auto waiter = [](Host* h, RoutineHandle c) -> Routine {
    co_await c;
    h->mark("waiter");
  };
  host->StartRoutine(waiter(host, child));
  child.Stop();
  Step();
  EXPECT_EQ(host->marks.back(), "waiter@1");
}

Routine Throws(Host* h) {
  h->mark("before");
  co_await NextFrame{};
  throw std::runtime_error("broken");
}

TEST_F(Routines, ExceptionsAreLoggedWithTheOwnerAndEndTheRoutine) {
  engine::LogCapture log;
  RoutineHandle h = host->StartRoutine(Throws(host));
  int ticks = 0;
  host->StartRoutine(Ticker(host, &ticks));
  Steps(2);
  EXPECT_FALSE(h);
  EXPECT_EQ(ticks, 3) << "the others go on";
  ASSERT_EQ(log.messages(engine::LogLevel::Error),
            (std::vector<std::string>{"Exception in routine: broken"}));
  EXPECT_EQ(log.entries().back().context, "Host");
}

TEST_F(Routines, PredicateExceptionsEndTheRoutine) {
  engine::LogCapture log;
  // The first check, made when the routine starts, returns false and suspends it; the second, made
  // during Step, throws. So the exception comes from polling the condition, not from the routine's
  // body.
  RoutineHandle h = host->StartRoutine(WaitThenMark(host, engine::WaitUntil{[n = 0]() mutable {
                                                      if (n++ > 0) throw std::runtime_error("bad condition");
                                                      return false;
                                                    }}));
  Step();
  EXPECT_FALSE(h);
  EXPECT_TRUE(log.contains("Exception in routine: bad condition"));
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectStopsSafely) {
  auto selfStop = [](Host* h) -> Routine {
    co_await NextFrame{};
    h->mark("deactivating");
    h->gameObject()->SetActive(false);
    h->mark("still here");  // the body runs on until it next waits
    co_await NextFrame{};
    h->mark("never");
  };
  RoutineHandle r = host->StartRoutine(selfStop(host));
  Steps(3);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"deactivating@1", "still here@1"}));
  EXPECT_FALSE(r);
}

TEST_F(Routines, RoutineThatDestroysItsOwnerImmediately) {
  auto destroyer = [](Host* h) -> Routine {
    co_await NextFrame{};
    // Nothing in the body may use h after this call, which destroys the owner while its routine is
    // still executing.
    engine::Object::DestroyImmediate(h->gameObject());
  };
  RoutineHandle r = host->StartRoutine(destroyer(host));
  Steps(2);
  EXPECT_FALSE(r);
  EXPECT_TRUE(E().activeScene().roots().empty());
}

TEST_F(Routines, UnstartedRoutinesAndShutdownFreeTheirFrames) {
  { Routine never = Child(host); }  // destroyed without running (LeakSanitizer checks the frame)
  int ticks = 0;
  host->StartRoutine(Ticker(host, &ticks));
  host->StartRoutine(WaitThenMark(host, engine::WaitForSeconds{100}));
  // TearDown shuts the engine down with both still waiting.
}

// Game time grows by 0.25 times the scale: 0.25 + 0.5 + 0 = 0.75. Unscaled time gets 0.25 three
// times, so the totals agree although the last deltas differ. A negative scale is clamped to 0,
// and a new clock also puts the scale back to 1.
TEST_F(Routines, EngineTimeFollowsTheManualClock) {
  Step(0.25);
  Time::setTimeScale(2);
  Step(0.25);
  Time::setTimeScale(0);
  Step(0.25);
  EXPECT_EQ(Time::frameCount(), 3);
  EXPECT_EQ(Time::time(), 0.75);
  EXPECT_EQ(Time::unscaledTime(), 0.75);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_EQ(Time::unscaledDeltaTime(), 0.25f);
  Time::setTimeScale(-3);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Time::SetClock(std::make_unique<engine::ManualClock>());
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::time(), 0.0);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
