/*
 * Checks the queue that carries jobs from other threads to the one that drains it. Post adds a
 * job, Drain runs those waiting and returns their number, and DiscardPending drops them unrun. The
 * queue belongs to the whole process, so the fixture empties it before and after each test.
 */
#include "engine/platform/main_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/platform/log.h"

namespace engine {
namespace {

class MainThreadQueue : public ::testing::Test {
 protected:
  void SetUp() override { MainThread::DiscardPending(); }
  // Jobs here hold references to a test's local variables, so none may be left to run after the
  // test has ended.
  void TearDown() override { MainThread::DiscardPending(); }
};

TEST_F(MainThreadQueue, WorkFromSeveralThreadsRunsOnTheDrainingThreadInPostingOrder) {
  constexpr int kThreads = 4, kJobs = 200;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread::id> ranOn;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([t, &seen, &ranOn] {
      for (int i = 0; i < kJobs; ++i)
        MainThread::Post([t, i, &seen, &ranOn] {
          // No lock is needed: the jobs run inside Drain on this one thread, after the workers
          // have been joined.
          seen[size_t(t)].push_back(i);
          ranOn.push_back(std::this_thread::get_id());
        });
    });
  for (auto& w : workers) w.join();

  // 4 threads with 200 jobs each make 800, all queued because the workers have finished.
  EXPECT_EQ(MainThread::pendingCount(), size_t(kThreads * kJobs));
  EXPECT_EQ(MainThread::Drain(), size_t(kThreads * kJobs));
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[size_t(t)].size(), size_t(kJobs));
    // How the threads interleave is left open; what is fixed is the order within each thread.
    for (int i = 0; i < kJobs; ++i) EXPECT_EQ(seen[size_t(t)][size_t(i)], i);  // each thread's order is kept
  }
  for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(MainThread::Drain(), 0u);
}

TEST_F(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextDrain) {
  std::vector<std::string> order;
  MainThread::Post([&] {
    order.push_back("first");
    MainThread::Post([&] { order.push_back("posted during drain"); });
  });
  MainThread::Post([&] { order.push_back("second"); });
  // The count covers the jobs waiting when the drain began. A job that keeps posting itself
  // therefore cannot hold one drain forever.
  EXPECT_EQ(MainThread::Drain(), 2u);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(MainThread::Drain(), 1u);
  EXPECT_EQ(order.back(), "posted during drain");
}

TEST_F(MainThreadQueue, AFailingJobIsLoggedAndTheRestStillRun) {
  LogCapture log;
  int ran = 0;
  MainThread::Post([] { throw std::runtime_error("boom"); });
  // Not derived from std::exception, so there is no text to report and the second message is
  // expected.
  MainThread::Post([] { throw 42; });
  MainThread::Post([&] { ++ran; });
  MainThread::Post({});  // an empty function is not queued
  // Failed jobs count as run: two that throw and one that succeeds.
  EXPECT_EQ(MainThread::Drain(), 3u);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(log.messages(LogLevel::Error),
            (std::vector<std::string>{"MAIN THREAD: a posted job failed: boom",
                                      "MAIN THREAD: a posted job failed with an unknown exception"}));
}

TEST_F(MainThreadQueue, DiscardDropsWorkWithoutRunningIt) {
  bool ran = false;
  MainThread::Post([&] { ran = true; });
  MainThread::DiscardPending();
  EXPECT_EQ(MainThread::Drain(), 0u);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace engine
