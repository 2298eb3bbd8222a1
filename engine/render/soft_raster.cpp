#include "engine/render/soft_raster.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kSubBits = 8;
constexpr int64_t kSub = 1 << kSubBits;

// x·y/255 rounded, for bytes.
inline uint32_t Mul255(uint32_t x, uint32_t y) {
  uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

inline void Blend(uint32_t* dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if (a == 0) return;
  if (a == 255) {
    *dst = 0xFF000000u | (r << 16) | (g << 8) | b;
    return;
  }
  const uint32_t d = *dst;
  const uint32_t inv = 255 - a;
  const uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF, da = d >> 24;
  const uint32_t orr = Mul255(r, a) + Mul255(dr, inv);
  const uint32_t og = Mul255(g, a) + Mul255(dg, inv);
  const uint32_t ob = Mul255(b, a) + Mul255(db, inv);
  const uint32_t oa = a + Mul255(da, inv);
  *dst = (std::min(oa, 255u) << 24) | (std::min(orr, 255u) << 16) | (std::min(og, 255u) << 8) | std::min(ob, 255u);
}

struct Plane {
  float dx = 0, dy = 0, at0 = 0;  // value at the pixel centre (0, 0)
  float At(float x, float y) const { return at0 + dx * x + dy * y; }
};

// The plane through three values at the triangle's corners.
Plane MakePlane(const SoftVertex& p0, const SoftVertex& p1, const SoftVertex& p2, float a0, float a1, float a2,
                float inverseArea) {
  const float d1x = p1.x - p0.x, d1y = p1.y - p0.y, d2x = p2.x - p0.x, d2y = p2.y - p0.y;
  Plane p;
  p.dx = ((a1 - a0) * d2y - (a2 - a0) * d1y) * inverseArea;
  p.dy = ((a2 - a0) * d1x - (a1 - a0) * d2x) * inverseArea;
  // Pixel centres sit at +0.5.
  p.at0 = a0 + p.dx * (0.5f - p0.x) + p.dy * (0.5f - p0.y);
  return p;
}

struct Edge {
  int64_t stepX, stepY;  // change of the edge function per pixel
  int64_t rowStart;      // value at the first pixel centre of the current row
};

void DrawTriangle(const SoftTarget& target, const SoftTexture* texture, SoftVertex v0, SoftVertex v1,
                  SoftVertex v2) {
  auto fx = [](float f) { return int64_t(std::llround(double(f) * kSub)); };
  int64_t x0 = fx(v0.x), y0 = fx(v0.y), x1 = fx(v1.x), y1 = fx(v1.y), x2 = fx(v2.x), y2 = fx(v2.y);
  int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  if (area == 0) return;
  if (area < 0) {  // one winding for all: inside is where every edge function is >= 0
    std::swap(v1, v2);
    std::swap(x1, x2);
    std::swap(y1, y2);
    area = -area;
  }
  const int minX = std::max(0, int(std::floor(std::min({v0.x, v1.x, v2.x}))));
  const int maxX = std::min(target.width - 1, int(std::ceil(std::max({v0.x, v1.x, v2.x}))));
  const int minY = std::max(0, int(std::floor(std::min({v0.y, v1.y, v2.y}))));
  const int maxY = std::min(target.height - 1, int(std::ceil(std::max({v0.y, v1.y, v2.y}))));
  if (minX > maxX || minY > maxY) return;

  // Edge a→b: E(p) = (bx−ax)(py−ay) − (by−ay)(px−ax). A shared edge runs one way in one
  // triangle and the other way in its neighbour; it belongs to the one where it points
  // down (or, when level, to the left), so its pixels are drawn exactly once.
  const int64_t px = int64_t(minX) * kSub + kSub / 2, py = int64_t(minY) * kSub + kSub / 2;
  auto makeEdge = [&](int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    Edge e;
    e.stepX = -(by - ay) * kSub;
    e.stepY = (bx - ax) * kSub;
    e.rowStart = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    const int64_t dy = by - ay, dx = bx - ax;
    const bool owned = dy > 0 || (dy == 0 && dx < 0);
    if (!owned) e.rowStart -= 1;  // strictly inside for edges that are not ours
    return e;
  };
  Edge e01 = makeEdge(x0, y0, x1, y1), e12 = makeEdge(x1, y1, x2, y2), e20 = makeEdge(x2, y2, x0, y0);

  const float inverseArea = 1.0f / ((v1.x - v0.x) * (v2.y - v0.y) - (v2.x - v0.x) * (v1.y - v0.y));
  const bool textured = texture && texture->rgba && texture->width > 0 && texture->height > 0;
  const bool flat = v0.r == v1.r && v1.r == v2.r && v0.g == v1.g && v1.g == v2.g && v0.b == v1.b &&
                    v1.b == v2.b && v0.a == v1.a && v1.a == v2.a;
  Plane pu, pv, pr, pg, pb, pa;
  if (textured) {
    pu = MakePlane(v0, v1, v2, v0.u * float(texture->width), v1.u * float(texture->width),
                   v2.u * float(texture->width), inverseArea);
    pv = MakePlane(v0, v1, v2, v0.v * float(texture->height), v1.v * float(texture->height),
                   v2.v * float(texture->height), inverseArea);
  }
  if (!flat) {
    pr = MakePlane(v0, v1, v2, v0.r, v1.r, v2.r, inverseArea);
    pg = MakePlane(v0, v1, v2, v0.g, v1.g, v2.g, inverseArea);
    pb = MakePlane(v0, v1, v2, v0.b, v1.b, v2.b, inverseArea);
    pa = MakePlane(v0, v1, v2, v0.a, v1.a, v2.a, inverseArea);
  }
  const int tw = textured ? texture->width : 0, th = textured ? texture->height : 0;
  const uint8_t* texels = textured ? texture->rgba : nullptr;

  const bool white = flat && v0.r == 255 && v0.g == 255 && v0.b == 255 && v0.a == 255;
  constexpr float kFix = 65536.0f;
  Edge* edges[3] = {&e12, &e20, &e01};
  for (int y = minY; y <= maxY; ++y) {
    // The span of this row inside all three edges, solved per edge (triangles are convex).
    int from = minX, to = maxX;
    for (Edge* e : edges) {
      const int64_t at = e->rowStart;  // value at x = minX
      if (e->stepX == 0) {
        if (at < 0) from = to + 1;
      } else if (e->stepX > 0) {  // at + k*step >= 0  ⇔  k >= ceil(-at/step)
        if (at < 0) from = std::max<int64_t>(from, minX + (-at + e->stepX - 1) / e->stepX);
      } else {  // k <= floor(at/-step)
        if (at < 0) from = to + 1;
        else to = int(std::min<int64_t>(to, minX + at / -e->stepX));
      }
    }
    uint32_t* row = target.pixels + size_t(y) * size_t(target.pitch);
    if (from <= to) {
      const float fx0 = float(from), fy = float(y);
      if (textured) {
        int64_t u = int64_t(pu.At(fx0, fy) * kFix), v = int64_t(pv.At(fx0, fy) * kFix);
        const int64_t du = int64_t(pu.dx * kFix), dv = int64_t(pv.dx * kFix);
        auto texel = [&](int64_t uu, int64_t vv) {
          const int tx = int(std::clamp<int64_t>(uu >> 16, 0, tw - 1));
          const int ty = int(std::clamp<int64_t>(vv >> 16, 0, th - 1));
          return texels + (size_t(ty) * size_t(tw) + size_t(tx)) * 4;
        };
        if (white) {
          for (int x = from; x <= to; ++x, u += du, v += dv) {
            const uint8_t* t = texel(u, v);
            Blend(row + x, t[0], t[1], t[2], t[3]);
          }
        } else if (flat) {
          for (int x = from; x <= to; ++x, u += du, v += dv) {
            const uint8_t* t = texel(u, v);
            Blend(row + x, Mul255(v0.r, t[0]), Mul255(v0.g, t[1]), Mul255(v0.b, t[2]), Mul255(v0.a, t[3]));
          }
        } else {
          float cr = pr.At(fx0, fy), cg = pg.At(fx0, fy), cb = pb.At(fx0, fy), ca = pa.At(fx0, fy);
          for (int x = from; x <= to; ++x, u += du, v += dv) {
            const uint8_t* t = texel(u, v);
            auto byte = [](float f) { return uint32_t(std::clamp(f, 0.0f, 255.0f) + 0.5f); };
            Blend(row + x, Mul255(byte(cr), t[0]), Mul255(byte(cg), t[1]), Mul255(byte(cb), t[2]),
                  Mul255(byte(ca), t[3]));
            cr += pr.dx, cg += pg.dx, cb += pb.dx, ca += pa.dx;
          }
        }
      } else if (flat) {
        for (int x = from; x <= to; ++x) Blend(row + x, v0.r, v0.g, v0.b, v0.a);
      } else {
        float cr = pr.At(fx0, fy), cg = pg.At(fx0, fy), cb = pb.At(fx0, fy), ca = pa.At(fx0, fy);
        for (int x = from; x <= to; ++x) {
          auto byte = [](float f) { return uint32_t(std::clamp(f, 0.0f, 255.0f) + 0.5f); };
          Blend(row + x, byte(cr), byte(cg), byte(cb), byte(ca));
          cr += pr.dx, cg += pg.dx, cb += pb.dx, ca += pa.dx;
        }
      }
    }
    e12.rowStart += e12.stepY, e20.rowStart += e20.stepY, e01.rowStart += e01.stepY;
  }
}

}  // namespace

void RasterizeTriangles(const SoftTarget& target, const SoftTexture* texture, const SoftVertex* vertices,
                        const int* indices, int indexCount) {
  if (!target.pixels || target.width <= 0 || target.height <= 0) return;
  for (int i = 0; i + 2 < indexCount; i += 3)
    DrawTriangle(target, texture, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
}

}  // namespace engine
