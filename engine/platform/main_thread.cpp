#include "engine/platform/main_thread.h"

#include <deque>
#include <exception>
#include <mutex>

#include "engine/platform/log.h"

namespace engine {

namespace {
struct Queue {
  std::mutex mutex;
  std::deque<std::function<void()>> jobs;
};
Queue& queue() {
  static Queue* q = new Queue;  // never destroyed: workers may still post while the process exits
  return *q;
}
}  // namespace

void MainThread::Post(std::function<void()> work) {
  if (!work) return;
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  q.jobs.push_back(std::move(work));
}

size_t MainThread::Drain() {
  std::deque<std::function<void()>> batch;
  {
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    batch.swap(q.jobs);
  }
  for (auto& job : batch) {
    try {
      job();
    } catch (const std::exception& e) {
      Debug::LogError(std::string("MAIN THREAD: a posted job failed: ") + e.what());
    } catch (...) {
      Debug::LogError("MAIN THREAD: a posted job failed with an unknown exception");
    }
  }
  return batch.size();
}

size_t MainThread::pendingCount() {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  return q.jobs.size();
}

void MainThread::DiscardPending() {
  std::deque<std::function<void()>> dropped;
  {
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    dropped.swap(q.jobs);
  }
  // destroyed here, outside the lock: a job's captures may post again when they go
}

}  // namespace engine
