#include "engine/render/soft_raster.h"

#include <gtest/gtest.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <set>
#include <string>
#include <thread>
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


// A convex polygon listed two ways: as a fan from its first corner, how polygons are
// listed and drawn as one shape, and as the same triangles each started elsewhere, which
// the rasteriser draws one by one (their shared diagonals still recognised).
void DrawPolygon(Canvas& c, const SoftTexture* tex, const std::vector<SoftVertex>& corners, bool asFan) {
  std::vector<int> idx;
  for (int k = 1; k + 1 < int(corners.size()); ++k) {
    if (asFan) idx.insert(idx.end(), {0, k, k + 1});
    else idx.insert(idx.end(), {k, k + 1, 0});
  }
  RasterizeTriangles(c.target(), tex, corners.data(), idx.data(), int(idx.size()));
}

int ChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return most;
}

// Pseudo-random texels, alpha opaque unless `alpha` is given.
std::vector<uint8_t> NoiseTexels(int w, int h, int alpha = -1) {
  std::vector<uint8_t> t(size_t(w) * size_t(h) * 4);
  uint32_t seed = 7;
  for (size_t i = 0; i < t.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    t[i] = uint8_t(seed >> 24);
    if (i % 4 == 3) t[i] = alpha < 0 ? 255 : uint8_t(alpha);
  }
  return t;
}

std::vector<SoftVertex> Turned(float cx, float cy, float hx, float hy, float degrees, uint8_t a = 255) {
  return {Rotated(cx, cy, -hx, -hy, degrees, 0, 0, a), Rotated(cx, cy, hx, -hy, degrees, 1, 0, a),
          Rotated(cx, cy, hx, hy, degrees, 1, 1, a), Rotated(cx, cy, -hx, hy, degrees, 0, 1, a)};
}

TEST(SoftRaster, AShapeDrawnWholeMatchesItsTrianglesDrawnOneByOne) {
  const std::vector<uint8_t> noise = NoiseTexels(16, 12), see = NoiseTexels(16, 12, 140), dot = {200, 40, 90, 255};
  const SoftTexture filtered{noise.data(), 16, 12, true, true}, nearest{noise.data(), 16, 12, false, true},
      translucent{see.data(), 16, 12, true, false}, onePixel{dot.data(), 1, 1, true, true};
  // A quad cut by a turned mask: a pentagon whose texture coordinates stay affine.
  std::vector<SoftVertex> pentagon = {V(4, 4, 0, 0), V(40, 4, 1, 0), V(40, 20, 1, 0.5f), V(30, 36, 0.72f, 1),
                                      V(4, 36, 0, 1)};
  struct Case {
    const char* what;
    std::vector<SoftVertex> corners;
    const SoftTexture* texture;
  };
  const Case cases[] = {
      {"axis-aligned on whole pixels", {V(3, 5), V(40, 5), V(40, 30), V(3, 30)}, nullptr},
      {"axis-aligned between pixels, translucent", {V(2.3f, 4.6f, 0, 0, 128), V(37.7f, 4.6f, 0, 0, 128),
                                                    V(37.7f, 29.2f, 0, 0, 128), V(2.3f, 29.2f, 0, 0, 128)}, nullptr},
      {"axis-aligned, filtered", {V(1.5f, 2, 0, 0), V(45, 2, 1, 0), V(45, 38.5f, 1, 1), V(1.5f, 38.5f, 0, 1)}, &filtered},
      {"axis-aligned, translucent texture", {V(0, 0, 0, 0), V(33, 0, 1, 0), V(33, 21, 1, 1), V(0, 21, 0, 1)}, &translucent},
      {"turned, plain colour", Turned(24, 20, 17, 11, 23), nullptr},
      {"turned, filtered", Turned(24, 20, 18, 14, 61), &filtered},
      {"turned, nearest texel", Turned(24, 20, 18, 14, 7), &nearest},
      {"turned, translucent texture", Turned(24, 20, 15, 12, 140, 200), &translucent},
      {"turned, a texture of one pixel", Turned(24, 20, 15, 12, 35), &onePixel},
      {"a pentagon", pentagon, &filtered},
      // A mask's corner on the shape's corner: the clip repeats it.
      {"a corner repeated", {V(4, 36, 0, 1), V(4, 36, 0, 1), V(4, 4, 0, 0), V(40, 4, 1, 0), V(40, 30, 1, 0.8f)},
       &filtered},
      {"a rectangle with a corner repeated, translucent",
       {V(3, 5, 0, 0, 128), V(40, 5, 0, 0, 128), V(40, 30, 0, 0, 128), V(40, 30, 0, 0, 128), V(3, 30, 0, 0, 128)},
       nullptr},
      {"tiny", Turned(10.3f, 10.6f, 0.3f, 0.2f, 20), nullptr},
      {"wider than the screen by far", {V(-3e8f, -2e8f), V(4e8f, -2e8f), V(4e8f, 5e8f), V(-3e8f, 5e8f)}, nullptr},
      {"wider than the screen by far, turned", Turned(24, 20, 3e7f, 2e7f, 10), nullptr},
      {"wholly off the screen", {V(60, -30), V(90, -30), V(90, -5), V(60, -5)}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas whole(48, 40), pieces(48, 40);
    DrawPolygon(whole, c.texture, c.corners, true);
    DrawPolygon(pieces, c.texture, c.corners, false);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) {
        // At a corner the shape takes the share inside both edges, a triangle only the
        // share inside its own.
        bool nearCorner = false;
        for (const SoftVertex& v : c.corners)
          nearCorner = nearCorner || (std::abs(float(x) + 0.5f - v.x) < 1.5f && std::abs(float(y) + 0.5f - v.y) < 1.5f);
        if (nearCorner) continue;
        EXPECT_LE(ChannelDifference(whole.at(x, y), pieces.at(x, y)), 1)
            << x << "," << y << ": " << std::hex << whole.at(x, y) << " against " << pieces.at(x, y);
      }
  }
}

