#pragma once
// Screen rectangles and integer scaling.
//
// A screen rectangle here is x, y, width, height with y growing DOWNWARD: top edge y,
// bottom edge y + height (the convention of texture read-backs and GUI-pass layouts).
// A point lies in one when left <= px < right and top <= py < bottom; the right and bottom
// edges belong to the neighbour, so tiled rectangles never both claim a point.

#include <glm/glm.hpp>

#include "engine/ui/rect.h"

namespace engine {
class Texture;
}

namespace hikaya {

// Rounds to the nearest integer, halves to the even neighbour (2.5 → 2, 3.5 → 4). Values
// beyond the int range saturate and NaN gives 0, instead of the undefined conversion.
int RoundToEvenInt(double value);

class MATHUTILES {
 public:
  MATHUTILES() = delete;

  static engine::Rect Scale(const engine::Rect& rect, float factor);
  // (0, 0, width, height); an empty rectangle for no texture.
  static engine::Rect bounds(const engine::Texture* texture);
  // Inner inside outer, edges included.
  static bool Contains(const engine::Rect& outer, const engine::Rect& inner);
  // Point-in-rectangle with the right and bottom edges excluded.
  static bool ContainsPoint(const engine::Rect& rect, glm::vec2 point);

  static glm::vec2 TopLeft(const engine::Rect& r) { return {r.x, r.y}; }
  static glm::vec2 TopRight(const engine::Rect& r) { return {r.x + r.width, r.y}; }
  static glm::vec2 buttomRight(const engine::Rect& r) { return {r.x + r.width, r.y + r.height}; }
  static glm::vec2 buttomLeft(const engine::Rect& r) { return {r.x, r.y + r.height}; }

  // True when a corner of one lies in the other (see the .cpp for the order). Two
  // rectangles crossing like a plus sign have no corner inside each other: no collision.
  static bool Collide(const engine::Rect& r1, const engine::Rect& r2);

  // score / oldMax * newMax in single precision, rounded half to even. An oldMax of 0 has
  // no meaningful answer: logged as an error, 0 returned.
  static int ScaleNumberTo(int score, int oldMax, int newMax);
  static bool IsWithin(int value, int min, int max) { return min <= value && value <= max; }
};

}  // namespace hikaya
