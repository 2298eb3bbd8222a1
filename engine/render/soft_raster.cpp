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

#if defined(__SSE2__)
// Four straight-alpha ARGB sources over four destination pixels: the sums of BlendArgb,
// two bytes at a time in 16-bit lanes.
inline __m128i BlendFour(__m128i d, __m128i src) {
  const __m128i zero = _mm_setzero_si128();
  auto half = [&](__m128i d16, __m128i s16) {
    // Each pixel's alpha in all four of its lanes, and 255 − alpha for the destination.
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
    // The source's own alpha lane is weighted by 255 so that A comes out as a + d·(1 − a).
    const __m128i weight = _mm_or_si128(_mm_and_si128(a, _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1)),
                                        _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    const __m128i sa = _mm_mullo_epi16(s16, weight);
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, inv), sa), _mm_set1_epi16(128));
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return t;
  };
  const __m128i lo = half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(src, zero));
  const __m128i hi = half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(src, zero));
  return _mm_packus_epi16(lo, hi);
}
#endif

// A texel's R, G, B, A bytes as one ARGB word.
inline uint32_t TexelArgb(const uint8_t* t) {
  uint32_t abgr;
  std::memcpy(&abgr, t, 4);  // little-endian: R in the low byte
  const uint32_t rb = abgr & 0x00FF00FFu;
  return (abgr & 0xFF00FF00u) | (rb >> 16) | (rb << 16);
}

// The four weights of a filtered sample at fractions fx, fy (0 … 255), summing to 256 so
// that a weighted sum of bytes never leaves 16 bits: the product is rounded once and the
// other three follow from it exactly.
struct BilinearWeights {
  uint32_t w00, w10, w01, w11;
};
inline BilinearWeights WeightsFor(uint32_t fx, uint32_t fy) {
  const uint32_t q = (fx * fy + 128) >> 8;
  return {256 - fx - fy + q, fx - q, fy - q, q};
}

// The texel at `t`, its right neighbour and the two under them (`t + stride`), filtered,
// in ARGB. The same sums as the four-at-a-time loop below, so a span's edge pixels and
// its middle agree to the bit.
inline uint32_t BilinearOf(const uint8_t* t00, const uint8_t* t10, const uint8_t* t01, const uint8_t* t11,
                           uint32_t fx, uint32_t fy) {
  const BilinearWeights w = WeightsFor(fx, fy);
  uint32_t p00, p10, p01, p11;
  std::memcpy(&p00, t00, 4);
  std::memcpy(&p10, t10, 4);
  std::memcpy(&p01, t01, 4);
  std::memcpy(&p11, t11, 4);
  // Two bytes a lane (R and B, then G and A): each weighted sum stays below 255 · 256.
  const uint32_t rb = (((p00 & 0x00FF00FFu) * w.w00 + (p10 & 0x00FF00FFu) * w.w10 + (p01 & 0x00FF00FFu) * w.w01 +
                        (p11 & 0x00FF00FFu) * w.w11) >> 8) & 0x00FF00FFu;
  const uint32_t ga = ((((p00 >> 8) & 0x00FF00FFu) * w.w00 + ((p10 >> 8) & 0x00FF00FFu) * w.w10 +
                        ((p01 >> 8) & 0x00FF00FFu) * w.w01 + ((p11 >> 8) & 0x00FF00FFu) * w.w11) >> 8) & 0x00FF00FFu;
  const uint32_t abgr = rb | ga << 8;  // R in the low byte, as the texels are
  const uint32_t swapped = abgr & 0x00FF00FFu;
  return (abgr & 0xFF00FF00u) | (swapped >> 16) | (swapped << 16);
}
inline uint32_t BilinearSample(const uint8_t* t, size_t stride, uint32_t fx, uint32_t fy) {
  return BilinearOf(t, t + 4, t + stride, t + stride + 4, fx, fy);
}

