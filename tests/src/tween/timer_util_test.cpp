/*
 * Checks timers that wait for seconds or frames or repeat at an interval, all started through
 * static calls and kept in one table under ids from one counter. A hidden helper component drives
 * them as frames are stepped. Each test records the frames in which its callback ran and compares
 * them with the table's entries. The counter is static, so ids are compared with its value at the
 * start of a test and not with fixed numbers.
 */
#include "src/tween/timer_util.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/registry.h"
#include "tests/support/engine_test.h"

namespace {

using hikaya::TimerUtil;

class TimerUtilTest : public testing_support::EngineTest {
 protected:
  // Frames begun when the callback ran, one entry per run.
  std::vector<int64_t> runs;
  // The callback holds a pointer to the running test and notes the current frame, so a test can
  // check both how often and when it ran. It must not outlive the test object.
  TimerUtil::Callback Record() {
    return [this] { runs.push_back(engine::Time::frameCount()); };
  }
};

TEST_F(TimerUtilTest, IdsAreSharedByEveryKindAndCountImmediateRuns) {
  const int first = TimerUtil::lastID + 1;
  // A zero delay runs at once and stores nothing, yet it still uses up an id. The calls below
  // therefore get consecutive numbers whatever their kind.
  EXPECT_EQ(TimerUtil::DelayCall(0, Record()), first);
  EXPECT_EQ(TimerUtil::DelayFramesCall(2, Record()), first + 1);
  EXPECT_EQ(TimerUtil::IntervalCall(1, Record()), first + 2);
  EXPECT_EQ(TimerUtil::DelayFramesCall(0, Record()), first + 3);
  EXPECT_EQ(TimerUtil::lastID, first + 3);
}

TEST_F(TimerUtilTest, NonPositiveWaitsRunBeforeReturningAndStoreNothing) {
  struct Row {
    const char* what;
    std::function<int(TimerUtil::Callback)> call;
  };
  for (const Row& r :
       {Row{"DelayCall 0", [](auto cb) { return TimerUtil::DelayCall(0, cb); }},
        Row{"DelayCall -1", [](auto cb) { return TimerUtil::DelayCall(-1, cb); }},
        Row{"DelayFramesCall 0", [](auto cb) { return TimerUtil::DelayFramesCall(0, cb); }},
        Row{"DelayFramesCall -3", [](auto cb) { return TimerUtil::DelayFramesCall(-3, cb); }}}) {
    SCOPED_TRACE(r.what);
    runs.clear();
    const int id = r.call(Record());
    EXPECT_EQ(runs.size(), 1u) << "ran before returning";
    EXPECT_EQ(TimerUtil::timers.count(id), 0u);
    TimerUtil::Cancel(id);  // nothing to cancel
    // A further frame shows that the immediate run was the whole of it and that no second one was
    // left waiting.
    Step();
    EXPECT_EQ(runs.size(), 1u);
  }
}

TEST_F(TimerUtilTest, DelayFramesCallRunsOnceInTheFramesThFrameUnlessCancelled) {
  // The frame in which the timer is made does not count: started at frame n with a wait of 3, the
  // callback runs in frame n + 3. Two more frames are stepped so that a repeat would be noticed.
  const int64_t start = engine::Time::frameCount();
  const int id = TimerUtil::DelayFramesCall(3, Record());
  EXPECT_EQ(TimerUtil::timers.count(id), 1u);
  Steps(5);
  EXPECT_EQ(runs, std::vector<int64_t>{start + 3});
  EXPECT_EQ(TimerUtil::timers.count(id), 0u) << "the entry goes once the callback has run";

  runs.clear();
  const int cancelled = TimerUtil::DelayFramesCall(3, Record());
  // The timer is cancelled one frame before it is due, and the three frames stepped afterwards go
  // past that moment.
  Steps(2);
  TimerUtil::Cancel(cancelled);
  EXPECT_EQ(TimerUtil::timers.count(cancelled), 0u);
  TimerUtil::Cancel(cancelled);  // a second cancel does nothing
  Steps(3);
  EXPECT_TRUE(runs.empty());
}

TEST_F(TimerUtilTest, DelayCallWaitsGameTime) {
  engine::Time::setTimeScale(0);
  TimerUtil::DelayCall(0.5f, Record());
  Steps(60);
  EXPECT_TRUE(runs.empty()) << "no game time passes at scale 0";
  engine::Time::setTimeScale(2);
  Steps(14);  // 14 frames at double speed: 0.467 s of game time
  EXPECT_TRUE(runs.empty());
  // 16 frames at double speed are 0.533 seconds of game time, which passes the half second that 14
  // frames did not reach.
  Steps(2);
  EXPECT_EQ(runs.size(), 1u);
  Steps(60);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(TimerUtilTest, IntervalCallRepeatsUntilCancelled) {
  const int id = TimerUtil::IntervalCall(0.5f, Record());
  // 62 frames are about 1.03 seconds, so the interval has fired near 0.5 and 1.0. The margin of
  // two frames keeps rounding in the summed frame times from deciding the count.
  Steps(62);  // a little over one second
  EXPECT_EQ(runs.size(), 2u);
  engine::Time::setTimeScale(0);
  Steps(60);
  EXPECT_EQ(runs.size(), 2u) << "stands still at scale 0";
  engine::Time::setTimeScale(1);
  // With the frozen frames left out, 92 frames or about 1.53 seconds have counted, which brings
  // the third run near 1.5.
  Steps(30);
  EXPECT_EQ(runs.size(), 3u);
  TimerUtil::Cancel(id);
  Steps(120);
  EXPECT_EQ(runs.size(), 3u);
}

TEST_F(TimerUtilTest, NonPositiveIntervalRunsOncePerFrame) {
  const int id = TimerUtil::IntervalCall(0, Record());
  EXPECT_TRUE(runs.empty()) << "no immediate case for intervals";
  // An interval of zero is due in each frame but does not catch up or loop within one: four frames
  // give four runs.
  Steps(4);
  EXPECT_EQ(runs.size(), 4u);
  TimerUtil::Cancel(id);
}

TEST_F(TimerUtilTest, CallbackCanCancelItsOwnInterval) {
  int id = 0;
  int count = 0;
  // The callback captures id by reference because its value is known only when IntervalCall
  // returns. That works since an interval does not run before returning, even with a zero wait.
  id = TimerUtil::IntervalCall(0, [&] {
    // Cancelling from inside the callback removes the entry while that same timer is being run.
    // The third run must be the last, and the entry must not come back afterwards.
    if (++count == 3) TimerUtil::Cancel(id);
  });
  Steps(10);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(TimerUtil::timers.count(id), 0u);
}

TEST_F(TimerUtilTest, CancelAllStopsEverythingAndLaterCallsContinueOnTheSameComponent) {
  TimerUtil::DelayFramesCall(2, Record());
  TimerUtil::DelayCall(0.1f, Record());
  const int interval = TimerUtil::IntervalCall(0.1f, Record());
  TimerUtil* component = TimerUtil::Instance();
  TimerUtil::CancelAll();
  EXPECT_TRUE(TimerUtil::timers.empty());
  Steps(60);
  EXPECT_TRUE(runs.empty());
  // CancelAll empties the table but leaves the counter alone, so an old id is not handed out again
  // and a late Cancel cannot hit a newer timer.
  EXPECT_EQ(TimerUtil::DelayFramesCall(1, Record()), interval + 1);
  EXPECT_EQ(TimerUtil::Instance(), component);
  Step();
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(TimerUtilTest, HelperIsHiddenSurvivesScenesAndIsRemadeWhenDestroyed) {
  TimerUtil* first = TimerUtil::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TimerUtil::Instance(), first);
  engine::SceneObject* holder = first->gameObject();
  EXPECT_EQ(holder->name(), "TimerUtil");
  EXPECT_TRUE(engine::hasFlag(holder->hideFlags(), engine::HideFlags::HideAndDontSave));
  bool survives = false;
  // The helper must be a root of the survivor scene, compared by address, because timers have to
  // go on running when a scene is replaced.
  for (auto& root : engine::Engine::Get().survivorScene().roots())
    survives = survives || root.get() == holder;
  EXPECT_TRUE(survives);

  const int pending = TimerUtil::DelayCall(5, Record());
  // Destroying the holder takes the pending five-second call with it. The next Instance call makes
  // a fresh helper, and the short timer below proves that the new one really runs.
  engine::Object::DestroyImmediate(holder);
  EXPECT_EQ(TimerUtil::timers.count(pending), 0u) << "entries go with the component";
  TimerUtil* second = TimerUtil::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  TimerUtil::DelayFramesCall(1, Record());
  Step();
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(TimerUtilTest, DisablingTheComponentForgetsItsTimers) {
  TimerUtil::DelayCall(5, Record());
  // Disabling is not a pause: the entries are dropped and enabling again does not bring them back.
  TimerUtil::Instance()->setEnabled(false);
  EXPECT_TRUE(TimerUtil::timers.empty());
  // The helper is shared through Instance, so it is switched on again before the test ends.
  TimerUtil::Instance()->setEnabled(true);
}

TEST(TimerUtilKind, IsRegistered) {
  const engine::KindInfo* kind = engine::Registry::Find("TimerUtil");
  ASSERT_NE(kind, nullptr);
  // lastID is a static member, yet it is looked up among the kind's fields like any other.
  EXPECT_NE(kind->FindField("lastID"), nullptr);
  EXPECT_NE(kind->FindField("instance"), nullptr);
}

}  // namespace
