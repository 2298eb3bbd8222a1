#include "engine/render/soft_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

SoftRasterCounts& SoftRasterCounters() {
  static SoftRasterCounts counts;
  return counts;
}

namespace {

constexpr int kSubBits = 8;
constexpr int64_t kSub = 1 << kSubBits;

// x·y/255 rounded, for bytes.
inline uint32_t Mul255(uint32_t x, uint32_t y) {
  uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// Two 8-bit channels packed 16 bits apart (0x00XX00YY), each divided by 255 with rounding
// at once: the sum of two products of bytes never leaves its 16 bits.
inline uint32_t Div255Lanes(uint32_t t) {
  t += 0x00800080u;
  return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Source over destination for a source colour already multiplied by its alpha and laid
// out as the destination's two lane pairs: srcRB = (r·a) << 16 | (b·a), srcAG = (255·a) << 16
// | (g·a). No branch, so a loop of it vectorises.
inline uint32_t BlendPremultiplied(uint32_t d, uint32_t srcRB, uint32_t srcAG, uint32_t inv) {
  const uint32_t rb = Div255Lanes((d & 0x00FF00FFu) * inv + srcRB);
  const uint32_t ag = Div255Lanes(((d >> 8) & 0x00FF00FFu) * inv + srcAG);
  return rb | (ag << 8);
}

// A straight-alpha ARGB colour (one pixel's source) over `d`.
inline uint32_t BlendArgb(uint32_t d, uint32_t argb) {
  const uint32_t a = argb >> 24;
  const uint32_t inv = 255 - a;
  const uint32_t srcRB = (argb & 0x00FF00FFu) * a;
  const uint32_t srcAG = ((argb >> 8) & 0xFFu) * a | (a * 255u) << 16;
  return BlendPremultiplied(d, srcRB, srcAG, inv);
}

// A texel's R, G, B, A bytes as one ARGB word.
inline uint32_t TexelArgb(const uint8_t* t) {
  uint32_t abgr;
  std::memcpy(&abgr, t, 4);  // little-endian: R in the low byte
  const uint32_t rb = abgr & 0x00FF00FFu;
  return (abgr & 0xFF00FF00u) | (rb >> 16) | (rb << 16);
}

// Two texels side by side and the two under them (`t` and `t + stride`), weighted by
// fx, fy (0 … 256), in ARGB: the inner loop of filtered drawing.
#if defined(__SSE2__)
inline uint32_t BilinearPair(const uint8_t* t, size_t stride, uint32_t fx, uint32_t fy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)), zero);
  const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + stride)), zero);
  // Down first: each 16-bit lane stays within 255 · 256.
  const __m128i column = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - fy))), _mm_mullo_epi16(bottom, _mm_set1_epi16(short(fy)))),
      8);
  const __m128i right = _mm_srli_si128(column, 8);
  const __m128i mixed = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(column, _mm_set1_epi16(short(256 - fx))), _mm_mullo_epi16(right, _mm_set1_epi16(short(fx)))),
      8);
  const uint32_t abgr = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
  const uint32_t rb = abgr & 0x00FF00FFu;
  return (abgr & 0xFF00FF00u) | (rb >> 16) | (rb << 16);
}
#endif

