#pragma once
// Digests and encodings on OpenSSL.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Md5 {
 public:
  // MD5 (RFC 1321) of the bytes as 32 lower-case hex digits; the empty input has a digest
  // too ("d41d8cd98f00b204e9800998ecf8427e"). Empty text only if OpenSSL refuses MD5
  // (a FIPS-only build), which is logged.
  static std::string HexDigest(std::string_view bytes);
};

class Base64 {
 public:
  // Standard alphabet with '=' padding, no line breaks.
  static std::string Encode(std::string_view bytes);
  // Nothing for text that is not canonical padded base64 (wrong length, a character
  // outside the alphabet, padding in the middle, unused bits that are not zero). Line
  // breaks are not accepted either.
  static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace engine
