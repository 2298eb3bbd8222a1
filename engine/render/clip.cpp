/*
 * Cuts convex polygons down to the part inside a stack of convex masks. Push stores the new mask
 * already intersected with the level below, so Clip looks only at the top level. Clip returns the
 * polygon itself or nothing where a rectangle test settles it, and otherwise runs ClipConvex;
 * AddClipped hands what remains to a draw list. Clip reuses its buffers, so a result must be used
 * before the next call.
 */
#include "engine/render/clip.h"

#include <cmath>

namespace engine {

namespace {

float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum: positive when the points run counter-clockwise with y up, negative when clockwise.
float signedArea(std::span<const glm::vec2> p) {
  float area = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) area += cross(p[i], p[(i + 1) % n]);
  return area * 0.5f;
}

uint8_t mix(uint8_t a, uint8_t b, float t) {
  return uint8_t(std::lround(float(a) + (float(b) - float(a)) * t));
}

DrawVertex lerp(const DrawVertex& a, const DrawVertex& b, float t) {
  return {a.position + (b.position - a.position) * t, a.uv + (b.uv - a.uv) * t,
          Color32{mix(a.color.r, b.color.r, t), mix(a.color.g, b.color.g, t), mix(a.color.b, b.color.b, t),
                  mix(a.color.a, b.color.a, t)}};
}

glm::vec2 lerp(glm::vec2 a, glm::vec2 b, float t) { return a + (b - a) * t; }

const glm::vec2& positionOf(const glm::vec2& p) { return p; }
const glm::vec2& positionOf(const DrawVertex& v) { return v.position; }

// One Sutherland–Hodgman pass per clip edge; `poly` holds the result.
template <class V>
void clipAgainst(std::vector<V>& poly, std::span<const glm::vec2> clip, std::vector<V>& scratch) {
  const size_t n = clip.size();
  const float area = n >= 3 ? signedArea(clip) : 0.0f;
  // A clip region without area keeps nothing (a collapsed mask hides its content).
  if (std::fabs(area) < 1e-6f) {
    poly.clear();
    return;
  }
  // Flips the side tests for a clockwise clip polygon, so inside is never negative in either
  // winding.
  const float sign = area > 0 ? 1.0f : -1.0f;
  for (size_t e = 0; e < n && !poly.empty(); ++e) {
    const glm::vec2 a = clip[e], edge = clip[(e + 1) % n] - a;
    scratch.clear();
    const size_t m = poly.size();
    for (size_t j = 0; j < m; ++j) {
      const V& cur = poly[j];
      const V& prev = poly[(j + m - 1) % m];
      // Both values are distances from the edge scaled by its length; the scale cancels in the
      // ratio below.
      const float dc = sign * cross(edge, positionOf(cur) - a);
      const float dp = sign * cross(edge, positionOf(prev) - a);
      if (dc >= 0) {
        // Entering: the cut point goes in before cur to keep the outline in order. With dp = -1
        // and dc = 3, t is -1 / -4 = 0.25, a quarter of the way from prev.
        if (dp < 0) scratch.push_back(lerp(prev, cur, dp / (dp - dc)));
        scratch.push_back(cur);
      } else if (dp >= 0) {
        scratch.push_back(lerp(prev, cur, dp / (dp - dc)));
      }
    }
    // The result becomes the next edge's input, and both buffers keep their capacity.
    poly.swap(scratch);
  }
  if (poly.size() < 3) poly.clear();
}

bool isAxisAlignedRect(std::span<const glm::vec2> p) {
  if (p.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    glm::vec2 d = p[(i + 1) % 4] - p[i];
    if (std::fabs(d.x) > 1e-4f && std::fabs(d.y) > 1e-4f) return false;
  }
  return true;
}

}  // namespace

void ClipConvex(std::span<const DrawVertex> subject, std::span<const glm::vec2> clip,
                std::vector<DrawVertex>& out, std::vector<DrawVertex>& scratch) {
  // Overwrites out before any cutting, so subject must not point into it.
  out.assign(subject.begin(), subject.end());
  if (out.size() < 3) {
    out.clear();
    return;
  }
  clipAgainst(out, clip, scratch);
}

