/*
 * Rounds and scales numbers and tests screen rectangles for containment and overlap. Collide is
 * built on ContainsPoint, and ScaleNumberTo on RoundToEvenInt, so a change to either helper
 * reaches both.
 */
#include "src/util/math_utiles.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/platform/log.h"
#include "engine/render/texture.h"

namespace hikaya {

int RoundToEvenInt(double value) {
  if (std::isnan(value)) return 0;
  double r = std::round(value);  // halves away from zero
  // An exact half is rounded at half its size and doubled, which yields an even number: 2.5 gives
  // 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
  if (std::fabs(value - std::trunc(value)) == 0.5) r = 2.0 * std::round(value / 2.0);
  // The limits are applied before the cast, because converting an out-of-range double to int is
  // undefined.
  if (r >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(r);
}

engine::Rect MATHUTILES::Scale(const engine::Rect& r, float f) {
  return {r.x * f, r.y * f, r.width * f, r.height * f};
}

engine::Rect MATHUTILES::bounds(const engine::Texture* texture) {
  if (!texture) return {};
  return {0, 0, float(texture->width()), float(texture->height())};
}

bool MATHUTILES::Contains(const engine::Rect& outer, const engine::Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool MATHUTILES::ContainsPoint(const engine::Rect& r, glm::vec2 p) {
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

bool MATHUTILES::Collide(const engine::Rect& r1, const engine::Rect& r2) {
  auto cornerIn = [](const engine::Rect& of, const engine::Rect& in) {
    return ContainsPoint(in, TopLeft(of)) || ContainsPoint(in, buttomRight(of)) ||
           ContainsPoint(in, TopRight(of)) || ContainsPoint(in, buttomLeft(of));
  };
  // Both directions are needed: when r1 lies wholly inside r2, no corner of r2 is in r1.
  return cornerIn(r2, r1) || cornerIn(r1, r2);
}

int MATHUTILES::ScaleNumberTo(int score, int oldMax, int newMax) {
  if (oldMax == 0) {
    engine::Debug::LogError("cannot scale " + std::to_string(score) + " from a maximum of 0");
    return 0;
  }
  // Dividing as floats keeps the fraction: 1 of 8 scaled to 100 is 12.5, which rounds to 12.
  const float scaled = float(score) / float(oldMax) * float(newMax);
  return RoundToEvenInt(scaled);
}

}  // namespace hikaya
