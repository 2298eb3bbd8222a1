/*
 * Runs one blocking libcurl transfer per call on a handle of its own, so calls share only curl's
 * one-time global setup. Send checks the scheme, turns the request into curl options and lets
 * writeBody append incoming chunks straight into the response body. Once the transfer ends, the
 * outcome is sorted into one failure kind. Get just fills in a request and passes it to Send.
 */
#include "engine/platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

struct Sink {
  std::string* body;
  size_t maxBytes;
  bool tooLarge = false;
};

// The stored body never exceeds maxBytes, so the subtraction cannot wrap. With a limit of 10 and 8
// bytes stored, a chunk of 3 is refused whole, since only 2 more fit.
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

// The global setup has to finish before the first handle is made; call_once makes threads that
// arrive together wait for it.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpResponse Http::Send(const HttpRequest& request) {
  initCurlOnce();
  HttpResponse response;
  if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
    response.failure = HttpFailure::BadScheme;
    response.error = "only http:// and https:// addresses are fetched";
    return response;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.failure = HttpFailure::Transport;
    response.error = "cannot start an HTTP request";
    return response;
  }
  const long ms = std::max<long>(1, long(request.timeout.count()));
  // Connecting may not outlast the whole request: with a timeout of 10000, a connectTimeout of
  // 3000 stays 3000, while 20000 or 0 gives 10000.
  const long connectMs =
      request.connectTimeout.count() > 0 ? std::min<long>(ms, long(request.connectTimeout.count())) : ms;
  Sink sink{&response.body, request.maxBodyBytes};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  for (const std::string& line : request.headers) headers = curl_slist_append(headers, line.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  if (request.followRedirects) {
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  } else {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  }
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals and worker threads do not mix
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
  if (request.method != "GET") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "PUT" || request.method == "POST") {
    // curl keeps only this pointer, so request.body must stay alive until curl_easy_perform
    // returns. The explicit size lets a body contain NUL bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
  }
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "hikaya");

  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  response.status = int(status);
  // Tested before rc: the stop forced by writeBody also comes back as a curl error and would
  // otherwise be reported as Transport.
  if (sink.tooLarge) {
    response.failure = HttpFailure::TooLarge;
    response.error = "answer larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    response.body.clear();
  } else if (rc != CURLE_OK) {
    response.failure = HttpFailure::Transport;
    response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
  } else if (status >= 400) {
    response.failure = HttpFailure::Status;
    response.error = "HTTP status " + std::to_string(status);
  }
  return response;
}

HttpResponse Http::Get(const std::string& url, std::chrono::milliseconds timeout, size_t maxBodyBytes) {
  HttpRequest request;
  request.url = url;
  request.timeout = timeout;
  request.maxBodyBytes = maxBodyBytes;
  return Send(request);
}

}  // namespace engine
