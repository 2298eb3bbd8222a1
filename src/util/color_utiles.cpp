/*
 * Converts colours between float channels, bytes and hex text, and measures how far apart two
 * colours are. Parsing checks the text against hexRegex first; the digit helpers depend on that
 * check, as they validate nothing themselves.
 */
#include "src/util/color_utiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

namespace hikaya {
namespace {

uint8_t ToByte(float channel) { return uint8_t(std::clamp(channel, 0.0f, 1.0f) * 255.0f); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;  // the pattern admitted nothing else
}

// Two digits make one byte, high digit first: "1F" gives 1 * 16 + 15 = 31.
uint8_t Pair(std::string_view s, size_t at) { return uint8_t(HexDigit(s[at]) * 16 + HexDigit(s[at + 1])); }
// Multiplying by 17 equals writing the digit twice: "A" gives 10 * 17 = 170, the same as "AA".
uint8_t Doubled(std::string_view s, size_t at) { return uint8_t(HexDigit(s[at]) * 17); }

}  // namespace

float COLORUTILES::Distance(const engine::Color& a, const engine::Color& b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return std::sqrt(dr * dr + dg * dg + db * db + da * da);
}

engine::Color32 COLORUTILES::ToColor32(const engine::Color& c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

engine::Color COLORUTILES::ToColor(const engine::Color32& c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

std::string COLORUTILES::ColorToHex(const engine::Color32& c) {
  // Room for the "#", eight digits and the terminating zero: exactly ten characters.
  char buffer[10];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
  return buffer;
}

bool COLORUTILES::tryHexToColor(std::string_view text, engine::Color32& color) {
  static const std::regex pattern(hexRegex);
  if (!std::regex_match(text.begin(), text.end(), pattern)) {
    color = {0, 0, 0, 0};
    return false;
  }
  const size_t s = !text.empty() && text[0] == '#' ? 1 : 0;
  // The digit count alone selects the layout below, so the optional "#" must not be counted.
  const size_t d = text.size() - s;
  if (d == 8) {
    color = {Pair(text, s), Pair(text, s + 2), Pair(text, s + 4), Pair(text, s + 6)};
  } else if (d == 6) {
    color = {Pair(text, s), Pair(text, s + 2), Pair(text, s + 4), 255};
  } else {
    color = {Doubled(text, s), Doubled(text, s + 1), Doubled(text, s + 2),
             d == 4 ? Doubled(text, s + 3) : uint8_t(255)};
  }
  return true;
}

engine::Color32 COLORUTILES::HexToColor(std::string_view text, const engine::Color32& fallback) {
  // Parses into a local because a failed parse zeroes its output; the caller then gets the
  // fallback, not transparent black.
  engine::Color32 color;
  return tryHexToColor(text, color) ? color : fallback;
}

}  // namespace hikaya
