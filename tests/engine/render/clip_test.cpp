/*
 * Clips quads against convex masks and checks what is left by its area, its vertices or the draw
 * list it ends up in. A test pushes masks onto a ClipStack of its own, so no state passes from one
 * test to the next. Area is the main measure because it depends neither on the vertex a clipped
 * polygon starts at nor on its winding.
 */
#include "engine/render/clip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Shoelace formula: sums the cross products of neighbouring corners, with the modulo closing the
// ring. Quad(2, 2, 4, 4) sums to -32, and the absolute value halved gives 16 for either winding.
// An empty polygon gives 0.
float area(std::span<const DrawVertex> p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const glm::vec2 u = p[i].position, v = p[(i + 1) % p.size()].position;
    a += u.x * v.y - u.y * v.x;
  }
  return std::fabs(a) * 0.5f;
}

// A quad with UVs spanning 0..1 and colour running from black (left) to white (right).
std::array<DrawVertex, 4> Quad(float x, float y, float w, float h) {
  // Corners go bottom-left, top-left, top-right, bottom-right with y up. Colour follows u, so a
  // cut at a known x predicts both.
  return {DrawVertex{{x, y}, {0, 0}, {0, 0, 0, 255}}, DrawVertex{{x, y + h}, {0, 1}, {0, 0, 0, 255}},
          DrawVertex{{x + w, y + h}, {1, 1}, {255, 255, 255, 255}},
          DrawVertex{{x + w, y}, {1, 0}, {255, 255, 255, 255}}};
}

TEST(ClipStack, CutsQuadsAgainstMasksOfEveryShape) {
  const auto rect = ClipStack::Corners(0, 0, 10, 10);
  const std::array<glm::vec2, 4> reversed = {rect[3], rect[2], rect[1], rect[0]};
  // A diamond: the 10×10 square turned 45° about its centre (5,5).
  const float r = 5 * std::sqrt(2.0f);
  // r is half the square's diagonal, about 7.07, so the diamond's area 2 · r² is 100, the same as
  // the square's.
  const std::array<glm::vec2, 4> diamond = {glm::vec2{5, 5 - r}, glm::vec2{5 + r, 5}, glm::vec2{5, 5 + r},
                                            glm::vec2{5 - r, 5}};
  const std::array<glm::vec2, 3> triangle = {glm::vec2{0, 0}, glm::vec2{10, 0}, glm::vec2{0, 10}};
  struct Case {
    const char* what;
    std::vector<glm::vec2> mask;
    std::array<DrawVertex, 4> quad;
    float expectedArea;
  };
  // Expected areas follow from the overlap: x 8..12 cut at 10 leaves 2 × 4 = 8, and over the
  // corner 2 × 2 = 4.
  const Case cases[] = {
      {"inside", {rect.begin(), rect.end()}, Quad(2, 2, 4, 4), 16},
      {"outside", {rect.begin(), rect.end()}, Quad(20, 2, 4, 4), 0},
      {"touching an edge from outside", {rect.begin(), rect.end()}, Quad(10, 2, 4, 4), 0},
      {"half over the right edge", {rect.begin(), rect.end()}, Quad(8, 2, 4, 4), 8},
      {"over a corner", {rect.begin(), rect.end()}, Quad(8, 8, 4, 4), 4},
      {"covering the mask", {rect.begin(), rect.end()}, Quad(-5, -5, 20, 20), 100},
      {"clockwise mask", {reversed.begin(), reversed.end()}, Quad(8, 2, 4, 4), 8},
      {"rotated mask over a covering quad",
       {diamond.begin(), diamond.end()},
       Quad(-5, -5, 20, 20),
       2 * r * r},
      // Square and diamond meet in a regular octagon of inradius 5: area 8 · tan(22.5°) · 25.
      {"rotated mask cuts the square's corners",
       {diamond.begin(), diamond.end()},
       Quad(0, 0, 10, 10),
       200 * std::tan(3.14159265f / 8)},
      {"triangle mask", {triangle.begin(), triangle.end()}, Quad(0, 0, 10, 10), 50},
  };
  for (const Case& c : cases) {
    ClipStack clips;
    clips.Push(c.mask);
    auto out = clips.Clip(c.quad);
    EXPECT_NEAR(area(out), c.expectedArea, 1e-3f) << c.what;
    // Zero area alone would also accept a flat sliver, such as the shared edge at x = 10, so the
    // result must have no vertices.
    if (c.expectedArea == 0) {
      EXPECT_TRUE(out.empty()) << c.what;
    }
  }
}

