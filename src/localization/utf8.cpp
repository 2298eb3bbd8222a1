#include "src/localization/utf8.h"

#include <cstdint>

namespace hikaya::utf8 {

bool Decode(std::string_view text, std::u32string& out) {
  bool clean = true;
  const size_t n = text.size();
  size_t i = 0;
  out.reserve(out.size() + n);
  while (i < n) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int need = 0;
    char32_t c = 0;
    // Bounds of the second byte: they exclude overlong forms, surrogates and values past
    // U+10FFFF right at the start, so a bad lead byte costs exactly one replacement.
    uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
      c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      c = b0 & 0x0F;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      c = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      out.push_back(kReplacement);
      clean = false;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= n) {
        ok = false;
        break;
      }
      const auto b = static_cast<uint8_t>(text[j]);
      const uint8_t kLo = k == 0 ? lo : 0x80;
      const uint8_t kHi = k == 0 ? hi : 0xBF;
      if (b < kLo || b > kHi) {
        ok = false;
        break;
      }
      c = (c << 6) | (b & 0x3F);
    }
    if (ok) {
      out.push_back(c);
    } else {
      out.push_back(kReplacement);
      clean = false;
    }
    i = j;  // on failure j stops at the first byte that did not fit; it starts the next sequence
  }
  return clean;
}

std::u32string Decode(std::string_view text) {
  std::u32string out;
  Decode(text, out);
  return out;
}

void Encode(std::u32string_view text, std::string& out) {
  // Written through a pointer into room for the longest encoding, then cut to size: an
  // append per character costs more than the shaping of a line.
  const size_t start = out.size();
  out.resize(start + text.size() * 4);
  char* w = out.data() + start;
  for (char32_t c : text) w = Put(c, w);
  out.resize(static_cast<size_t>(w - out.data()));
}

std::string Encode(std::u32string_view text) {
  std::string out;
  Encode(text, out);
  return out;
}

}  // namespace hikaya::utf8
