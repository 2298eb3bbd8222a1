#pragma once
// IPv6Checker: finds out whether the network answers over IPv4, or only over IPv6 (some
// mobile networks), by plain HTTP requests to a host reachable only over IPv4 and then to
// one reachable only over IPv6, every 3 seconds until one answers. Only whether a request
// failed counts, never what it answered. The object survives scene loads.
//
// The probe hosts are settings of the build (HIKAYA_IPV4_PROBE_HOST and
// HIKAYA_IPV6_PROBE_HOST, scheme and host with an optional port); the paths are fixed.
// The requests run on worker threads, so a slow or silent network never holds a frame.

#include <string>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace hikaya {

class IPv6Checker : public engine::Behaviour {
 public:
  static constexpr const char* kIPv4Path = "/Marlowtide/ip4_test.jsp";
  static constexpr const char* kIPv6Path = "/Marlowtide/ip6_test.jsp";
  static constexpr float kRetrySeconds = 3;
  static constexpr int kRequestTimeoutMs = 5000;

  static bool IsIP6Only;
  static bool IsOnline;

  // The hosts probed, "http://host[:port]"; the build's by default. Tests point them at
  // servers of their own.
  static std::string& IPv4Host();
  static std::string& IPv6Host();
  // Back to a process that has probed nothing, with the build's hosts.
  static void ResetProcessState();

 protected:
  void Start() override;

 private:
  engine::Routine Probe();
};

}  // namespace hikaya
