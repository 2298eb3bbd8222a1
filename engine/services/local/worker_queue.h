#pragma once
// One worker thread running jobs in the order they were posted. Each embedded service has
// its own, so a slow storage call never holds up the database, while calls to one service
// keep their order (a write and the read after it).

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class WorkerQueue {
 public:
  // A job learns whether the queue is stopping; a stopping job ends its task cancelled
  // without doing the work.
  using Job = std::function<void(bool stopping)>;

  WorkerQueue() = default;
  ~WorkerQueue() { Stop(); }
  WorkerQueue(const WorkerQueue&) = delete;
  WorkerQueue& operator=(const WorkerQueue&) = delete;

  void Post(Job job);
  // Runs the job under way to its end and every queued job as stopping, then joins the
  // thread. Jobs posted afterwards run at once as stopping, on the caller's thread.
  void Stop();

 private:
  void run();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace engine