// A filtered sample at the pixel centre (x, y) of a quad mapping texel space linearly,
// worked out plainly in double precision, the border clamped.
uint32_t ReferenceSample(const std::vector<uint8_t>& t, int w, int h, double u, double v) {
  const double su = u - 0.5, sv = v - 0.5;
  const double fu = std::floor(su), fv = std::floor(sv);
  auto texel = [&](double tx, double ty, int channel) {
    const int cx = std::clamp(int(tx), 0, w - 1), cy = std::clamp(int(ty), 0, h - 1);
    return double(t[(size_t(cy) * size_t(w) + size_t(cx)) * 4 + size_t(channel)]);
  };
  const double ax = su - fu, ay = sv - fv;
  uint32_t argb = 0;
  const int order[4] = {2, 1, 0, 3};  // B, G, R, A into bytes 0 … 3 of ARGB
  for (int byte = 0; byte < 4; ++byte) {
    const int ch = order[byte];
    const double top = texel(fu, fv, ch) * (1 - ax) + texel(fu + 1, fv, ch) * ax;
    const double bottom = texel(fu, fv + 1, ch) * (1 - ax) + texel(fu + 1, fv + 1, ch) * ax;
    argb |= uint32_t(std::lround(top * (1 - ay) + bottom * ay)) << (8 * byte);
  }
  return argb;
}

TEST(SoftRaster, FilteredSpansOfEveryLengthMatchAPlainSample) {
  // Spans of 1 … 40 pixels: the eight-pixel loop, the four-pixel loop and the pixels left.
  constexpr int kW = 20, kH = 15;
  const std::vector<uint8_t> noise = NoiseTexels(kW, kH);
  const SoftTexture tex{noise.data(), kW, kH, true, true};
  struct Case {
    const char* what;
    float degrees, scale;
  };
  const Case cases[] = {{"level, enlarged", 0, 2.0f}, {"level, shrunk", 0, 0.7f}, {"turned", 19, 1.6f},
                        {"turned the other way", -33, 1.1f}, {"upside down", 180, 1.3f}};
  for (bool avx2 : {true, false}) {
    SoftRasterAllowAvx2(avx2);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (avx2 ? "" : ", without AVX2"));
      Canvas canvas(64, 64);
      const std::vector<SoftVertex> q = Turned(32, 32, kW * c.scale / 2, kH * c.scale / 2, c.degrees);
      DrawPolygon(canvas, &tex, q, true);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          if (DepthInside(32, 32, kW * c.scale / 2, kH * c.scale / 2, c.degrees, x, y) < 1.0f) continue;
          // Texel coordinates of the pixel centre: undo the turn and the scale.
          const float r = c.degrees * 3.14159265f / 180.0f;
          const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
          const double lx = dx * std::cos(r) + dy * std::sin(r), ly = -dx * std::sin(r) + dy * std::cos(r);
          const double u = lx / c.scale + kW / 2.0, v = ly / c.scale + kH / 2.0;
          EXPECT_LE(ChannelDifference(canvas.at(x, y), ReferenceSample(noise, kW, kH, u, v)), 2) << x << "," << y;
        }
    }
  }
  SoftRasterAllowAvx2(true);
}