TEST(ClipStack, CutPointsInterpolateUvAndColour) {
  ClipStack clips;
  clips.Push(ClipStack::Corners(0, 0, 5, 10));  // keeps the left half of a 10-wide quad
  auto quad = Quad(0, 0, 10, 10);
  auto out = clips.Clip(quad);
  ASSERT_EQ(out.size(), 4u);
  for (const DrawVertex& v : out) {
    EXPECT_LE(v.position.x, 5.0f + 1e-4f);
    // Picks out the vertices made by the cut: u is 5 / 10, and the colour 127.5 may round either
    // way.
    if (std::fabs(v.position.x - 5) < 1e-4f) {
      EXPECT_NEAR(v.uv.x, 0.5f, 1e-5f);
      EXPECT_NEAR(v.color.r, 128, 1);  // halfway from black to white
    }
  }
}

TEST(ClipStack, NestedMasksClipToTheirIntersectionAndPopRestoresTheOuter) {
  ClipStack clips;
  clips.Push(ClipStack::Corners(0, 0, 10, 10));
  clips.Push(ClipStack::Corners(5, 5, 10, 10));  // overlap 5..10 × 5..10
  auto quad = Quad(0, 0, 20, 20);
  EXPECT_NEAR(area(clips.Clip(quad)), 25, 1e-3f);
  // An empty intersection still takes a place on the stack, so it needs its own Pop before the
  // outer masks return.
  clips.Push(ClipStack::Corners(30, 30, 5, 5));  // disjoint: nothing at all
  EXPECT_TRUE(clips.isClippedAway());
  EXPECT_TRUE(clips.Clip(quad).empty());
  clips.Pop();
  clips.Pop();
  EXPECT_NEAR(area(clips.Clip(quad)), 100, 1e-3f);
  clips.Pop();
  clips.Pop();  // one too many: ignored
  EXPECT_TRUE(clips.empty());
  EXPECT_EQ(clips.Clip(quad).size(), 4u);  // no mask: unchanged
}

TEST(ClipStack, DegenerateMaskHidesEverything) {
  ClipStack clips;
  // A mask without area must hide everything, unlike an empty stack, which lets everything
  // through.
  clips.Push(ClipStack::Corners(0, 0, 10, 0));  // collapsed to a line
  auto quad = Quad(0, 0, 10, 10);
  EXPECT_TRUE(clips.Clip(quad).empty());
}

TEST(ClipStack, AddClippedAppendsOnlyWhatIsLeft) {
  ClipStack clips;
  clips.Push(ClipStack::Corners(0, 0, 10, 10));
  DrawList list;
  auto inside = Quad(1, 1, 2, 2), outside = Quad(50, 50, 2, 2), partial = Quad(8, 8, 4, 4);
  EXPECT_TRUE(clips.AddClipped(list, inside.data(), 4, nullptr, nullptr));
  EXPECT_FALSE(clips.AddClipped(list, outside.data(), 4, nullptr, nullptr));
  EXPECT_TRUE(clips.AddClipped(list, partial.data(), 4, nullptr, nullptr));
  // Four vertices from the inside quad, none from the outside one and four from the corner
  // overlap, a smaller square. Texture and material match, so one command holds both.
  EXPECT_EQ(list.vertices.size(), 8u);
  EXPECT_EQ(list.commands.size(), 1u);
}

}  // namespace
}  // namespace engine
