/*
 * Pins down what a TaskSource promises to the Task handles it gives out. A task ends once: the
 * first completion fixes status, value and error, and later ones return false. Separate task()
 * calls share one state, so a continuation added through one handle sees a completion made through
 * the source. Continuations run on the completing thread, or inside MainThread::Drain when the
 * main-thread form is used.
 */
#include "engine/services/task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/platform/log.h"

namespace engine {
namespace {

TEST(Task, EndsOnceAndTheFirstCompletionWins) {
  struct Case {
    const char* name;
    std::function<void(TaskSource<int>&)> complete;
    TaskStatus status;
    int value;
    std::string error;
  };
  const Case cases[] = {
      {"result", [](auto& s) { s.SetResult(7); }, TaskStatus::Succeeded, 7, ""},
      {"error", [](auto& s) { s.SetError("disk full"); }, TaskStatus::Faulted, 0, "disk full"},
      {"cancel", [](auto& s) { s.SetCancelled(); }, TaskStatus::Cancelled, 0, "the task was cancelled"},
      {"result then error",
       [](auto& s) {
         s.SetResult(1);
         EXPECT_FALSE(s.SetError("late"));
       },
       TaskStatus::Succeeded, 1, ""},
      {"error then result",
       [](auto& s) {
         s.SetError("first");
         EXPECT_FALSE(s.SetResult(2));
       },
       TaskStatus::Faulted, 0, "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskSource<int> source;
    Task<int> task = source.task();
    // A zero timeout turns Wait into a poll, false before completion and true after it, so each
    // case runs on one thread without blocking.
    EXPECT_FALSE(task.isCompleted());
    EXPECT_FALSE(task.Wait(std::chrono::milliseconds(0)));
    c.complete(source);
    EXPECT_TRUE(task.Wait(std::chrono::milliseconds(0)));
    EXPECT_EQ(task.status(), c.status);
    EXPECT_EQ(task.result(), c.value);
    EXPECT_EQ(task.error(), c.error);
  }
}

TEST(Task, ContinuationsRunOnTheCompletingThreadOrAtOnceWhenAlreadyEnded) {
  TaskSource<std::string> source;
  // Written on the worker and read here only after join, which orders the accesses without a lock.
  std::thread::id ranOn;
  std::string seen;
  source.task().ContinueWith([&](const Task<std::string>& t) {
    ranOn = std::this_thread::get_id();
    seen = t.result();
  });
  std::thread worker([&] { source.SetResult("done"); });
  // Taken before join, because a joined std::thread no longer reports the id of the thread it ran.
  const auto workerId = worker.get_id();
  worker.join();
  EXPECT_EQ(ranOn, workerId);
  EXPECT_EQ(seen, "done");

  bool atOnce = false;
  source.task().ContinueWith([&](const Task<std::string>&) { atOnce = true; });
  EXPECT_TRUE(atOnce);
}

TEST(Task, MainThreadContinuationsWaitForTheNextDrain) {
  MainThread::DiscardPending();
  TaskSource<> source;
  int ran = 0;
  source.task().ContinueWithOnMainThread([&](const Task<>& t) {
    EXPECT_TRUE(t.isCanceled());
    ++ran;
  });
  // The join ensures that the completion has finished, so a count of 0 means the continuation was
  // queued, not merely late.
  std::thread([&] { source.SetCancelled("stopped"); }).join();
  EXPECT_EQ(ran, 0);
  MainThread::Drain();
  EXPECT_EQ(ran, 1);
}

TEST(Task, AFailingContinuationIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  TaskSource<> source;
  bool second = false;
  // The exception has to stay inside the task: if it escaped from SetResult, this test would fail.
  source.task().ContinueWith([](const Task<>&) { throw std::runtime_error("oops"); });
  source.task().ContinueWith([&](const Task<>&) { second = true; });
  source.SetResult({});
  EXPECT_TRUE(second);
  EXPECT_TRUE(log.contains("SERVICES: a task continuation failed: oops"));
}

TEST(Task, AnEmptyTaskNeverEnds) {
  Task<int> none;
  EXPECT_FALSE(none.valid());
  EXPECT_FALSE(none.Wait(std::chrono::milliseconds(0)));
  EXPECT_EQ(none.error(), "no task");
  auto ready = Task<int>::FromResult(3);
  EXPECT_TRUE(ready.isSucceeded());
  EXPECT_EQ(ready.result(), 3);
  EXPECT_EQ(Task<int>::FromError("refused").error(), "refused");
}

}  // namespace
}  // namespace engine