void IntersectConvex(std::span<const glm::vec2> a, std::span<const glm::vec2> b, std::vector<glm::vec2>& out,
                     std::vector<glm::vec2>& scratch) {
  out.assign(a.begin(), a.end());
  // The area of a is tested here because clipAgainst tests only that of its clip polygon.
  if (out.size() < 3 || std::fabs(signedArea(a)) < 1e-6f) {
    out.clear();
    return;
  }
  clipAgainst(out, b, scratch);
}

// Stack ---------------------------------------------------------------------------------------

std::array<glm::vec2, 4> ClipStack::Corners(float x, float y, float width, float height) {
  return {glm::vec2{x, y}, glm::vec2{x + width, y}, glm::vec2{x + width, y + height},
          glm::vec2{x, y + height}};
}

void ClipStack::Push(std::span<const glm::vec2> convexPolygon) {
  // depth_ never exceeds the number of levels, so one more is enough; a popped level is reused
  // with its buffer. Growing comes before the references below, which it could invalidate.
  if (int(levels_.size()) <= depth_) levels_.emplace_back();
  Level& level = levels_[depth_];
  if (depth_ == 0) {
    level.points.assign(convexPolygon.begin(), convexPolygon.end());
    if (level.points.size() < 3 || std::fabs(signedArea(level.points)) < 1e-6f) level.points.clear();
  } else {
    const Level& outer = levels_[depth_ - 1];
    if (outer.points.size() < 3)
      level.points.clear();
    else
      IntersectConvex(outer.points, convexPolygon, level.points, pointScratch_);
  }
  // Tests the intersection, not the pushed mask; an empty region gives false, so points[0] below
  // exists.
  level.axisAligned = isAxisAlignedRect(level.points);
  if (level.axisAligned) {
    level.min = level.max = level.points[0];
    for (auto p : level.points) {
      level.min = glm::min(level.min, p);
      level.max = glm::max(level.max, p);
    }
  }
  ++depth_;
}

void ClipStack::Pop() {
  if (depth_ > 0) --depth_;
}

void ClipStack::Clear() { depth_ = 0; }

// Empty both without a mask and when the masks leave nothing; depth() tells the two apart.
std::span<const glm::vec2> ClipStack::region() const {
  if (depth_ == 0) return {};
  return levels_[depth_ - 1].points;
}

std::span<const DrawVertex> ClipStack::Clip(std::span<const DrawVertex> polygon) {
  if (depth_ == 0) return polygon;
  const Level& level = levels_[depth_ - 1];
  if (level.points.size() < 3 || polygon.size() < 3) return {};
  if (level.axisAligned) {
    // Most UI is unrotated: whole quads inside or outside a rectangle need no cutting.
    bool inside = true, left = true, right = true, below = true, above = true;
    for (const auto& v : polygon) {
      const glm::vec2 p = v.position;
      inside = inside && p.x >= level.min.x && p.x <= level.max.x && p.y >= level.min.y && p.y <= level.max.y;
      // Touching the border counts as outside, since no area would remain. A polygon beyond a
      // corner may pass none of these tests and is left to ClipConvex.
      left = left && p.x <= level.min.x;
      right = right && p.x >= level.max.x;
      below = below && p.y <= level.min.y;
      above = above && p.y >= level.max.y;
    }
    if (inside) return polygon;
    if (left || right || below || above) return {};
  }
  ClipConvex(polygon, level.points, out_, scratch_);
  return out_;
}

bool ClipStack::AddClipped(DrawList& list, const DrawVertex* polygon, int count, const Texture* texture,
                           const Material* material) {
  if (!polygon || count < 3) return false;
  auto clipped = Clip(std::span<const DrawVertex>(polygon, size_t(count)));
  if (clipped.size() < 3) return false;
  list.addPolygon(clipped.data(), int(clipped.size()), texture, material);
  return true;
}

}  // namespace engine
