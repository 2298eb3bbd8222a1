// UTILES: UI rectangle geometry.
//
// Corners come bottom-left, top-left, top-right, bottom-right; only C0 (bottom-left) and
// C2 (top-right) matter here. A point is normalised into the parent's unit square:
// (0, 0) at its bottom-left, (1, 1) at its top-right.
#include <limits>
#include <optional>

#include "src/util/utiles.h"

namespace hikaya {
namespace {

// Turns world points into fractions of a parent rectangle, ignoring z. With origin (100, 50) and
// size (200, 100), the point (150, 100) gives (0.25, 0.5). Neither side of size may be zero, which
// SquareOf sees to.
struct UnitSquare {
  glm::vec2 origin, size;
  glm::vec2 operator()(glm::vec3 p) const { return {(p.x - origin.x) / size.x, (p.y - origin.y) / size.y}; }
};

// The parent's square, or nothing for a parent without area: dividing by a zero width
// would put NaN anchors into the layout.
std::optional<UnitSquare> SquareOf(const engine::RectTransform* parent) {
  if (!alive(parent)) return std::nullopt;
  const auto c = parent->worldCorners();
  const glm::vec2 size{c[2].x - c[0].x, c[2].y - c[0].y};
  if (size.x == 0.0f || size.y == 0.0f) return std::nullopt;
  return UnitSquare{{c[0].x, c[0].y}, size};
}

// Null when the parent is missing or is no rectangle; SquareOf then yields nothing. The caller
// checks rect first, as it is dereferenced here.
const engine::RectTransform* ParentRect(const engine::RectTransform* rect) {
  return dynamic_cast<const engine::RectTransform*>(rect->parent());
}

bool InUnit(glm::vec2 p) { return p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f; }

}  // namespace

// Mirrors the anchors about the parent's vertical middle line. Min and max trade places so that
// min stays the smaller: 0.1 to 0.4 becomes 0.6 to 0.9.
void UTILES::FlipAnchorHorizontaly(engine::RectTransform* rect) {
  if (!alive(rect)) return;
  const glm::vec2 oldMin = rect->anchorMin(), oldMax = rect->anchorMax();
  rect->setAnchorMin({1.0f - oldMax.x, oldMin.y});
  rect->setAnchorMax({1.0f - oldMin.x, oldMax.y});
}

glm::vec2 UTILES::GetAchoredSize(const engine::RectTransform* rect) {
  if (!alive(rect)) return glm::vec2(0.0f);
  const auto c = rect->worldCorners();
  return {c[2].x - c[0].x, c[2].y - c[0].y};
}

// Gives two centres: the world one through center, the one in the parent's unit square as the
// result. In a parent from (0, 0) to (200, 100), a rectangle from (50, 20) to (150, 40) gives
// (100, 30) and (0.5, 0.3). Without a usable parent, center is still set.
glm::vec2 UTILES::GetAchoredCenter(const engine::RectTransform* rect, glm::vec2& center) {
  if (!alive(rect)) return center = glm::vec2(0.0f);
  const auto c = rect->worldCorners();
  center = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  const auto square = SquareOf(ParentRect(rect));
  if (!square) {
    engine::Debug::LogError("cannot place \"" + rect->gameObject()->name() + "\" in a parent without an area",
                            rect);
    return glm::vec2(0.0f);
  }
  return ((*square)(c[0]) + (*square)(c[2])) * 0.5f;
}

bool UTILES::IsVisible(const engine::RectTransform* rect, const engine::RectTransform* parent) {
  if (!alive(rect)) return false;
  const auto square = SquareOf(parent);
  if (!square) return false;
  const auto c = rect->worldCorners();
  return InUnit((*square)(c[0])) || InUnit((*square)(c[2]));
}

void UTILES::SetCustomAnchor(engine::RectTransform* rect) {
  if (!alive(rect)) return;
  const auto square = SquareOf(ParentRect(rect));
  if (!square) {
    engine::Debug::LogError(
        "cannot anchor \"" + rect->gameObject()->name() + "\" in a parent without an area", rect);
    return;
  }
  // Both corners are read before the first setter, since moving an anchor can move the corners.
  const auto c = rect->worldCorners();
  rect->setAnchorMin((*square)(c[0]));
  rect->setAnchorMax((*square)(c[2]));
  // With no offset and no extra size, the rectangle spans exactly from anchor to anchor and so
  // scales with its parent.
  rect->setAnchoredPosition(glm::vec2(0.0f));
  rect->setSizeDelta(glm::vec2(0.0f));
}

// World corners are taken back into the rectangle's own space, so the box follows its local axes.
Bounds UTILES::GetBounds(const engine::RectTransform* rect) {
  if (!alive(rect)) return {};
  glm::vec3 corners[4];
  rect->GetWorldCorners(corners);
  return InternalGetBounds(corners, rect->worldToLocalMatrix());
}

Bounds UTILES::InternalGetBounds(const glm::vec3 (&corners)[4], const glm::mat4& matrix) {
  constexpr float F = std::numeric_limits<float>::max();
  // Starting at the opposite extremes lets the first corner replace both.
  glm::vec3 min(F), max(-F);
  for (const glm::vec3& p : corners) {
    const glm::vec3 v = glm::vec3(matrix * glm::vec4(p, 1.0f));  // affine: no division by w
    min = glm::min(v, min);
    max = glm::max(v, max);
  }
  // Centre and half size: x from -50 to 150 gives 50 and 100.
  return {(min + max) * 0.5f, (max - min) * 0.5f};
}

}  // namespace hikaya