// Four texels weighted by fx, fy (0 … 256), in ARGB.
inline uint32_t Bilinear(const uint8_t* t00, const uint8_t* t10, const uint8_t* t01, const uint8_t* t11, uint32_t fx,
                         uint32_t fy) {
  const uint32_t p00 = TexelArgb(t00), p10 = TexelArgb(t10), p01 = TexelArgb(t01), p11 = TexelArgb(t11);
  const uint32_t gx = 256 - fx, gy = 256 - fy;
  auto lerp = [](uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) {
    const uint32_t rb = (((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb) >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * wa + ((b >> 8) & 0x00FF00FFu) * wb) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
  };
  return lerp(lerp(p00, p10, gx, fx), lerp(p01, p11, gx, fx), gy, fy);
}

// The texel at `t`, its right neighbour and the two under them, filtered.
inline uint32_t BilinearSample(const uint8_t* t, size_t stride, uint32_t fx, uint32_t fy) {
#if defined(__SSE2__)
  return BilinearPair(t, stride, fx, fy);
#else
  return Bilinear(t, t + 4, t + stride, t + stride + 4, fx, fy);
#endif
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
  int64_t stepX = 0, stepY = 0;  // change of the edge function per pixel
  int64_t rowStart = 0;          // value at the first pixel centre of the current row
  double inverseStepX = 0;       // 1 / stepX, so a row's crossing needs no division
  // Antialiased edges (the outline of a shape, not a diagonal shared inside it): the
  // function is taken out by half a pixel for the pixels it touches (`outer`) and in by
  // half a pixel for the ones it covers whole (`inner`); `toPixels` turns it into pixels
  // of distance.
  bool aa = false;
  int64_t halfPixel = 0;
  float toPixels = 0;
};

// The columns of the current row where `value + k·step ≥ 0` holds, intersected into
// [from, to]: one multiplication for the crossing, then an exact check either side.
void ClipSpan(const Edge& e, int64_t bias, int minX, int& from, int& to) {
  const int64_t at = e.rowStart + bias;
  if (e.stepX == 0) {
    if (at < 0) from = to + 1;
    return;
  }
  auto inside = [&](int64_t k) { return at + k * e.stepX >= 0; };
  const double cross = double(-at) * e.inverseStepX;  // columns from minX where the value is 0
  if (e.stepX > 0) {  // inside from the crossing on
    if (at >= 0) return;
    int64_t k = int64_t(std::ceil(cross));
    while (k > 0 && inside(k - 1)) --k;
    while (!inside(k) && minX + k <= to) ++k;
    from = std::max<int64_t>(from, minX + k);
  } else {  // inside up to the crossing
    if (at < 0) {
      from = to + 1;
      return;
    }
    int64_t k = int64_t(std::floor(cross));
    while (minX + k + 1 <= to && inside(k + 1)) ++k;
    while (k >= 0 && !inside(k)) --k;
    to = int(std::min<int64_t>(to, minX + k));
  }
}

// What a triangle draws with, per pixel.
struct Shader {
  bool textured = false, bilinear = false, flat = false, white = false, opaque = false;
  uint8_t r = 255, g = 255, b = 255, a = 255;  // the colour when flat
  Plane pu, pv, pr, pg, pb, pa;                // texel coordinates (in texels) and colour
  const uint8_t* texels = nullptr;
  int tw = 0, th = 0;

  const uint8_t* Texel(int x, int y) const { return texels + (size_t(y) * size_t(tw) + size_t(x)) * 4; }

  // The source colour at a pixel centre, ARGB with straight alpha: the general path, for
  // the pixels of an edge and the rare shading the fast loops leave.
  uint32_t At(float x, float y) const {
    uint32_t colour;
    if (flat) {
      colour = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    } else {
      auto byte = [](float f) { return uint32_t(std::clamp(f, 0.0f, 255.0f) + 0.5f); };
      colour = byte(pa.At(x, y)) << 24 | byte(pr.At(x, y)) << 16 | byte(pg.At(x, y)) << 8 | byte(pb.At(x, y));
    }
    if (!textured) return colour;
    uint32_t texel;
    const float u = pu.At(x, y), v = pv.At(x, y);
    if (bilinear) {
      const float su = u - 0.5f, sv = v - 0.5f;
      const float fu = std::floor(su), fv = std::floor(sv);
      const int x0 = int(std::clamp(fu, -1.0f, float(tw))), y0 = int(std::clamp(fv, -1.0f, float(th)));
      const int xa = std::clamp(x0, 0, tw - 1), xb = std::clamp(x0 + 1, 0, tw - 1);
      const int ya = std::clamp(y0, 0, th - 1), yb = std::clamp(y0 + 1, 0, th - 1);
      const uint32_t wx = uint32_t(std::clamp(int((su - fu) * 256.0f), 0, 256));
      const uint32_t wy = uint32_t(std::clamp(int((sv - fv) * 256.0f), 0, 256));
      texel = Bilinear(Texel(xa, ya), Texel(xb, ya), Texel(xa, yb), Texel(xb, yb), wx, wy);
    } else {
      const int tx = int(std::clamp(std::floor(u), 0.0f, float(tw - 1)));
      const int ty = int(std::clamp(std::floor(v), 0.0f, float(th - 1)));
      texel = TexelArgb(Texel(tx, ty));
    }
    if (white) return texel;
    return Mul255(colour >> 24, texel >> 24) << 24 | Mul255((colour >> 16) & 0xFF, (texel >> 16) & 0xFF) << 16 |
           Mul255((colour >> 8) & 0xFF, (texel >> 8) & 0xFF) << 8 | Mul255(colour & 0xFF, texel & 0xFF);
  }
};

// Whole-coverage spans -----------------------------------------------------------------------------

void FlatSpan(uint32_t* row, int from, int to, const Shader& s) {
  if (s.a == 0) return;
  (s.a == 255 ? SoftRasterCounters().filled : SoftRasterCounters().blended) += uint64_t(to - from + 1);
  if (s.a == 255) {
    const uint32_t colour = 0xFF000000u | uint32_t(s.r) << 16 | uint32_t(s.g) << 8 | s.b;
    uint32_t* p = row + from;
    uint32_t* const end = row + to + 1;
#if defined(__SSE2__)
    // Four pixels a store: the compiler leaves this loop scalar.
    const __m128i four = _mm_set1_epi32(int(colour));
    for (; p + 4 <= end; p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
#endif
    for (; p < end; ++p) *p = colour;
    return;
  }
  const uint32_t a = s.a, inv = 255 - a;
  const uint32_t srcRB = (uint32_t(s.r) << 16 | s.b) * a;
  const uint32_t srcAG = (255u << 16 | s.g) * a;
  for (int x = from; x <= to; ++x) row[x] = BlendPremultiplied(row[x], srcRB, srcAG, inv);
}

// An untinted texture. Texel coordinates step by du, dv per pixel; the span is cut where
// they come near the texture's border, so the middle, nearly all of it, needs no clamping.
void TexturedSpan(uint32_t* row, int from, int to, float fy, const Shader& s) {
  (s.opaque ? SoftRasterCounters().filled : SoftRasterCounters().blended) += uint64_t(to - from + 1);
  SoftRasterCounters().texelsRead += uint64_t(to - from + 1) * (s.bilinear ? 4u : 1u);
  const float half = s.bilinear ? 0.5f : 0.0f;
  const float u0 = s.pu.At(float(from), fy) - half, v0 = s.pv.At(float(from), fy) - half;
  const float du = s.pu.dx, dv = s.pv.dx;
  // The columns k (from `from`) for which the sample and its right/lower neighbour lie
  // inside: 0 ≤ u < tw − 1 for bilinear, 0 ≤ u < tw for nearest; same for v.
  const float uMax = float(s.tw) - (s.bilinear ? 1.0f : 0.0f) - 1e-3f;
  const float vMax = float(s.th) - (s.bilinear ? 1.0f : 0.0f) - 1e-3f;
  float kLo = 0, kHi = float(to - from);
  auto limit = [&](float start, float step, float hi) {
    if (step == 0) {
      if (start < 0 || start > hi) kHi = -1;
      return;
    }
    float a = (0 - start) / step, b = (hi - start) / step;
    if (a > b) std::swap(a, b);
    kLo = std::max(kLo, std::ceil(a) + 1);
    kHi = std::min(kHi, std::floor(b) - 1);
  };
  limit(u0, du, uMax);
  limit(v0, dv, vMax);
  int inFrom = from + int(kLo), inTo = from + int(std::max(kHi, -1.0f));
  if (inTo < inFrom) inFrom = to + 1, inTo = to;

  for (int x = from; x < inFrom && x <= to; ++x) row[x] = BlendArgb(row[x], s.At(float(x), fy));
  if (inFrom <= inTo) {
    // Fixed point (16 fractional bits) interpolated between the coordinates of the first
    // and last pixel, both inside the texture: every pixel between lies inside too, with
    // no clamping and no drift.
    const size_t stride = size_t(s.tw) * 4;
    const int n = inTo - inFrom;
    const float k0 = float(inFrom - from), k1 = float(inTo - from);
    const int32_t uFirst = int32_t((u0 + du * k0) * 65536.0f), uLast = int32_t((u0 + du * k1) * 65536.0f);
    const int32_t vFirst = int32_t((v0 + dv * k0) * 65536.0f), vLast = int32_t((v0 + dv * k1) * 65536.0f);
    const int32_t su = n > 0 ? (uLast - uFirst) / n : 0, sv = n > 0 ? (vLast - vFirst) / n : 0;
    const uint8_t* texels = s.texels;
    uint32_t* out = row + inFrom;
    int32_t u = uFirst, v = vFirst;
    if (s.bilinear) {
      if (s.opaque) {  // nothing beneath an opaque page shows: the target is not read
        for (int i = 0; i <= n; ++i, u += su, v += sv) {
          const uint8_t* t = texels + size_t(v >> 16) * stride + size_t(u >> 16) * 4;
          out[i] = BilinearSample(t, stride, uint32_t(u >> 8) & 0xFF, uint32_t(v >> 8) & 0xFF);
        }
      } else {
        for (int i = 0; i <= n; ++i, u += su, v += sv) {
          const uint8_t* t = texels + size_t(v >> 16) * stride + size_t(u >> 16) * 4;
          out[i] = BlendArgb(out[i], BilinearSample(t, stride, uint32_t(u >> 8) & 0xFF, uint32_t(v >> 8) & 0xFF));
        }
      }
    } else {
      if (s.opaque) {
        for (int i = 0; i <= n; ++i, u += su, v += sv)
          out[i] = TexelArgb(texels + size_t(v >> 16) * stride + size_t(u >> 16) * 4);
      } else {
        for (int i = 0; i <= n; ++i, u += su, v += sv)
          out[i] = BlendArgb(out[i], TexelArgb(texels + size_t(v >> 16) * stride + size_t(u >> 16) * 4));
      }
    }
  }
  for (int x = std::max(inTo + 1, inFrom); x <= to; ++x) row[x] = BlendArgb(row[x], s.At(float(x), fy));
}

void GeneralSpan(uint32_t* row, int from, int to, float fy, const Shader& s) {
  SoftRasterCounters().blended += uint64_t(to - from + 1);
  if (s.textured) SoftRasterCounters().texelsRead += uint64_t(to - from + 1) * (s.bilinear ? 4u : 1u);
  for (int x = from; x <= to; ++x) row[x] = BlendArgb(row[x], s.At(float(x), fy));
}

void FullSpan(uint32_t* row, int from, int to, float fy, const Shader& s) {
  if (from > to) return;
  if (!s.textured && s.flat) FlatSpan(row, from, to, s);
  else if (s.textured && s.white) TexturedSpan(row, from, to, fy, s);
  else GeneralSpan(row, from, to, fy, s);
}

// Pixels an antialiased edge crosses: the colour's alpha scaled by the share of the
// pixel inside every such edge.
void PartialSpan(uint32_t* row, int from, int to, int minX, float fy, const Shader& s, const Edge* const* aaEdges,
                 int aaCount) {
  for (int x = from; x <= to; ++x) {
    float coverage = 1.0f;
    for (int i = 0; i < aaCount; ++i) {
      const Edge& e = *aaEdges[i];
      const float d = float(e.rowStart + int64_t(x - minX) * e.stepX) * e.toPixels;
      coverage *= std::clamp(d + 0.5f, 0.0f, 1.0f);
    }
    if (coverage <= 0.0f) continue;
    ++SoftRasterCounters().blended;
    if (s.textured) SoftRasterCounters().texelsRead += s.bilinear ? 4u : 1u;
    uint32_t c = s.At(float(x), fy);
    const uint32_t a = uint32_t(float(c >> 24) * coverage + 0.5f);
    c = (c & 0x00FFFFFFu) | std::min(a, 255u) << 24;
    row[x] = BlendArgb(row[x], c);
  }
}

// `aaMask` bit i: antialias the edge from corner i to corner i + 1 (of v0, v1, v2).
void DrawTriangle(const SoftTarget& target, const SoftTexture* texture, SoftVertex v0, SoftVertex v1, SoftVertex v2,
                  unsigned aaMask) {
  if (!std::isfinite(v0.x) || !std::isfinite(v0.y) || !std::isfinite(v1.x) || !std::isfinite(v1.y) ||
      !std::isfinite(v2.x) || !std::isfinite(v2.y))
    return;
  auto fx = [](float f) { return int64_t(std::llround(double(f) * kSub)); };
  int64_t x0 = fx(v0.x), y0 = fx(v0.y), x1 = fx(v1.x), y1 = fx(v1.y), x2 = fx(v2.x), y2 = fx(v2.y);
  int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  if (area == 0) return;
  bool aa01 = aaMask & 1u, aa12 = aaMask & 2u, aa20 = aaMask & 4u;
  if (area < 0) {  // one winding for all: inside is where every edge function is >= 0
    std::swap(v1, v2);
    std::swap(x1, x2);
    std::swap(y1, y2);
    // Edges 0→1, 1→2, 2→0 become 0→2, 2→1, 1→0.
    std::swap(aa01, aa20);
    area = -area;
  }
  const bool anyAA = aa01 || aa12 || aa20;
  const float grow = anyAA ? 1.0f : 0.0f;  // an antialiased edge touches half a pixel more
  const int minX = std::max(0, int(std::floor(std::min({v0.x, v1.x, v2.x}) - grow)));
  const int maxX = std::min(target.width - 1, int(std::ceil(std::max({v0.x, v1.x, v2.x}) + grow)));
  const int minY = std::max(0, int(std::floor(std::min({v0.y, v1.y, v2.y}) - grow)));
  const int maxY = std::min(target.height - 1, int(std::ceil(std::max({v0.y, v1.y, v2.y}) + grow)));
  if (minX > maxX || minY > maxY) return;

  // Edge a→b: E(p) = (bx−ax)(py−ay) − (by−ay)(px−ax). A shared edge runs one way in one
  // triangle and the other way in its neighbour; it belongs to the one where it points
  // down (or, when level, to the left), so its pixels are drawn exactly once.
  const int64_t px = int64_t(minX) * kSub + kSub / 2, py = int64_t(minY) * kSub + kSub / 2;
  auto makeEdge = [&](int64_t ax, int64_t ay, int64_t bx, int64_t by, bool aa) {
    Edge e;
    e.stepX = -(by - ay) * kSub;
    e.stepY = (bx - ax) * kSub;
    e.rowStart = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    e.inverseStepX = e.stepX != 0 ? 1.0 / double(e.stepX) : 0.0;
    const int64_t dy = by - ay, dx = bx - ax;
    const double length = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));  // sub-pixels
    e.aa = aa && length > 0;
    if (e.aa) {
      e.halfPixel = int64_t(length * double(kSub) * 0.5);
      e.toPixels = float(1.0 / (length * double(kSub)));
    } else {
      const bool owned = dy > 0 || (dy == 0 && dx < 0);
      if (!owned) e.rowStart -= 1;  // strictly inside for edges that are not ours
    }
    return e;
  };
  Edge e01 = makeEdge(x0, y0, x1, y1, aa01), e12 = makeEdge(x1, y1, x2, y2, aa12),
       e20 = makeEdge(x2, y2, x0, y0, aa20);

  Shader s;
  const float inverseArea = 1.0f / ((v1.x - v0.x) * (v2.y - v0.y) - (v2.x - v0.x) * (v1.y - v0.y));
  s.textured = texture && texture->rgba && texture->width > 0 && texture->height > 0;
  s.flat = v0.r == v1.r && v1.r == v2.r && v0.g == v1.g && v1.g == v2.g && v0.b == v1.b && v1.b == v2.b &&
           v0.a == v1.a && v1.a == v2.a;
  if (s.textured) {
    s.texels = texture->rgba;
    s.tw = texture->width;
    s.th = texture->height;
    // Bilinear needs a neighbour on each axis.
    s.bilinear = texture->bilinear && s.tw > 1 && s.th > 1;
    s.opaque = texture->opaque;
    const float w = float(s.tw), h = float(s.th);
    s.pu = MakePlane(v0, v1, v2, v0.u * w, v1.u * w, v2.u * w, inverseArea);
    s.pv = MakePlane(v0, v1, v2, v0.v * h, v1.v * h, v2.v * h, inverseArea);
  }
  if (s.flat) {
    s.r = v0.r, s.g = v0.g, s.b = v0.b, s.a = v0.a;
  } else {
    s.pr = MakePlane(v0, v1, v2, v0.r, v1.r, v2.r, inverseArea);
    s.pg = MakePlane(v0, v1, v2, v0.g, v1.g, v2.g, inverseArea);
    s.pb = MakePlane(v0, v1, v2, v0.b, v1.b, v2.b, inverseArea);
    s.pa = MakePlane(v0, v1, v2, v0.a, v1.a, v2.a, inverseArea);
  }
  s.white = s.flat && s.r == 255 && s.g == 255 && s.b == 255 && s.a == 255;
  if (s.flat && s.a == 0) return;

  Edge* edges[3] = {&e12, &e20, &e01};
  const Edge* aaEdges[3];
  int aaCount = 0;
  for (Edge* e : edges)
    if (e->aa) aaEdges[aaCount++] = e;

  for (int y = minY; y <= maxY; ++y) {
    // The pixels touched (antialiased edges taken out by half a pixel) and, inside them,
    // those covered whole (taken in by half a pixel).
    int from = minX, to = maxX;
    for (Edge* e : edges) ClipSpan(*e, e->aa ? e->halfPixel - 1 : 0, minX, from, to);
    uint32_t* row = target.pixels + size_t(y) * size_t(target.pitch);
    const float fy = float(y);
    if (from <= to) {
      int inFrom = from, inTo = to;
      if (aaCount) {
        for (int i = 0; i < aaCount; ++i) ClipSpan(*aaEdges[i], -aaEdges[i]->halfPixel, minX, inFrom, inTo);
      }
      if (inFrom > inTo) {
        PartialSpan(row, from, to, minX, fy, s, aaEdges, aaCount);
      } else {
        if (from < inFrom) PartialSpan(row, from, inFrom - 1, minX, fy, s, aaEdges, aaCount);
        FullSpan(row, inFrom, inTo, fy, s);
        if (inTo < to) PartialSpan(row, inTo + 1, to, minX, fy, s, aaEdges, aaCount);
      }
    }
    e12.rowStart += e12.stepY, e20.rowStart += e20.stepY, e01.rowStart += e01.stepY;
  }
}

