// Hex colour text on arbitrary text, against a plain reading of the accepted form: an
// optional "#", then 3, 4, 6, 7 or 8 hex digits in either case. Anything else is refused
// with (0, 0, 0, 0); what is taken prints as "#RRGGBBAA" that reads back to the same colour.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/util/color_utiles.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Expected(std::string_view text, engine::Color32& out) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  const size_t d = text.size();
  if (d != 3 && d != 4 && d != 6 && d != 7 && d != 8) return false;
  int v[8] = {};
  for (size_t i = 0; i < d; ++i)
    if ((v[i] = Digit(text[i])) < 0) return false;
  auto pair = [&](int i) { return uint8_t(v[i] * 16 + v[i + 1]); };
  auto twice = [&](int i) { return uint8_t(v[i] * 17); };
  if (d == 8)
    out = {pair(0), pair(2), pair(4), pair(6)};
  else if (d == 6)
    out = {pair(0), pair(2), pair(4), 255};
  else
    out = {twice(0), twice(1), twice(2), d == 4 ? twice(3) : uint8_t(255)};
  return true;
}

bool Same(const engine::Color32& a, const engine::Color32& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using hikaya::COLORUTILES;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::Color32 color{1, 2, 3, 4};
  const bool taken = COLORUTILES::tryHexToColor(text, color);
  engine::Color32 expected{0, 0, 0, 0};
  const bool valid = Expected(text, expected);
  FUZZ_CHECK(taken == valid, "accepted exactly when the text is a hex colour");
  FUZZ_CHECK(Same(color, expected), "the colour read, or (0, 0, 0, 0) when refused");

  const engine::Color32 fallback{9, 8, 7, 6};
  FUZZ_CHECK(Same(COLORUTILES::HexToColor(text, fallback), valid ? expected : fallback),
             "HexToColor gives the colour or the fallback");
  if (taken) {
    const std::string hex = COLORUTILES::ColorToHex(color);
    engine::Color32 back{};
    FUZZ_CHECK(hex.size() == 9 && COLORUTILES::tryHexToColor(hex, back) && Same(back, color),
               "the printed colour reads back");
  }
  return 0;
}