TEST(SoftRaster, TranslucentSpansBlendAsOnePixelAtATimeWould) {
  // Four and eight pixels a step against a single blend, for a colour, a texture and a
  // texture under a colour; a width that leaves a tail after either step.
  constexpr int kW = 43;
  const std::vector<uint8_t> see = NoiseTexels(kW, 1, 90);
  struct Case {
    const char* what;
    bool textured, tinted;
  };
  const Case cases[] = {{"colour", false, true}, {"texture", true, false}, {"tinted texture", true, true}};
  for (bool avx2 : {true, false}) {
    SoftRasterAllowAvx2(avx2);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (avx2 ? "" : ", without AVX2"));
      const SoftTexture tex{see.data(), kW, 1, false, false};
      Canvas canvas(kW, 3);
      for (int x = 0; x < kW; ++x) canvas.px[size_t(kW + x)] = 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(255 - x * 6);
      std::vector<uint32_t> before = canvas.px;
      // A texel a pixel (nearest), row 1 only.
      std::vector<SoftVertex> q = {{0, 1, 30, 200, 90, 77, 0, 0}, {kW, 1, 30, 200, 90, 77, 1, 0},
                                   {kW, 2, 30, 200, 90, 77, 1, 1}, {0, 2, 30, 200, 90, 77, 0, 1}};
      if (!c.tinted)
        for (auto& v : q) v.r = v.g = v.b = v.a = 255;
      DrawPolygon(canvas, c.textured ? &tex : nullptr, q, true);
      auto times = [](uint32_t x, uint32_t y) { return (x * y + 127) / 255; };
      for (int x = 0; x < kW; ++x) {
        uint32_t r = 255, g = 255, b = 255, a = 255;
        if (c.textured) {
          const uint8_t* t = &see[size_t(x) * 4];
          r = t[0], g = t[1], b = t[2], a = t[3];
        }
        if (c.tinted) r = times(r, 30), g = times(g, 200), b = times(b, 90), a = times(a, 77);
        const uint32_t d = before[size_t(kW + x)];
        auto mix = [&](uint32_t s, uint32_t dc) { return (s * a + dc * (255 - a) + 127) / 255; };
        const uint32_t want = mix(255, 255) << 24 | mix(r, d >> 16 & 0xFF) << 16 | mix(g, d >> 8 & 0xFF) << 8 |
                              mix(b, d & 0xFF);
        EXPECT_LE(ChannelDifference(canvas.at(x, 1), want), 1) << x;
        EXPECT_EQ(canvas.at(x, 0), before[size_t(x)]);
      }
    }
  }
  SoftRasterAllowAvx2(true);
}

// A thin shape of one colour (a shadow's strip, a sheet's edge) has its rows drawn whole in
// vector lanes, and a picture under a colour (a glyph) has its edge pixels sampled with the
// rest of its row: either must come out as the same coverage blended a pixel at a time.
TEST(SoftRaster, RowsDrawnWholeMatchTheirPixelsDrawnOneAtATime) {
  struct Case {
    const char* what;
    float hx, hy, degrees;
    uint8_t alpha;
  };
  const Case cases[] = {
      {"a shadow's strip", 2, 20, 20, 12},         {"a wider strip, steep", 9, 20, 71, 12},
      {"a sheet's edge, opaque", 3.5f, 18, 9, 255}, {"rows wider than the lanes", 20, 12, 33, 128},
      {"upright between pixels", 5.3f, 14.2f, 0, 90}, {"upright, opaque", 6.6f, 10.3f, 0, 255},
  };
  // Every texel the same colour: a tinted sample of it is that colour wherever it falls.
  const std::vector<uint8_t> texels = [] {
    std::vector<uint8_t> t;
    for (int i = 0; i < 16; ++i) t.insert(t.end(), {200, 120, 40, 255});
    return t;
  }();
  const SoftTexture plain{texels.data(), 4, 4, true, true};
  auto backdrop = [](Canvas& c) {
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) c.px[size_t(y * c.w + x)] = 0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 5) << 8 | 90;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The colour, and the same colour as the texture under a tint (120 × 128 / 255 = 60).
    std::vector<SoftVertex> flat = Turned(24.3f, 24.6f, k.hx, k.hy, k.degrees, k.alpha), tinted = flat;
    for (SoftVertex& v : flat) v.r = 200, v.g = 60, v.b = 40;
    for (SoftVertex& v : tinted) v.r = 255, v.g = 128, v.b = 255;
    Canvas lanes(48, 48), single(48, 48), sampled(48, 48);
    backdrop(lanes), backdrop(single), backdrop(sampled);
    DrawPolygon(lanes, nullptr, flat, true);
    SoftRasterAllowAvx2(false);
    DrawPolygon(single, nullptr, flat, true);
    SoftRasterAllowAvx2(true);
    DrawPolygon(sampled, &plain, tinted, true);
    int drawn = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        drawn += single.at(x, y) != lanes.at(x, y) || ChannelDifference(single.at(x, y), 0xFF000000u | uint32_t(x * 5) << 16 |
                                                                                        uint32_t(y * 5) << 8 | 90) > 0;
        EXPECT_LE(ChannelDifference(lanes.at(x, y), single.at(x, y)), 1)
            << "in lanes, at " << x << "," << y << ": " << std::hex << lanes.at(x, y) << " against " << single.at(x, y);
        EXPECT_LE(ChannelDifference(sampled.at(x, y), single.at(x, y)), 1)
            << "sampled, at " << x << "," << y << ": " << std::hex << sampled.at(x, y) << " against " << single.at(x, y);
      }
    EXPECT_GT(drawn, int(4 * k.hx * k.hy * 0.8f));  // the shape was drawn at all
  }
}

