/*
 * Runs jobs one at a time on a thread started by the first Post, and ends them as stopping once
 * Stop is called. mutex_ guards the queue, the flag and the thread handle, but is released while a
 * job runs, so a job may post more.
 */
#include "engine/services/local/worker_queue.h"

#include <exception>

#include "engine/platform/log.h"

namespace engine {

void WorkerQueue::Post(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      jobs_.push_back(std::move(job));
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      changed_.notify_one();
      return;
    }
  }
  job(true);
}

void WorkerQueue::Stop() {
  std::thread worker;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Taken out under the lock, so a second Stop finds nothing to join.
    worker.swap(thread_);
  }
  changed_.notify_all();
  if (worker.joinable()) worker.join();
  // Nothing was ever started, or jobs raced in before the stop: end them here.
  std::deque<Job> left;
  {
    std::lock_guard lock(mutex_);
    left.swap(jobs_);
  }
  for (auto& job : left) job(true);
}

void WorkerQueue::run() {
  while (true) {
    Job job;
    bool stopping;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // An empty queue here means stopping; queued jobs are run first.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      stopping = stopping_;
    }
    try {
      job(stopping);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("SERVICES: a worker job failed: ") + e.what());
    } catch (...) {
      Debug::LogError("SERVICES: a worker job failed with an unknown exception");
    }
  }
}

}  // namespace engine