#if defined(__SSE2__)
// Four filtered samples at once. `offsets` are the byte offsets of each sample's top-left
// texel; `wTop` holds each sample's w00 | w10 << 16, `wBottom` its w01 | w11 << 16. The
// two texels of a row are interleaved channel by channel, so one multiply-add weighs both.
inline __m128i BilinearFour(const uint8_t* texels, size_t stride, const size_t* offsets, __m128i wTop,
                            __m128i wBottom) {
  const __m128i zero = _mm_setzero_si128();
  auto one = [&](size_t offset, __m128i top, __m128i bottom) {
    const uint8_t* t = texels + offset;
    // 32-bit lanes p00, p01, p10, p11, then bytes p00.r, p10.r, p00.g, p10.g, … p01.r, p11.r, …
    const __m128i both = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + stride)));
    const __m128i paired = _mm_unpacklo_epi8(both, _mm_srli_si128(both, 8));
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(paired, zero), top),
                                      _mm_madd_epi16(_mm_unpackhi_epi8(paired, zero), bottom));
    return _mm_srli_epi32(sum, 8);  // R, G, B, A in 32-bit lanes
  };
  const __m128i s0 = one(offsets[0], _mm_shuffle_epi32(wTop, 0x00), _mm_shuffle_epi32(wBottom, 0x00));
  const __m128i s1 = one(offsets[1], _mm_shuffle_epi32(wTop, 0x55), _mm_shuffle_epi32(wBottom, 0x55));
  const __m128i s2 = one(offsets[2], _mm_shuffle_epi32(wTop, 0xAA), _mm_shuffle_epi32(wBottom, 0xAA));
  const __m128i s3 = one(offsets[3], _mm_shuffle_epi32(wTop, 0xFF), _mm_shuffle_epi32(wBottom, 0xFF));
  const __m128i abgr = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
  const __m128i rb = _mm_and_si128(abgr, _mm_set1_epi32(0x00FF00FF));
  return _mm_or_si128(_mm_andnot_si128(_mm_set1_epi32(0x00FF00FF), abgr),
                      _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)));
}

// The weights of four samples whose 16.16 coordinates are the lanes of `u`, `v`.
inline void WeightsFour(__m128i u, __m128i v, __m128i& wTop, __m128i& wBottom) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m128i fx = _mm_and_si128(_mm_srli_epi32(u, 8), byte), fy = _mm_and_si128(_mm_srli_epi32(v, 8), byte);
  // fx·fy in each 32-bit lane: the high halves are zero, so a multiply-add is a multiply.
  const __m128i q = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(fx, fy), _mm_set1_epi32(128)), 8);
  const __m128i w11 = q, w10 = _mm_sub_epi32(fx, q), w01 = _mm_sub_epi32(fy, q);
  const __m128i w00 = _mm_add_epi32(_mm_sub_epi32(_mm_set1_epi32(256), _mm_add_epi32(fx, fy)), q);
  wTop = _mm_or_si128(w00, _mm_slli_epi32(w10, 16));
  wBottom = _mm_or_si128(w01, _mm_slli_epi32(w11, 16));
}
#endif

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
      const uint32_t wx = uint32_t(std::clamp(int((su - fu) * 256.0f), 0, 255));
      const uint32_t wy = uint32_t(std::clamp(int((sv - fv) * 256.0f), 0, 255));
      texel = BilinearOf(Texel(xa, ya), Texel(xb, ya), Texel(xa, yb), Texel(xb, yb), wx, wy);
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
  int x = from;
#if defined(__SSE2__)
  const __m128i source = _mm_set1_epi32(int(uint32_t(s.a) << 24 | uint32_t(s.r) << 16 | uint32_t(s.g) << 8 | s.b));
  for (; x + 3 <= to; x += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(row + x);
    _mm_storeu_si128(at, BlendFour(_mm_loadu_si128(at), source));
  }
#endif
  for (; x <= to; ++x) row[x] = BlendPremultiplied(row[x], srcRB, srcAG, inv);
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
      int i = 0;
#if defined(__SSE2__)
      __m128i u4 = _mm_add_epi32(_mm_set1_epi32(u), _mm_set_epi32(3 * su, 2 * su, su, 0));
      __m128i v4 = _mm_add_epi32(_mm_set1_epi32(v), _mm_set_epi32(3 * sv, 2 * sv, sv, 0));
      const __m128i su4 = _mm_set1_epi32(4 * su), sv4 = _mm_set1_epi32(4 * sv);
      for (; i + 3 <= n; i += 4) {
        size_t offsets[4];
        for (int k = 0; k < 4; ++k, u += su, v += sv) offsets[k] = size_t(v >> 16) * stride + size_t(u >> 16) * 4;
        __m128i wTop, wBottom;
        WeightsFour(u4, v4, wTop, wBottom);
        const __m128i four = BilinearFour(texels, stride, offsets, wTop, wBottom);
        __m128i* at = reinterpret_cast<__m128i*>(out + i);
        // Nothing beneath an opaque page shows: the target is not read.
        _mm_storeu_si128(at, s.opaque ? four : BlendFour(_mm_loadu_si128(at), four));
        u4 = _mm_add_epi32(u4, su4);
        v4 = _mm_add_epi32(v4, sv4);
      }