// A frame that redraws part of the screen must draw there what drawing all of it draws,
// to the level: two frames of a screen at rest differ nowhere. Which way a row goes (drawn
// whole in lanes or sampled with its edge pixels, or in pieces around what a later opaque
// rectangle hides) must not follow the part drawn into.
TEST(SoftRaster, APartDrawnAloneComesOutAsItDoesInTheWhole) {
  // Nearest texels: the filtered loops may round a level apart on spans of other lengths.
  const std::vector<uint8_t> see = NoiseTexels(16, 12, 140);
  const SoftTexture translucent{see.data(), 16, 12, false, false};
  std::vector<SoftVertex> glyph = {V(4.3f, 5.6f, 0, 0), V(40.6f, 5.6f, 1, 0), V(40.6f, 34.2f, 1, 1), V(4.3f, 34.2f, 0, 1)};
  std::vector<SoftVertex> turned = Turned(23.6f, 20.3f, 17, 12, 19), strip = Turned(22.4f, 20.7f, 5, 18, 23, 12);
  for (auto* q : {&glyph, &turned})
    for (SoftVertex& v : *q) v.r = 60, v.g = 200, v.b = 90, v.a = 230;
  struct Case {
    const char* what;
    const std::vector<SoftVertex>& corners;
    const SoftTexture* texture;
  };
  const Case cases[] = {{"an upright tinted picture", glyph, &translucent},
                        {"a turned tinted picture", turned, &translucent},
                        {"a thin strip of one colour", strip, nullptr}};
  // A later opaque rectangle over the shapes' right ends on some rows; parts left of it,
  // across it and below it.
  SoftHidden later;
  later.Add({30, 10, 48, 22});
  const SoftRect parts[] = {{0, 0, 22, 40}, {18, 6, 48, 28}, {0, 24, 48, 40}, {10, 12, 26, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    Canvas whole(48, 40);
    RasterizeTrianglesUnder(whole.target(), c.texture, c.corners.data(), idx, 6, &later);
    for (const SoftRect& part : parts) {
      SCOPED_TRACE(std::to_string(part.x0) + "," + std::to_string(part.y0) + " to " + std::to_string(part.x1) + "," +
                   std::to_string(part.y1));
      Canvas some(48, 40);
      SoftRasterClip(&part);
      RasterizeTrianglesUnder(some.target(), c.texture, c.corners.data(), idx, 6, &later);
      SoftRasterClip(nullptr);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
          const bool inside = x >= part.x0 && x < part.x1 && y >= part.y0 && y < part.y1;
          EXPECT_EQ(some.at(x, y), inside ? whole.at(x, y) : kBackground)
              << x << "," << y << ": " << std::hex << some.at(x, y) << " against " << whole.at(x, y);
        }
    }
  }
}

