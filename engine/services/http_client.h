#pragma once
// Plain HTTP requests off the main thread (the network probe).

#include <chrono>
#include <string>

#include "engine/platform/http.h"
#include "engine/services/task.h"

namespace engine {

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Succeeds with the response when Http::Get reports no error; otherwise ends faulted with
  // that error text (no answer, refused connection, timeout, status 400 and above).
  virtual Task<HttpResponse> GetAsync(const std::string& url,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) = 0;
};

}  // namespace engine
