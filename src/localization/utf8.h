#pragma once
// UTF-8 <-> code points for the text code of this folder. Decoding never fails: every
// ill-formed sequence (stray continuation byte, truncated sequence, overlong form, encoded
// surrogate, value above U+10FFFF) becomes one U+FFFD per maximal ill-formed subpart, the
// way browsers count them, so a damaged text still shows where it was damaged.

#include <string>
#include <string_view>

namespace hikaya::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Appends the code points of `text` to `out`; returns false when anything was replaced.
bool Decode(std::string_view text, std::u32string& out);
std::u32string Decode(std::string_view text);

// Writes one code point at w, which has room for four bytes; returns the byte after it.
inline char* Put(char32_t c, char* w) {
  if (c < 0x80) {
    *w++ = static_cast<char>(c);
    return w;
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x800) {
    *w++ = static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    *w++ = static_cast<char>(0xE0 | (c >> 12));
    *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    *w++ = static_cast<char>(0xF0 | (c >> 18));
    *w++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *w++ = static_cast<char>(0x80 | (c & 0x3F));
  return w;
}

// Code points that cannot be encoded (surrogates, above U+10FFFF) are written as U+FFFD.
// Inline: the shaper appends every output character through it.
inline void Append(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char buf[4];
  out.append(buf, static_cast<size_t>(Put(c, buf) - buf));
}
void Encode(std::u32string_view text, std::string& out);
std::string Encode(std::u32string_view text);

}  // namespace hikaya::utf8