bool SameEdge(int a0, int a1, int b0, int b1) { return (a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0); }

// Whether the edge a–b of triangle `t` is shared with the triangle before or after it:
// the diagonal of a quad, or an inner edge of a fan cut from a clipped quad.
bool SharedWithNeighbour(const int* indices, int indexCount, int t, int a, int b) {
  for (int n : {t - 3, t + 3}) {
    if (n < 0 || n + 2 >= indexCount) continue;
    const int i0 = indices[n], i1 = indices[n + 1], i2 = indices[n + 2];
    if (SameEdge(a, b, i0, i1) || SameEdge(a, b, i1, i2) || SameEdge(a, b, i2, i0)) return true;
  }
  return false;
}

}  // namespace

void RasterizeTriangles(const SoftTarget& target, const SoftTexture* texture, const SoftVertex* vertices,
                        const int* indices, int indexCount) {
  if (!target.pixels || target.width <= 0 || target.height <= 0) return;
  for (int i = 0; i + 2 < indexCount; i += 3) {
    const int i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
    unsigned aa = 0;
    if (!SharedWithNeighbour(indices, indexCount, i, i0, i1)) aa |= 1u;
    if (!SharedWithNeighbour(indices, indexCount, i, i1, i2)) aa |= 2u;
    if (!SharedWithNeighbour(indices, indexCount, i, i2, i0)) aa |= 4u;
    DrawTriangle(target, texture, vertices[i0], vertices[i1], vertices[i2], aa);
  }
}

}  // namespace engine
