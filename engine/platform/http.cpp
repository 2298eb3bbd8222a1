#include "engine/platform/http.h"

#include <curl/curl.h>

#include <mutex>

namespace engine {

namespace {

struct Sink {
  std::string* body;
  size_t maxBytes;
  bool tooLarge = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  if (n > sink->maxBytes - sink->body->size()) {
    sink->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  sink->body->append(data, n);
  return n;
}

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpResponse Http::Get(const std::string& url, std::chrono::milliseconds timeout, size_t maxBodyBytes) {
  initCurlOnce();
  HttpResponse response;
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    response.error = "only http:// and https:// addresses are fetched";
    return response;
  }
  if (timeout.count() < 1) timeout = std::chrono::milliseconds(1);
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "cannot start an HTTP request";
    return response;
  }
  Sink sink{&response.body, maxBodyBytes};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals and worker threads do not mix
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "hikaya");

  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  response.status = int(status);
  if (sink.tooLarge) {
    response.error = "answer larger than " + std::to_string(maxBodyBytes) + " bytes";
    response.body.clear();
  } else if (rc != CURLE_OK) {
    response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
  } else if (status >= 400) {
    response.error = "HTTP status " + std::to_string(status);
  }
  return response;
}

}  // namespace engine
