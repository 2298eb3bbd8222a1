// UTILES: tests and reordering for Arabic texts.
#include <cstdint>

#include "src/util/utiles.h"

namespace hikaya {
namespace {

// Decodes one UTF-8 code point; a malformed byte reads as itself so scanning goes on.
uint32_t Next(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int length = b0 < 0x80             ? 1
               : (b0 & 0xE0) == 0xC0 ? 2
               : (b0 & 0xF0) == 0xE0 ? 3
               : (b0 & 0xF8) == 0xF0 ? 4
                                     : 1;
  if (i + size_t(length) > s.size()) length = 1;
  uint32_t cp = length == 1 ? b0 : b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
  i += size_t(length);
  return cp;
}

bool IsArabicLetter(uint32_t cp) { return cp >= 0x0627 && cp <= 0x0649; }

// The characters trimming takes away: the Unicode white space.
bool IsWhiteSpace(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

}  // namespace

bool UTILES::IsArabic(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();)
    if (IsArabicLetter(Next(utf8, i))) return true;
  return false;
}

bool UTILES::IsLocalizable(std::string_view utf8) {
  if (utf8.empty() || IsArabic(utf8)) return false;
  for (char c : utf8)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return false;
}

std::string UTILES::FlipWords(std::string_view utf8) {
  // Trim by code points: the text is UTF-8 and white space may be more than one byte.
  size_t begin = 0, end = utf8.size();
  for (size_t i = 0; i < utf8.size();) {
    size_t at = i;
    if (!IsWhiteSpace(Next(utf8, i))) {
      begin = at;
      break;
    }
    begin = i;
  }
  end = begin;
  for (size_t i = begin; i < utf8.size();) {
    if (!IsWhiteSpace(Next(utf8, i))) end = i;
  }
  if (begin >= end) return {};
  const std::string_view text = utf8.substr(begin, end - begin);

  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t space; (space = text.find(' ', start)) != std::string_view::npos; start = space + 1)
    pieces.push_back(text.substr(start, space - start));
  pieces.push_back(text.substr(start));

  std::string out;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    if (it != pieces.rbegin()) out += ' ';
    out += *it;
  }
  return out;
}

}  // namespace hikaya
