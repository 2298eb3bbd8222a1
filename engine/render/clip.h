#pragma once
// Geometric clipping of UI polygons against masks.
//
// Masks clip by cutting the geometry itself (Sutherland–Hodgman against each edge of a
// convex clip polygon), not by a stencil: both renderers then draw the same pixels, and
// a rotated mask clips exactly. UVs and colours are interpolated at the cut points.
// Nested masks intersect: ClipStack keeps the intersection of every pushed polygon.
//
//   ClipStack clips;
//   clips.Push(ClipStack::Corners(maskRect));        // world corners of the mask
//   for (quad : graphic) clips.AddClipped(list, quad.data(), 4, texture, material);
//   clips.Pop();
//
// Steady state allocates nothing: the buffers grow to the largest polygon seen and stay.

#include <array>
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "engine/render/draw_list.h"

namespace engine {

// Clips the convex polygon `subject` against the convex polygon `clip` (either winding).
// Writes the result to `out` (cleared first; empty when nothing is left). `scratch` is a
// work buffer. A degenerate clip polygon (fewer than 3 points or no area) clips away all.
void ClipConvex(std::span<const DrawVertex> subject, std::span<const glm::vec2> clip,
                std::vector<DrawVertex>& out, std::vector<DrawVertex>& scratch);

// Intersection of two convex polygons (plain points), written to `out`.
void IntersectConvex(std::span<const glm::vec2> a, std::span<const glm::vec2> b, std::vector<glm::vec2>& out,
                     std::vector<glm::vec2>& scratch);

class ClipStack {
 public:
  // Corners of an axis-aligned rectangle, counter-clockwise from the bottom-left.
  static std::array<glm::vec2, 4> Corners(float x, float y, float width, float height);
  template <class R>
  static std::array<glm::vec2, 4> Corners(const R& rect) {
    return Corners(rect.x, rect.y, rect.width, rect.height);
  }

  // Pushes a convex mask polygon (e.g. the four world corners of a rotated mask, in either
  // winding); what is drawn from now on is clipped to it and to every mask pushed before.
  void Push(std::span<const glm::vec2> convexPolygon);
  void Pop();  // pops the last mask; popping an empty stack is ignored
  void Clear();
  int depth() const { return depth_; }
  bool empty() const { return depth_ == 0; }
  // The current clip region; empty span with no mask. isClippedAway(): masks pushed but
  // their intersection is empty (nothing drawn at all).
  std::span<const glm::vec2> region() const;
  bool isClippedAway() const { return depth_ > 0 && levels_[depth_ - 1].points.size() < 3; }

  // Clips one convex polygon against the current region. The span stays valid until the
  // next call. Without a mask the polygon comes back unchanged.
  std::span<const DrawVertex> Clip(std::span<const DrawVertex> polygon);
  // Clips and appends what is left to the draw list. Returns whether anything was added.
  bool AddClipped(DrawList& list, const DrawVertex* polygon, int count, const Texture* texture,
                  const Material* material);

 private:
  struct Level {
    std::vector<glm::vec2> points;
    // Whether every pushed level so far was an axis-aligned rectangle (fast inside test).
    bool axisAligned = false;
    glm::vec2 min{0}, max{0};
  };
  std::vector<Level> levels_;  // levels_[0 .. depth_) in use; deeper ones kept for reuse
  int depth_ = 0;
  std::vector<glm::vec2> pointScratch_;
  std::vector<DrawVertex> out_, scratch_;
};

}  // namespace engine
