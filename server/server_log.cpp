/*
 * Turns a message into one line of UTC time, level word and text on standard error. The three
 * public methods differ only in that word and share one writer and its mutex.
 */
#include "server/server_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace hikaya_server {

namespace {
void write(const char* level, const std::string& message) {
  static std::mutex mutex;
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // strftime has no fraction of a second, so the milliseconds are taken apart here; 7 ms prints as
  // ".007".
  const int ms =
      int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "%s.%03dZ %s %s\n", stamp, ms, level, message.c_str());
  std::fflush(stderr);
}
}  // namespace

void ServerLog::Info(const std::string& message) { write("info", message); }
void ServerLog::Warning(const std::string& message) { write("warning", message); }
void ServerLog::Error(const std::string& message) { write("error", message); }

}  // namespace hikaya_server
