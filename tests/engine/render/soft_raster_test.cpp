#include "engine/render/soft_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// How far the pixel centre (x, y) lies inside the rectangle of half sizes hx, hy about
// (cx, cy) turned by `degrees`: negative outside.
float DepthInside(float cx, float cy, float hx, float hy, float degrees, int x, int y) {
  const float r = degrees * 3.14159265f / 180.0f;
  const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
  const float lx = dx * std::cos(r) + dy * std::sin(r), ly = -dx * std::sin(r) + dy * std::cos(r);
  return std::min(hx - std::abs(lx), hy - std::abs(ly));
}

TEST(SoftRaster, TranslucentQuadsBlendOncePerPixelEvenAlongTheirDiagonal) {
  for (float degrees : {0.0f, 17.0f, 45.0f, 90.0f, 133.0f}) {
    Canvas c(64, 64);
    const SoftVertex q[4] = {Rotated(32, 32, -20, -12, degrees, 0, 0, 128), Rotated(32, 32, 20, -12, degrees, 0, 0, 128),
                             Rotated(32, 32, 20, 12, degrees, 0, 0, 128), Rotated(32, 32, -20, 12, degrees, 0, 0, 128)};
    DrawQuad(c, nullptr, q);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint32_t p = c.at(x, y);
        const float depth = DepthInside(32, 32, 20, 12, degrees, x, y);
        // One blend of white at half alpha inside, the background well outside; a pixel
        // blended twice along the diagonal would be brighter than the one blend.
        if (depth >= 0.75f) {
          EXPECT_EQ(p, 0xFF808080u) << degrees << " at " << x << "," << y;
        } else if (depth <= -0.75f) {
          EXPECT_EQ(p, kBackground) << degrees << " at " << x << "," << y;
        } else {
          EXPECT_LE(p & 0xFF, 0x80u) << degrees << " at " << x << "," << y;
        }
      }
  }
}

TEST(SoftRaster, TheOutlineOfATurnedShapeIsAntialiasedByTheShareOfEachPixelCovered) {
  for (float degrees : {7.0f, 30.0f, 61.0f}) {
    SCOPED_TRACE(degrees);
    Canvas c(64, 64);
    const SoftVertex q[4] = {Rotated(32, 32, -20, -12, degrees, 0, 0, 255), Rotated(32, 32, 20, -12, degrees, 0, 0, 255),
                             Rotated(32, 32, 20, 12, degrees, 0, 0, 255), Rotated(32, 32, -20, 12, degrees, 0, 0, 255)};
    DrawQuad(c, nullptr, q);
    double covered = 0;
    int partial = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint32_t level = c.at(x, y) & 0xFF;
        covered += level / 255.0;
        if (level > 0 && level < 255) ++partial;
        // A pixel half inside is about half white: no staircase of all or nothing.
        const float depth = DepthInside(32, 32, 20, 12, degrees, x, y);
        if (std::abs(depth) < 0.1f) {
          EXPECT_NEAR(double(level), 128.0, 60.0) << x << "," << y;
        }
      }
    EXPECT_NEAR(covered, 40.0 * 24.0, 40.0 * 24.0 * 0.01);  // the area, within 1 %
    EXPECT_GT(partial, 60);  // every edge pixel, not a few
  }
}

TEST(SoftRaster, StretchedTexturesAreFilteredUnlessTheyAskForPointSampling) {
  // 2x2, each row black then white, drawn 16 pixels wide.
  const uint8_t texels[] = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255};
  const SoftVertex q[4] = {V(0, 0, 0, 0), V(16, 0, 1, 0), V(16, 2, 1, 1), V(0, 2, 0, 1)};
  struct Case {
    bool bilinear;
    std::vector<uint32_t> row;  // blue channel of row 0
  };
  const Case cases[] = {
      // Flat at either end (clamped to the border), a ramp between the two texel centres.
      {true, {0, 0, 0, 0, 15, 47, 79, 111, 143, 175, 207, 239, 255, 255, 255, 255}},
      {false, {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255}},
  };
  for (const Case& k : cases) {
    SoftTexture tex{texels, 2, 2, k.bilinear};
    Canvas c(16, 2);
    DrawQuad(c, &tex, q);
    std::vector<uint32_t> row;
    for (int x = 0; x < 16; ++x) row.push_back(c.at(x, 0) & 0xFF);
    EXPECT_EQ(row, k.row) << (k.bilinear ? "bilinear" : "nearest");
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
