#pragma once
// One blocking HTTP request to hikaya-server on libcurl, for the remote services' workers.
// The bearer token travels in a header only, never in the address, and curl's verbose
// output stays off, so it appears in no log line and no error text.

#include <chrono>
#include <string>

#include "engine/platform/http.h"

namespace engine {

struct RemoteRequest {
  std::string method = "GET";  // GET, PUT, POST or DELETE
  std::string url;
  std::string bearer;  // empty: no Authorization header
  std::string body;    // sent as application/json when not empty
  std::chrono::milliseconds timeout{10000};
  size_t maxAnswerBytes = Http::kMaxBodyBytes;

  // The answer: `status` 0 and `error` set when none came. A status of 400 and above sets
  // `error` to the server's own message ("403: the object ... belongs to another account").
  HttpResponse Send() const;

  // Percent-encodes everything but letters, digits and "-_.~", "/" included.
  static std::string Escape(std::string_view text);
};

}  // namespace engine
