#pragma once
// Base64 wrapping of UTF-8 texts (for values that travel through channels that only carry
// plain ASCII), and number formats.

#include <string>
#include <string_view>

namespace hikaya {

class STRINGUTILES {
 public:
  STRINGUTILES() = delete;

  // The text's UTF-8 bytes in standard padded Base64, no line breaks.
  static std::string Encode(std::string_view text);
  // The decoded bytes read as UTF-8; malformed sequences become U+FFFD so the result is
  // always valid UTF-8. Text that is not Base64 is logged as an error and gives "".
  static std::string Decode(std::string_view base64);
  // Replaces every malformed UTF-8 sequence with U+FFFD.
  static std::string SanitizeUtf8(std::string_view bytes);
  // A number in a format with "{0}" or "{0:000}" placeholders, as page names are written
  // ("1_Page_{0:00}" of 7 is "1_Page_07"): zeros give a minimum width, never a cut, and a
  // negative number keeps its sign in front of the padded digits. "{{" and "}}" are braces.
  static std::string FormatNumber(std::string_view format, int number);
};

}  // namespace hikaya
