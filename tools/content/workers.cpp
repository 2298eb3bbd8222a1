/*
 * Threads draw job numbers from one shared counter until it reaches the count, and errors are
 * gathered under a mutex.
 */
#include "workers.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace content {

std::vector<std::string> RunJobs(size_t count, const std::function<std::string(size_t)>& job) {
  std::atomic<size_t> next{0};
  std::mutex errorsMutex;
  std::vector<std::string> errors;
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      std::string e = job(i);
      if (!e.empty()) {
        std::lock_guard<std::mutex> lock(errorsMutex);
        errors.push_back(std::move(e));
      }
    }
  };
  // The hardware count may be 0 when unknown, so it is raised to 1. The calling thread is one of
  // the workers.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 3u);
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < workers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  std::sort(errors.begin(), errors.end());
  return errors;
}

}  // namespace content