TEST(SoftRaster, WhatALaterOpaqueRectangleCoversIsLeftUndrawnAndTheResultIsTheSame) {
  // One draw of several shapes against the same shapes drawn one call each, which hides
  // nothing: the pixels must agree, and only an opaque rectangle may spare work.
  const std::vector<uint8_t> noise = NoiseTexels(16, 16), see = NoiseTexels(16, 16, 120);
  const SoftTexture opaque{noise.data(), 16, 16, true, true}, translucent{see.data(), 16, 16, true, false};
  auto box = [](float x0, float y0, float x1, float y1, uint8_t a = 255, uint8_t r = 255) {
    return std::vector<SoftVertex>{{x0, y0, r, 255, 255, a, 0, 0}, {x1, y0, r, 255, 255, a, 1, 0},
                                   {x1, y1, r, 255, 255, a, 1, 1}, {x0, y1, r, 255, 255, a, 0, 1}};
  };
  struct Case {
    const char* what;
    const SoftTexture* texture;
    std::vector<SoftVertex> last;  // drawn after a turned shape, a level one and a translucent one
    bool spares;
  };
  const Case cases[] = {
      {"an opaque colour over them, on fractional edges", nullptr, box(8.4f, 6.6f, 50.3f, 41.2f, 255, 40), true},
      {"an opaque picture over them", &opaque, box(10, 10, 44, 40), true},
      {"a translucent colour", nullptr, box(8.4f, 6.6f, 50.3f, 41.2f, 200, 40), false},
      {"a picture with see-through texels", &translucent, box(10, 10, 44, 40), false},
      {"a turned opaque shape, not a rectangle", nullptr, Turned(30, 25, 20, 14, 12), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SoftVertex> all;
    std::vector<int> together;
    std::vector<std::vector<SoftVertex>> shapes = {Turned(26, 22, 18, 12, 25, 255), box(4, 4, 40, 30, 230, 90),
                                                   box(20, 12, 58, 46, 140, 200), c.last};
    for (const auto& shape : shapes) {
      const int base = int(all.size());
      all.insert(all.end(), shape.begin(), shape.end());
      together.insert(together.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Canvas one(64, 50), apart(64, 50);
    SoftRasterCounters() = {};
    RasterizeTriangles(one.target(), c.texture, all.data(), together.data(), int(together.size()));
    const uint64_t drawnTogether = SoftRasterCounters().filled + SoftRasterCounters().blended;
    SoftRasterCounters() = {};
    for (size_t k = 0; k < together.size(); k += 6)
      RasterizeTriangles(apart.target(), c.texture, all.data(), together.data() + k, 6);
    const uint64_t drawnApart = SoftRasterCounters().filled + SoftRasterCounters().blended;
    // A pixel samples the same texels wherever its span begins; a short piece may take the
    // four-tap loop where the whole span filtered row by row, a level apart at most.
    int differing = 0;
    for (size_t i = 0; i < one.px.size(); ++i) differing += ChannelDifference(one.px[i], apart.px[i]) > 1;
    EXPECT_EQ(differing, 0);
    if (c.spares) EXPECT_LT(drawnTogether, drawnApart - 500);
    else EXPECT_EQ(drawnTogether, drawnApart);
  }
}

TEST(SoftRaster, AnUprightPictureBeneathAMovingMaskIsCopiedWhereverTheMaskLeavesIt) {
  constexpr int kW = 300, kH = 300;
  const std::vector<uint8_t> texels = NoiseTexels(kW, kH);
  const SoftTexture picture{texels.data(), kW, kH, true, true, 43, 1};
  // The picture on 10 … 270 with its corner folded along a line that moves with `t`: a
  // pentagon whose two corners on the fold carry interpolated texture coordinates, turned
  // by `degrees` about the middle.
  auto folded = [](float t, float degrees) {
    const float x0 = 150 + 100 * t, y1 = 150 + 100 * t;
    std::vector<SoftVertex> q = {V(10, 10, 0, 0), V(x0, 10, (x0 - 10) / 260, 0), V(270, y1, 1, (y1 - 10) / 260),
                                 V(270, 270, 1, 1), V(10, 270, 0, 1)};
    const float r = degrees * 3.14159265f / 180.0f;
    for (SoftVertex& v : q) {
      const float x = v.x - 140, y = v.y - 140;
      v.x = 140 + x * std::cos(r) - y * std::sin(r), v.y = 140 + x * std::sin(r) + y * std::cos(r);
    }
    return q;
  };
  struct Case {
    const char* what;
    float degrees;
    bool copied;
  };
  const Case cases[] = {{"upright", 0, true}, {"turned, sampled every time", 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoftRasterForgetPictures();
    Canvas canvas(kW, kH);
    for (float t : {0.1f, 0.2f}) DrawPolygon(canvas, &picture, folded(t, c.degrees), true);
    canvas.px.assign(canvas.px.size(), kBackground);
    SoftRasterCounters() = {};
    DrawPolygon(canvas, &picture, folded(0.6f, c.degrees), true);
    const uint64_t texels = SoftRasterCounters().texelsRead;
    SoftRasterForgetPictures();
    Canvas fresh(kW, kH);
    DrawPolygon(fresh, &picture, folded(0.6f, c.degrees), true);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ASSERT_LE(ChannelDifference(canvas.at(x, y), fresh.at(x, y)), 1) << x << "," << y;
    // Copied, only the outline's pixels read texels.
    if (c.copied) EXPECT_LT(texels, uint64_t(4 * 2000));
    else EXPECT_GT(texels, uint64_t(4 * 40000));
  }
  SoftRasterForgetPictures();
}

TEST(SoftRaster, ALargePictureDrawnAgainTheSameWayIsCopiedUntilItOrItsPlaceChanges) {
  constexpr int kW = 300, kH = 300;
  const std::vector<uint8_t> first = NoiseTexels(kW, kH), second = NoiseTexels(kW, kH / 2);
  std::vector<uint8_t> changed = first;
  std::copy(second.begin(), second.end(), changed.begin());  // the top half redrawn
  const SoftTexture picture{first.data(), kW, kH, true, true, 41, 1};
  // A level rectangle, shrunk (filtered) and placed on whole pixels, then moved by a third
  // of a pixel: the same picture, sampled elsewhere.
  auto quad = [](float dx) {
    return std::vector<SoftVertex>{V(10 + dx, 10, 0, 0), V(270 + dx, 10, 1, 0), V(270 + dx, 270, 1, 1),
                                   V(10 + dx, 270, 0, 1)};
  };
  // What a picture looks like drawn with nothing kept.
  auto fresh = [&](const SoftTexture& t, float dx) {
    SoftRasterForgetPictures();
    Canvas c(kW, kH);
    DrawPolygon(c, &t, quad(dx), true);
    SoftRasterForgetPictures();
    return c.px;
  };
  struct Case {
    const char* what;
    SoftTexture second;
    float dx;
    bool copied;  // drawn from what the first draw kept
  };
  SoftTexture newRevision{changed.data(), kW, kH, true, true, 41, 2};
  SoftTexture other{changed.data(), kW, kH, true, true, 42, 1};
  SoftTexture unknown{changed.data(), kW, kH, true, true, 0, 0};
  SoftTexture translucent{first.data(), kW, kH, true, false, 41, 1};
  const Case cases[] = {
      {"the same again", picture, 0, true},
      {"its pixels changed", newRevision, 0, false},
      {"moved", picture, 0.33f, false},
      {"another picture", other, 0, false},
      {"a picture that says nothing of who it is", unknown, 0, false},
      {"a translucent one, blended rather than copied", translucent, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoftRasterForgetPictures();
    Canvas canvas(kW, kH);
    // Kept from its second draw the same way: one that moves every frame never is.
    for (int frame = 0; frame < 2; ++frame) DrawPolygon(canvas, &picture, quad(0), true);
    canvas.px.assign(canvas.px.size(), kBackground);
    SoftRasterCounters() = {};
    DrawPolygon(canvas, &c.second, quad(c.dx), true);
    // Copied, the rows read no texel; only the rectangle's border might.
    const uint64_t texels = SoftRasterCounters().texelsRead;
    EXPECT_EQ(canvas.px, fresh(c.second, c.dx));
    if (c.copied) EXPECT_LT(texels, uint64_t(4 * 260 * 4));
    else EXPECT_GE(texels, uint64_t(4 * 258 * 258));
  }
  SoftRasterForgetPictures();
}

// A frame's draws as a batch: a large picture (kept from its second frame), a turned
// filtered one, translucent strips of one colour, a tinted upright glyph and an opaque
// rectangle that hides part of what came before it.
struct BatchScene {
  static constexpr int kW = 320, kH = 260;
  std::vector<uint8_t> large = NoiseTexels(300, 300), small = NoiseTexels(24, 18), glyphTexels = NoiseTexels(16, 12, 150);
  std::vector<std::vector<SoftVertex>> shapes;
  std::vector<SoftDraw> draws;
  SoftHidden underCover;
  const int quad[6] = {0, 1, 2, 0, 2, 3};

  BatchScene() {
    shapes.push_back({V(6, 4, 0, 0), V(296, 4, 1, 0), V(296, 250, 1, 1), V(6, 250, 0, 1)});
    shapes.push_back(Turned(170.3f, 120.6f, 90, 70, 17));
    for (int k = 0; k < 4; ++k) shapes.push_back(Turned(100.4f + 6.3f * float(k), 130.2f, 3 + float(k), 150, 21, 40));
    shapes.push_back({V(30.3f, 200.6f, 0, 0), V(70.6f, 200.6f, 1, 0), V(70.6f, 231.2f, 1, 1), V(30.3f, 231.2f, 0, 1)});
    for (SoftVertex& v : shapes.back()) v.r = 60, v.g = 200, v.b = 90, v.a = 230;
    shapes.push_back({V(200, 180, 0, 0), V(300, 180, 0, 0), V(300, 240, 0, 0), V(200, 240, 0, 0)});
    underCover.Add({200, 180, 300, 240});
    // A hexagon: more edges than the vector walk takes.
    shapes.emplace_back();
    for (int k = 0; k < 6; ++k) {
      const float a = 0.4f + float(k) * 3.14159265f / 3;
      shapes.back().push_back(V(60.2f + 45 * std::cos(a), 110.7f + 95 * std::sin(a), 0, 0, 160));
    }
    const SoftTexture picture{large.data(), 300, 300, true, true, 77, 1};
    const SoftTexture turned{small.data(), 24, 18, true, true};
    const SoftTexture glyph{glyphTexels.data(), 16, 12, true, false};
    auto add = [&](size_t shape, const SoftTexture* t, const SoftHidden* hidden) {
      draws.push_back({t ? *t : SoftTexture{}, t != nullptr, shapes[shape].data(), quad, 6, hidden});
    };
    add(0, &picture, &underCover);
    add(1, &turned, &underCover);
    for (size_t k = 2; k < 6; ++k) add(k, nullptr, &underCover);
    add(6, &glyph, nullptr);
    add(7, nullptr, nullptr);
    draws.push_back({SoftTexture{}, false, shapes[8].data(), hexagon, 12, nullptr});
  }
  const int hexagon[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
};

TEST(SoftRaster, ABatchSharedAmongThreadsComesOutAsOneThreadDrawsIt) {
  BatchScene scene;
  const SoftRect whole{0, 0, BatchScene::kW, BatchScene::kH}, part{40, 70, 250, 190};
  // Three frames each: the large picture drawn afresh, then kept and copied.
  auto frames = [&](int threads, const SoftRect& where, std::vector<SoftRasterCounts>& counted) {
    SoftRasterThreads(threads);
    SoftRasterForgetPictures();
    std::vector<std::vector<uint32_t>> shots;
    for (int frame = 0; frame < 3; ++frame) {
      Canvas c(BatchScene::kW, BatchScene::kH);
      SoftRasterCounters() = {};
      RasterizeBatch(c.target(), scene.draws.data(), scene.draws.size(), where);
      counted.push_back(SoftRasterCounters());
      shots.push_back(c.px);
    }
    return shots;
  };
  for (const SoftRect& where : {whole, part}) {
    const bool all = where.y0 == whole.y0 && where.y1 == whole.y1;
    std::vector<SoftRasterCounts> alone;
    const auto expected = frames(1, where, alone);
    ASSERT_GT(alone[0].filled + alone[0].blended, 0u);
    for (int threads : {2, 3, 8, 16}) {  // 16: more threads than the canvas has shares of rows
      SCOPED_TRACE(std::to_string(threads) + " threads, part from " + std::to_string(where.x0) + "," +
                   std::to_string(where.y0));
      std::vector<SoftRasterCounts> shared;
      const auto got = frames(threads, where, shared);
      for (size_t frame = 0; frame < got.size(); ++frame) {
        EXPECT_EQ(got[frame], expected[frame]) << "frame " << frame;
        // Every thread's pixels counted with the caller's, the copies of the kept picture too.
        EXPECT_EQ(shared[frame].filled, alone[frame].filled) << "frame " << frame;
        EXPECT_EQ(shared[frame].blended, alone[frame].blended) << "frame " << frame;
        // Rows outside the part keep their rows of a picture when first drawn, not before.
        if (all) EXPECT_EQ(shared[frame].texelsRead, alone[frame].texelsRead) << "frame " << frame;
        else EXPECT_LE(shared[frame].texelsRead, alone[frame].texelsRead) << "frame " << frame;
      }
    }
  }
  SoftRasterThreads(0);
  SoftRasterForgetPictures();
}

// Workers may be woken ahead of a batch (a frame begins) and then get one at once, get none
// for longer than they stay awake, be woken again while awake, or be stopped while awake:
// each batch must still come out whole, as one thread draws it, and never wait forever.
TEST(SoftRaster, WorkersWokenAheadDrawTheNextBatchWhateverCameBetween) {
  BatchScene scene;
  const SoftRect whole{0, 0, BatchScene::kW, BatchScene::kH};
  auto batch = [&] {
    SoftRasterForgetPictures();
    Canvas c(BatchScene::kW, BatchScene::kH);
    SoftRasterCounters() = {};
    RasterizeBatch(c.target(), scene.draws.data(), scene.draws.size(), whole);
    return std::make_pair(c.px, SoftRasterCounters());
  };
  SoftRasterThreads(1);
  const auto [expected, alone] = batch();
  struct Case {
    const char* name;
    std::function<void()> between;
  };
  const Case cases[] = {
      {"woken, then the batch", [] { SoftRasterWakeAhead(); }},
      {"woken twice", [] { SoftRasterWakeAhead(), SoftRasterWakeAhead(); }},
      {"woken, asleep again before the batch",
       [] {
         SoftRasterWakeAhead();
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
       }},
      {"woken, then stopped and started afresh",
       [] {
         SoftRasterWakeAhead();
         SoftRasterThreads(SoftRasterThreadCount());
         SoftRasterWakeAhead();  // no workers yet: nothing to wake
       }},
  };
  for (int threads : {2, 8}) {
    SoftRasterThreads(threads);
    batch();  // the workers started
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
      for (int frame = 0; frame < 3; ++frame) {
        c.between();
        const auto [got, counted] = batch();
        EXPECT_EQ(got, expected) << "frame " << frame;
        EXPECT_EQ(counted.filled, alone.filled) << "frame " << frame;
        EXPECT_EQ(counted.blended, alone.blended) << "frame " << frame;
      }
    }
  }
  SoftRasterThreads(0);
  SoftRasterForgetPictures();
}

TEST(SoftRaster, EachThreadsRowsAreDrawnAndNoOthers) {
  BatchScene scene;
  const SoftRect whole{0, 0, BatchScene::kW, BatchScene::kH};
  auto everyRow = [&] {
    SoftRasterForgetPictures();
    Canvas all(BatchScene::kW, BatchScene::kH);
    RasterizeRows(all.target(), scene.draws.data(), scene.draws.size(), whole, SoftRows{});
    SoftRasterForgetPictures();
    return all.px;
  };
  struct Case {
    int rows, period;
  };
  // A row in turn, odd runs that do not divide the height, runs as the batch takes them;
  // the last also without AVX2, whose rows are walked one edge at a time.
  for (const Case c : {Case{1, 2}, Case{3, 7}, Case{32, 96}, Case{5, 5}, Case{5, 12}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows every " + std::to_string(c.period));
    SoftRasterAllowAvx2(c.period != 12);
    const std::vector<uint32_t> all = everyRow();
    Canvas together(BatchScene::kW, BatchScene::kH);
    for (int offset = 0; offset < c.period; offset += c.rows) {
      const SoftRows own{offset, std::min(c.rows, c.period - offset), c.period};
      // Each drawn afresh: a kept picture's copy may be a level from a fresh sample.
      Canvas alone(BatchScene::kW, BatchScene::kH);
      RasterizeRows(alone.target(), scene.draws.data(), scene.draws.size(), whole, own);
      SoftRasterForgetPictures();
      RasterizeRows(together.target(), scene.draws.data(), scene.draws.size(), whole, own);
      SoftRasterForgetPictures();
      for (int y = 0; y < BatchScene::kH; ++y) {
        const bool drawn = (y - offset + c.period) % c.period < own.rows;
        if (drawn) continue;
        for (int x = 0; x < BatchScene::kW; ++x)
          ASSERT_EQ(alone.at(x, y), kBackground) << "offset " << offset << ": " << x << "," << y;
      }
    }
    EXPECT_EQ(together.px, all);
    SoftRasterAllowAvx2(true);
  }
  // Rows that cannot be a thread's share are every row.
  const std::vector<uint32_t> all = everyRow();
  for (const SoftRows bad : {SoftRows{0, 0, 8}, SoftRows{8, 4, 8}, SoftRows{-1, 4, 8}, SoftRows{0, 9, 8}}) {
    SoftRasterForgetPictures();
    Canvas c(BatchScene::kW, BatchScene::kH);
    RasterizeRows(c.target(), scene.draws.data(), scene.draws.size(), whole, bad);
    EXPECT_EQ(c.px, all);
  }
  SoftRasterForgetPictures();
}

#ifdef __linux__
TEST(SoftRaster, TheThreadsThatShareAFrameAreAsManyAsTheCoresItMayRunOnOrAsAsked) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const int cores = std::min(CPU_COUNT(&all), 16);
  struct Case {
    const char* asked;  // HIKAYA_RASTER_THREADS, or none
    int threads;
  };
  for (const Case c : {Case{nullptr, cores}, Case{"3", 3}, Case{"1", 1}, Case{"99", 16}, Case{"0", cores},
                       Case{"two", cores}, Case{"", cores}}) {
    SCOPED_TRACE(c.asked ? c.asked : "(not set)");
    if (c.asked) setenv("HIKAYA_RASTER_THREADS", c.asked, 1);
    else unsetenv("HIKAYA_RASTER_THREADS");
    SoftRasterThreads(0);
    EXPECT_EQ(SoftRasterThreadCount(), c.threads);
  }
  unsetenv("HIKAYA_RASTER_THREADS");
  // Kept to one core (a container's CPU set, taskset): one thread, not sixteen taking turns.
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  SoftRasterThreads(0);
  EXPECT_EQ(SoftRasterThreadCount(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  SoftRasterThreads(0);
}
#endif

}  // namespace
}  // namespace engine
