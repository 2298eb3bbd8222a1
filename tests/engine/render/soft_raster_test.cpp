#include "engine/render/soft_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace engine {
namespace {

constexpr uint32_t kBackground = 0xFF000000u;  // opaque black

struct Canvas {
  int w, h;
  std::vector<uint32_t> px;
  Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), kBackground) {}
  SoftTarget target() { return {px.data(), w, h, w}; }
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

SoftVertex V(float x, float y, float u = 0, float v = 0, uint8_t a = 255) { return {x, y, 255, 255, 255, a, u, v}; }

// A quad as two triangles sharing the diagonal from corner 0 to corner 2.
void DrawQuad(Canvas& c, const SoftTexture* tex, const SoftVertex (&q)[4]) {
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  RasterizeTriangles(c.target(), tex, q, idx, 6);
}

SoftVertex Rotated(float cx, float cy, float hx, float hy, float degrees, float u, float v, uint8_t a) {
  const float r = degrees * 3.14159265f / 180.0f;
  return V(cx + hx * std::cos(r) - hy * std::sin(r), cy + hx * std::sin(r) + hy * std::cos(r), u, v, a);
}

TEST(SoftRaster, TranslucentQuadsBlendOncePerPixelEvenAlongTheirDiagonal) {
  for (float degrees : {0.0f, 17.0f, 45.0f, 90.0f, 133.0f}) {
    Canvas c(64, 64);
    const SoftVertex q[4] = {Rotated(32, 32, -20, -12, degrees, 0, 0, 128), Rotated(32, 32, 20, -12, degrees, 0, 0, 128),
                             Rotated(32, 32, 20, 12, degrees, 0, 0, 128), Rotated(32, 32, -20, 12, degrees, 0, 0, 128)};
    DrawQuad(c, nullptr, q);
    std::set<uint32_t> colours(c.px.begin(), c.px.end());
    // Only the background and one blend of white at half alpha: a pixel blended twice
    // (or a gap) would add a third value.
    EXPECT_EQ(colours.size(), 2u) << degrees;
    EXPECT_EQ(c.at(32, 32), 0xFF808080u) << degrees;
  }
}

TEST(SoftRaster, CoversThePixelsWhoseCentresLieInside) {
  Canvas c(10, 10);
  const SoftVertex q[4] = {V(2, 3), V(7, 3), V(7, 8), V(2, 8)};
  DrawQuad(c, nullptr, q);
  int covered = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 7 && y >= 3 && y < 8;
      EXPECT_EQ(c.at(x, y) == 0xFFFFFFFFu, inside) << x << "," << y;
      covered += inside;
    }
  EXPECT_EQ(covered, 25);
}

TEST(SoftRaster, SamplesTheTextureTheRightWayUpAndTintsIt) {
  // 2x2 texture, top row first: red, green / blue, white.
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  SoftTexture tex{texels, 2, 2};
  Canvas c(8, 8);
  SoftVertex q[4] = {V(0, 0, 0, 0), V(8, 0, 1, 0), V(8, 8, 1, 1), V(0, 8, 0, 1)};
  DrawQuad(c, &tex, q);
  EXPECT_EQ(c.at(1, 1), 0xFFFF0000u);  // top left: red
  EXPECT_EQ(c.at(6, 1), 0xFF00FF00u);  // top right: green
  EXPECT_EQ(c.at(1, 6), 0xFF0000FFu);  // bottom left: blue
  EXPECT_EQ(c.at(6, 6), 0xFFFFFFFFu);  // bottom right: white

  for (auto& v : q) v.g = v.b = 0;  // a red tint keeps only the red channel
  Canvas tinted(8, 8);
  DrawQuad(tinted, &tex, q);
  EXPECT_EQ(tinted.at(6, 6), 0xFFFF0000u);
  EXPECT_EQ(tinted.at(6, 1), 0xFF000000u);
}

TEST(SoftRaster, StaysInsideTheTargetAndSkipsDegenerateTriangles) {
  Canvas c(16, 16);
  const SoftVertex big[4] = {V(-100, -100), V(300, -100), V(300, 300), V(-100, 300)};
  DrawQuad(c, nullptr, big);  // would write out of bounds if not clipped; ASan watches
  EXPECT_EQ(c.at(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(c.at(15, 15), 0xFFFFFFFFu);

  Canvas d(16, 16);
  const SoftVertex line[3] = {V(1, 1), V(8, 8), V(15, 15)};
  const int idx[3] = {0, 1, 2};
  RasterizeTriangles(d.target(), nullptr, line, idx, 3);
  for (uint32_t p : d.px) EXPECT_EQ(p, kBackground);
}

}  // namespace
}  // namespace engine
