#pragma once
// The server's log: one line per event on standard error, with a UTC timestamp and the
// level, for whatever collects the service's output. Request lines carry the method,
// the path and the status, never headers or bodies: that is where tokens and pairing
// codes travel.

#include <string>

namespace hikaya_server {

class ServerLog {
 public:
  static void Info(const std::string& message);
  static void Warning(const std::string& message);
  static void Error(const std::string& message);
};

}  // namespace hikaya_server
