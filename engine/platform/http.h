#pragma once
// Plain HTTP on libcurl: blocking requests, meant for worker threads (the network probe,
// the remote services). Tokens travel in headers the caller gives; curl's verbose output
// stays off, so no header appears in a log line or an error text.

#include <chrono>
#include <string>
#include <vector>

namespace engine {

// Why a request gave no usable answer; callers word the error for their own users.
enum class HttpFailure {
  None,
  BadScheme,  // not an http:// or https:// address: nothing was sent
  TooLarge,   // the answer outgrew the request's limit; its body is dropped
  Transport,  // no answer (connection, timeout, protocol): `error` holds curl's reason
  Status,     // an answer with status 400 or above; its body is kept
};

struct HttpResponse {
  int status = 0;  // HTTP status, 0 when no answer came
  std::string body;
  std::string error;  // empty on success; set for transport failures and for status >= 400
  HttpFailure failure = HttpFailure::None;
  bool ok() const { return error.empty(); }
};

struct HttpRequest {
  std::string method = "GET";        // sent as given; PUT and POST carry `body`
  std::string url;                   // http:// or https:// only
  std::vector<std::string> headers;  // whole lines: "Authorization: Bearer ..."
  std::string body;
  bool followRedirects = true;               // at most 5, to http(s) only
  std::chrono::milliseconds timeout{10000};  // the whole request (at least 1 ms: curl reads 0 as "forever")
  std::chrono::milliseconds connectTimeout{0};  // 0: the same as `timeout`
  size_t maxBodyBytes = 16u << 20;
};

class Http {
 public:
  static constexpr size_t kMaxBodyBytes = 16u << 20;  // larger answers are cut off with an error

  // Safe on any thread. `error` is a plain description; `failure` says which kind.
  static HttpResponse Send(const HttpRequest& request);

  // A GET that follows redirects, with an error text for the cases a caller shows as is.
  static HttpResponse Get(const std::string& url,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10),
                          size_t maxBodyBytes = kMaxBodyBytes);
};

}  // namespace engine
