/*
 * Wraps text in Base64, repairs malformed UTF-8 and fills numbers into format strings. Decoding
 * passes its bytes through the repair step, so callers get valid UTF-8 even when the wrapped bytes
 * were not.
 */
#include "src/util/string_utiles.h"

#include <cstdint>
#include <cstdlib>

#include "engine/platform/crypto.h"
#include "engine/platform/log.h"

namespace hikaya {

std::string STRINGUTILES::Encode(std::string_view text) { return engine::Base64::Encode(text); }

std::string STRINGUTILES::Decode(std::string_view base64) {
  auto bytes = engine::Base64::Decode(base64);
  if (!bytes) {
    engine::Debug::LogError("cannot decode base64 text of " + std::to_string(base64.size()) + " characters");
    return {};
  }
  return SanitizeUtf8(*bytes);
}

std::string STRINGUTILES::SanitizeUtf8(std::string_view s) {
  static constexpr const char* kReplacement = "\xEF\xBF\xBD";
  std::string out;
  // Only a first guess: a single bad byte grows to the three bytes of the replacement.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int length = 0;
    // min is the smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and
    // is refused as overlong.
    uint32_t cp = 0, min = 0;
    if (b0 < 0x80) {
      out.push_back(char(b0));
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      length = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      length = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      length = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
      // A continuation byte without a lead, or F8 and above, cannot start a sequence, so it is
      // replaced alone.
      out += kReplacement;
      ++i;
      continue;
    }
    int k = 1;
    for (; k < length && i + k < s.size(); ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) break;
      // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 0xE9.
      cp = (cp << 6) | (b & 0x3F);
    }
    // Truncated, overlong, surrogate or beyond U+10FFFF: one replacement for the bytes
    // read so far, then carry on at the first byte that did not fit.
    if (k < length || cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      out += kReplacement;
      i += k;
      continue;
    }
    out.append(s.substr(i, length));
    i += length;
  }
  return out;
}

std::string STRINGUTILES::FormatNumber(std::string_view format, int number) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    const char ch = format[i];
    if ((ch == '{' || ch == '}') && i + 1 < format.size() && format[i + 1] == ch) {
      out += ch;
      ++i;
      continue;
    }
    // A single closing brace outside a placeholder also lands here and is kept as text.
    if (ch != '{') {
      out += ch;
      continue;
    }
    const size_t close = format.find('}', i);
    if (close == std::string_view::npos) {  // an unclosed brace is text
      out += format.substr(i);
      break;
    }
    const std::string_view field = format.substr(i + 1, close - i - 1);
    size_t width = 0;
    if (const size_t colon = field.find(':'); colon != std::string_view::npos) {
      const std::string_view digits = field.substr(colon + 1);
      // Only a run of zeros sets a width; with other format letters the number is written
      // unpadded.
      if (!digits.empty() && digits.find_first_not_of('0') == std::string_view::npos) width = digits.size();
    }
    // Widened before the sign is dropped, because the lowest int has no positive counterpart in
    // int.
    std::string text = std::to_string(std::llabs(static_cast<long long>(number)));
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    // The sign goes on after the padding, so -7 in "{0:000}" becomes "007" and then "-007".
    if (number < 0) text.insert(0, 1, '-');
    out += text;
    i = close;
  }
  return out;
}

}  // namespace hikaya
