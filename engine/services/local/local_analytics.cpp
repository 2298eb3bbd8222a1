/*
 * Records analytics events as JSON lines in a local file and runs HTTP requests, both on worker
 * queues. LogEvent checks the names and builds the complete line on the calling thread, so the
 * worker only has to append finished text. Both classes report through the returned task: a false
 * result from the worker function goes with the text left in its error argument.
 */
#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/platform/json.h"
#include "engine/platform/log.h"
#include "engine/services/local/local_services.h"
#include "engine/services/local/local_task.h"

namespace engine {
namespace fs = std::filesystem;

LocalAnalytics::LocalAnalytics(WorkerQueue& worker, ServiceFaults& faults, std::string path)
    : worker_(worker), faults_(faults), path_(std::move(path)) {}

// Accepts 1 to 40 ASCII characters, the first a letter and the rest letters, digits or
// underscores: "level_2" passes, "2nd_level" and "level-2" do not. The ranges are spelled out so
// that the locale has no say. LogEvent applies the same rule to parameter names.
bool LocalAnalytics::IsValidEventName(const std::string& name) {
  if (name.empty() || name.size() > 40) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

Task<> LocalAnalytics::LogEvent(const std::string& name, const Parameters& parameters) {
  // Names are checked before anything is queued, so a refused event returns an already faulted
  // task and writes nothing. One bad parameter name refuses the whole event.
  if (!IsValidEventName(name)) {
    Debug::LogError("ANALYTICS: refused the event name \"" + name + "\"");
    return Task<>::FromError("invalid event name");
  }
  for (const auto& [key, value] : parameters)
    if (!IsValidEventName(key)) {
      Debug::LogError("ANALYTICS: refused the parameter name \"" + key + "\" of the event " + name);
      return Task<>::FromError("invalid parameter name");
    }

  // One JSON object per line: whatever a parameter holds, it cannot break the line apart.
  rapidjson::Document doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // The reentrant form fills the local tm, so calls on several threads do not share a buffer. It
  // gives UTC, as the Z in the format says.
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  doc.AddMember("time", rapidjson::Value(stamp, a), a);
  doc.AddMember("event", rapidjson::Value(name, a), a);
  rapidjson::Value params(rapidjson::kObjectType);
  for (const auto& [key, value] : parameters)
    params.AddMember(rapidjson::Value(key, a), rapidjson::Value(value, a), a);
  doc.AddMember("parameters", params, a);
  std::string line = Json::Write(doc) + "\n";

  Task<> task = RunOnWorker<std::monostate>(worker_, faults_, "analytics.log",
                                            [this, line](std::monostate&, std::string& error) {
                                              std::error_code ec;
                                              // The result in ec is not examined here: if the
                                              // folder is still missing, the fopen below fails and
                                              // supplies the message.
                                              fs::create_directories(fs::path(path_).parent_path(), ec);
                                              // Append mode keeps earlier events, and opening the
                                              // file anew for an event means no handle has to be
                                              // kept between calls.
                                              std::FILE* f = std::fopen(path_.c_str(), "a");
                                              if (!f) {
                                                error = "cannot open " + path_ + ": " + std::strerror(errno);
                                                return false;
                                              }
                                              bool ok = std::fputs(line.c_str(), f) >= 0;
                                              // Buffered text may reach the disk only at fclose,
                                              // so its result counts as well. It stands first in
                                              // the expression so that the file is closed even
                                              // when fputs has failed.
                                              ok = std::fclose(f) == 0 && ok;
                                              if (!ok) error = "cannot write " + path_;
                                              return ok;
                                            });
  // Nobody waits for an analytics event, so a failure to record one is said here.
  task.ContinueWith([](const Task<>& done) {
    if (done.isFaulted()) Debug::LogError("ANALYTICS: the event was not recorded: " + done.error());
  });
  return task;
}

LocalHttpClient::LocalHttpClient(WorkerQueue& worker, ServiceFaults& faults)
    : worker_(worker), faults_(faults) {}

Task<HttpResponse> LocalHttpClient::GetAsync(const std::string& url, std::chrono::milliseconds timeout) {
  return RunOnWorker<HttpResponse>(worker_, faults_, "http.get",
                                   [url, timeout](HttpResponse& out, std::string& error) {
                                     out = Http::Get(url, timeout);
                                     // The error text is copied whatever the outcome, but ok()
                                     // alone decides whether the task succeeds.
                                     error = out.error;
                                     return out.ok();
                                   });
}

}  // namespace engine
