#include "engine/services/remote/remote_request.h"

#include <curl/curl.h>
#include <rapidjson/document.h>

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
    return 0;
  }
  sink->body->append(data, n);
  return n;
}

// The server answers refusals as {"error": "..."}; anything else is shown by its status.
std::string refusalText(long status, const std::string& body) {
  rapidjson::Document doc;
  doc.Parse(body.c_str(), body.size());
  std::string message = "HTTP status " + std::to_string(status);
  if (!doc.HasParseError() && doc.IsObject()) {
    auto it = doc.FindMember("error");
    if (it != doc.MemberEnd() && it->value.IsString())
      message = std::to_string(status) + ": " + it->value.GetString();
  }
  return message;
}

}  // namespace

std::string RemoteRequest::Escape(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '_' || c == '.' || c == '~';
    if (keep) {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

HttpResponse RemoteRequest::Send() const {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  HttpResponse response;
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    response.error = "the server address must start with http:// or https://";
    return response;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "cannot start an HTTP request";
    return response;
  }
  const long ms = std::max<long>(1, long(timeout.count()));
  Sink sink{&response.body, maxAnswerBytes};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  std::string authorization;
  if (!bearer.empty()) {
    authorization = "Authorization: Bearer " + bearer;
    headers = curl_slist_append(headers, authorization.c_str());
  }
  if (!body.empty()) headers = curl_slist_append(headers, "Content-Type: application/json");
  // curl would wait a second for "100 Continue" before sending a larger body.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // No redirects: a token must never follow the request to another host.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min<long>(ms, 5000));
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "PUT" || method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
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
  if (sink.tooLarge) {
    response.error = "the server's answer is larger than " + std::to_string(maxAnswerBytes) + " bytes";
    response.body.clear();
  } else if (rc != CURLE_OK) {
    response.error =
        std::string("no answer from the server: ") + (errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
  } else if (status >= 400) {
    response.error = refusalText(status, response.body);
  }
  return response;
}

}  // namespace engine
