#pragma once
// Plain HTTP on libcurl: one blocking GET, meant for worker threads (the network probe).

#include <chrono>
#include <string>

namespace engine {

struct HttpResponse {
  int status = 0;  // HTTP status, 0 when no answer came
  std::string body;
  std::string error;  // empty on success; set for transport failures and for status >= 400
  bool ok() const { return error.empty(); }
};

class Http {
 public:
  static constexpr size_t kMaxBodyBytes = 16u << 20;  // larger answers are cut off with an error

  // Only http:// and https:// addresses are fetched (redirects too, at most 5 of them);
  // any other scheme is refused before a connection is made. `timeout` bounds the whole
  // request, connection included (at least 1 ms: curl reads 0 as "wait forever"). An
  // answer longer than `maxBodyBytes` is an error and its body is dropped. Safe on any thread.
  static HttpResponse Get(const std::string& url,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10),
                          size_t maxBodyBytes = kMaxBodyBytes);
};

}  // namespace engine
