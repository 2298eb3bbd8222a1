/*
 * Carries out one request through Http::Send and turns its outcome into a readable error. Send
 * builds the headers from the bearer and the body, sets the limits, and then rewrites
 * response.error by the kind of failure; for a refusal the text comes from the JSON body. Escape
 * is for callers, who need it while they build the url, before Send.
 */
#include "engine/services/remote/remote_request.h"

#include <rapidjson/document.h>

namespace engine {

namespace {

// The server answers refusals as {"error": "..."}; anything else is shown by its status.
std::string refusalText(long status, const std::string& body) {
  rapidjson::Document doc;
  doc.Parse(body.c_str(), body.size());
  // The fallback is set first and replaced only by a string under "error": {"error": "no"} with
  // status 403 gives "403: no", an HTML page gives "HTTP status 403".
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
  // Works byte by byte, and unsigned, so that c >> 4 stays within 0 to 15 for bytes above 127. "/"
  // (0x2F) becomes "%2F", and the two UTF-8 bytes C3 A9 become "%C3%A9".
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
  HttpRequest request;
  request.method = method;
  request.url = url;
  if (!bearer.empty()) request.headers.push_back("Authorization: Bearer " + bearer);
  if (!body.empty()) request.headers.push_back("Content-Type: application/json");
  // curl would wait a second for "100 Continue" before sending a larger body.
  request.headers.push_back("Expect:");
  request.body = body;
  // No redirects: a token must never follow the request to another host.
  request.followRedirects = false;
  request.timeout = timeout;
  // Connecting has its own limit, so an unreachable host can fail before the longer default
  // timeout has passed.
  request.connectTimeout = std::chrono::milliseconds(5000);
  request.maxBodyBytes = maxAnswerBytes;
  HttpResponse response = Http::Send(request);
  switch (response.failure) {
    case HttpFailure::None:
      break;
    case HttpFailure::BadScheme:
      response.error = "the server address must start with http:// or https://";
      break;
    case HttpFailure::TooLarge:
      response.error = "the server's answer is larger than " + std::to_string(maxAnswerBytes) + " bytes";
      break;
    case HttpFailure::Transport:
      response.error = "no answer from the server: " + response.error;
      break;
    case HttpFailure::Status:
      response.error = refusalText(response.status, response.body);
      break;
  }
  return response;
}

}  // namespace engine