#endif
      for (; i <= n; ++i, u += su, v += sv) {
        const uint8_t* t = texels + size_t(v >> 16) * stride + size_t(u >> 16) * 4;
        const uint32_t c = BilinearSample(t, stride, uint32_t(u >> 8) & 0xFF, uint32_t(v >> 8) & 0xFF);
        out[i] = s.opaque ? c : BlendArgb(out[i], c);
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

// One pixel drawn at `coverage` (0 … 1] of its area: the colour's alpha scaled by it.
void CoveredPixel(uint32_t* row, int x, float fy, const Shader& s, float coverage) {
  ++SoftRasterCounters().blended;
  if (s.textured) SoftRasterCounters().texelsRead += s.bilinear ? 4u : 1u;
  uint32_t c = s.At(float(x), fy);
  const uint32_t a = uint32_t(float(c >> 24) * coverage + 0.5f);
  c = (c & 0x00FFFFFFu) | std::min(a, 255u) << 24;
  row[x] = BlendArgb(row[x], c);
}

// Pixels an antialiased edge crosses: covered by the share of the pixel inside every such
// edge.
void PartialSpan(uint32_t* row, int from, int to, int minX, float fy, const Shader& s, const Edge* const* aaEdges,
                 int aaCount) {
  for (int x = from; x <= to; ++x) {
    float coverage = 1.0f;
    for (int i = 0; i < aaCount; ++i) {
      const Edge& e = *aaEdges[i];
      const float d = float(e.rowStart + int64_t(x - minX) * e.stepX) * e.toPixels;
      coverage *= std::clamp(d + 0.5f, 0.0f, 1.0f);
    }
    if (coverage > 0.0f) CoveredPixel(row, x, fy, s, coverage);
  }
}

// The shader of a triangle, or of a shape whose attributes are all on the plane of the
// triangle given.
void MakeShader(Shader& s, const SoftTexture* texture, const SoftVertex& v0, const SoftVertex& v1,
                const SoftVertex& v2) {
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
}

// Axis-aligned rectangles -------------------------------------------------------------------------
//
// Most of what a page shows is an axis-aligned quad: backgrounds, pages at rest, the
// parts of a page a straight mask leaves. Drawn as two triangles, every row would clip
// two spans against six edges; a rectangle knows its span and its border's coverage once.

inline int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The columns (or rows) between two edges at `lo` < `hi` (sub-pixels) that a shape touches
// and those it covers whole, by the triangles' rules: a plain edge takes the pixels whose
// centre lies inside (strictly inside for the low edge, which no triangle owns), an
// antialiased one takes those it touches and covers whole those half a pixel inside.
struct Extent {
  int64_t lo = 0, hi = 0;
  bool aaLo = false, aaHi = false;
  int64_t touchedFrom = 0, touchedTo = -1, fullFrom = 0, fullTo = -1;

  Extent(int64_t lo_, int64_t hi_, bool aaLo_, bool aaHi_) : lo(lo_), hi(hi_), aaLo(aaLo_), aaHi(aaHi_) {
    // Centre of pixel k: k·kSub + kSub/2.
    const int64_t plainFrom = FloorDiv(lo - kSub / 2, kSub) + 1, plainTo = FloorDiv(hi - kSub / 2, kSub);
    touchedFrom = aaLo ? FloorDiv(lo, kSub) : plainFrom;
    fullFrom = aaLo ? -FloorDiv(-lo, kSub) : plainFrom;
    touchedTo = aaHi ? -FloorDiv(-hi, kSub) - 1 : plainTo;
    fullTo = aaHi ? FloorDiv(hi, kSub) - 1 : plainTo;
  }
  // The share of pixel k between the edges, for a pixel touched.
  float Coverage(int64_t k) const {
    const int64_t centre = k * kSub + kSub / 2;
    float c = 1.0f;
    if (aaLo) c *= std::clamp(float(centre - lo) / float(kSub) + 0.5f, 0.0f, 1.0f);
    if (aaHi) c *= std::clamp(float(hi - centre) / float(kSub) + 0.5f, 0.0f, 1.0f);
    return c;
  }
};

// `aa` bits: left, right, top, bottom edge antialiased.
void DrawRect(const SoftTarget& target, const Shader& s, float left, float top, float right, float bottom,
              unsigned aa) {
  // Far outside the screen an edge's position no longer matters; kept in range, the
  // sub-pixel positions cannot overflow.
  auto fixed = [](float f) { return int64_t(std::llround(double(std::clamp(f, -1e7f, 1e7f)) * kSub)); };
  const Extent xs(fixed(left), fixed(right), aa & 1u, aa & 2u), ys(fixed(top), fixed(bottom), aa & 4u, aa & 8u);
  const int fromX = int(std::max<int64_t>(xs.touchedFrom, 0)), toX = int(std::min<int64_t>(xs.touchedTo, target.width - 1));
  const int fromY = int(std::max<int64_t>(ys.touchedFrom, 0)), toY = int(std::min<int64_t>(ys.touchedTo, target.height - 1));
  if (fromX > toX || fromY > toY) return;
  const int fullFromX = int(std::max<int64_t>(xs.fullFrom, fromX)), fullToX = int(std::min<int64_t>(xs.fullTo, toX));
  for (int y = fromY; y <= toY; ++y) {
    uint32_t* row = target.pixels + size_t(y) * size_t(target.pitch);
    const float fy = float(y);
    const bool fullRow = y >= ys.fullFrom && y <= ys.fullTo;
    if (fullRow && fullFromX <= fullToX) {
      for (int x = fromX; x < fullFromX; ++x) CoveredPixel(row, x, fy, s, xs.Coverage(x));
      FullSpan(row, fullFromX, fullToX, fy, s);
      for (int x = fullToX + 1; x <= toX; ++x) CoveredPixel(row, x, fy, s, xs.Coverage(x));
    } else {
      const float rowCoverage = ys.Coverage(y);
      for (int x = fromX; x <= toX; ++x) {
        const float coverage = xs.Coverage(x) * rowCoverage;
        if (coverage > 0.0f) CoveredPixel(row, x, fy, s, coverage);
      }
    }
  }
}

// Whether the quad a, b, c, d (in order round it) is an axis-aligned rectangle with one
// colour whose texture coordinates are affine over it, so the plane of a, b, c holds for
// d too. Its bounds come out in `box` (left, top, right, bottom) with, in `sides`, the
// quad's edge (0: a–b … 3: d–a) that lies on each.
bool IsPlainRect(const SoftVertex* q, const SoftTexture* texture, float (&box)[4], int (&sides)[4]) {
  for (int i = 0; i < 4; ++i) {
    const SoftVertex &p = q[i], &n = q[(i + 1) % 4];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if ((p.x == n.x) == (p.y == n.y)) return false;  // each side runs along exactly one axis
    if (p.r != n.r || p.g != n.g || p.b != n.b || p.a != n.a) return false;
  }
  if (q[0].x == q[2].x || q[0].y == q[2].y) return false;  // a and c opposite corners
  if (texture && texture->rgba) {
    const float du = (q[0].u + q[2].u - q[1].u - q[3].u) * float(texture->width);
    const float dv = (q[0].v + q[2].v - q[1].v - q[3].v) * float(texture->height);
    if (std::abs(du) > 1.0f / 256 || std::abs(dv) > 1.0f / 256) return false;
  }
  box[0] = std::min(q[0].x, q[2].x), box[2] = std::max(q[0].x, q[2].x);
  box[1] = std::min(q[0].y, q[2].y), box[3] = std::max(q[0].y, q[2].y);
  for (int i = 0; i < 4; ++i) {
    const SoftVertex &p = q[i], &n = q[(i + 1) % 4];
    if (p.x == n.x) sides[p.x == box[0] ? 0 : 1] = i;
    else sides[p.y == box[1] ? 2 : 3] = i;
  }
  return true;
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
  MakeShader(s, texture, v0, v1, v2);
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
    // A quad as a fan of two triangles (a, b, c), (a, c, d).
    if (i + 5 < indexCount && indices[i + 3] == i0 && indices[i + 4] == i2) {
      const int i3 = indices[i + 5];
      const SoftVertex q[4] = {vertices[i0], vertices[i1], vertices[i2], vertices[i3]};
      float box[4];
      int sides[4];
      if (IsPlainRect(q, texture, box, sides)) {
        // The quad's sides in the triangles that hold them, antialiased on the same terms.
        const bool sideAA[4] = {!SharedWithNeighbour(indices, indexCount, i, i0, i1),
                                !SharedWithNeighbour(indices, indexCount, i, i1, i2),
                                !SharedWithNeighbour(indices, indexCount, i + 3, i2, i3),
                                !SharedWithNeighbour(indices, indexCount, i + 3, i3, i0)};
        unsigned aa = 0;
        for (int k = 0; k < 4; ++k)
          if (sideAA[sides[k]]) aa |= 1u << k;
        Shader s;
        MakeShader(s, texture, q[0], q[1], q[2]);
        if (!(s.flat && s.a == 0)) DrawRect(target, s, box[0], box[1], box[2], box[3], aa);
        i += 3;
        continue;
      }
    }
    unsigned aa = 0;
    if (!SharedWithNeighbour(indices, indexCount, i, i0, i1)) aa |= 1u;
    if (!SharedWithNeighbour(indices, indexCount, i, i1, i2)) aa |= 2u;
    if (!SharedWithNeighbour(indices, indexCount, i, i2, i0)) aa |= 4u;
    DrawTriangle(target, texture, vertices[i0], vertices[i1], vertices[i2], aa);
  }
}

}  // namespace engine
