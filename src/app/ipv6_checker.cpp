#include "src/app/ipv6_checker.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/scene_object.h"
#include "engine/platform/http.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

#ifndef HIKAYA_IPV4_PROBE_HOST
#define HIKAYA_IPV4_PROBE_HOST "http://ipv4.hikaya-reader.local"
#endif
#ifndef HIKAYA_IPV6_PROBE_HOST
#define HIKAYA_IPV6_PROBE_HOST "http://ipv6.hikaya-reader.local"
#endif

namespace hikaya {

bool IPv6Checker::IsIP6Only = false;
bool IPv6Checker::IsOnline = false;

std::string& IPv6Checker::IPv4Host() {
  static std::string host = HIKAYA_IPV4_PROBE_HOST;
  return host;
}

std::string& IPv6Checker::IPv6Host() {
  static std::string host = HIKAYA_IPV6_PROBE_HOST;
  return host;
}

void IPv6Checker::ResetProcessState() {
  IsIP6Only = false;
  IsOnline = false;
  IPv4Host() = HIKAYA_IPV4_PROBE_HOST;
  IPv6Host() = HIKAYA_IPV6_PROBE_HOST;
}

namespace {

// Shared by the worker and the routine, so that neither outlives what it reads.
struct Request {
  std::atomic<bool> done{false};
  std::atomic<bool> failed{true};
};

std::shared_ptr<Request> StartRequest(const std::string& url) {
  auto request = std::make_shared<Request>();
  // Detached: a request that hangs until its timeout must never hold the main thread,
  // not even when the checker goes away.
  std::thread([request, url] {
    const engine::HttpResponse answer =
        engine::Http::Get(url, std::chrono::milliseconds(IPv6Checker::kRequestTimeoutMs), 64 * 1024);
    request->failed = !answer.ok();
    request->done = true;
  }).detach();
  return request;
}

}  // namespace

void IPv6Checker::Start() {
  engine::Object::DontDestroyOnLoad(gameObject());
  StartRoutine(Probe());
}

engine::Routine IPv6Checker::Probe() {
  while (true) {
    // IPv4 first: an answer there settles it; only when it fails is IPv6 asked.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool ip6 = attempt == 1;
      std::shared_ptr<Request> request = StartRequest(ip6 ? IPv6Host() + kIPv6Path : IPv4Host() + kIPv4Path);
      engine::WaitUntil answered{[request] { return request->done.load(); }};
      co_await answered;
      if (!request->failed) {
        IsIP6Only = ip6;
        IsOnline = true;
        engine::Debug::Log(ip6 ? "Is IPv6 only" : "Is not IPv6 only");
        co_return;
      }
    }
    // Real seconds: a paused game (time scale 0) must not stop the probe.
    co_await engine::WaitForRealSeconds{kRetrySeconds};
  }
}

namespace {
// Read-only to lookups by name: the findings are the probe's alone to write.
bool ReadIP6Only() { return IPv6Checker::IsIP6Only; }
bool ReadOnline() { return IPv6Checker::IsOnline; }
}  // namespace

HIKAYA_REFLECT(IPv6Checker, engine::Behaviour) {
  kind.property("IsIP6Only", &ReadIP6Only).property("IsOnline", &ReadOnline);
}

}  // namespace hikaya
