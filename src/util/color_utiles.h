#pragma once
// Colour conversions and the hex colour text "#RRGGBBAA".

#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/render/draw_list.h"

namespace hikaya {

class COLORUTILES {
 public:
  COLORUTILES() = delete;

  // What accepted hex input must match: an optional "#" and 3, 4, 6, 7 or 8 hex digits.
  static constexpr const char* hexRegex = "^#?(?:[0-9a-fA-F]{3,4}){1,2}$";

  // Euclidean distance of (r, g, b, a).
  static float Distance(const engine::Color& a, const engine::Color& b);
  // Channel by channel: clamped to 0..1, times 255, truncated (0.5 gives 127).
  static engine::Color32 ToColor32(const engine::Color& color);
  static engine::Color ToColor(const engine::Color32& color);

  // "#" and RRGGBBAA, upper case.
  static std::string ColorToHex(const engine::Color32& color);
  // 8 digits RRGGBBAA, 6 digits RRGGBB (opaque), otherwise (3, 4 or 7 digits) single
  // digits doubled: RGB or RGBA, a seven-digit text read by its first three. Either case.
  // Text that does not match hexRegex: false, and the colour becomes (0, 0, 0, 0).
  static bool tryHexToColor(std::string_view text, engine::Color32& color);
  static engine::Color32 HexToColor(std::string_view text, const engine::Color32& fallback);
};

}  // namespace hikaya
