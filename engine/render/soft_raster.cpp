// The headless rasteriser (see soft_raster.h).
//
//   Pixel arithmetic          blends of ARGB words, one and four at a time
//   Filtered samples          bilinear weights and samples: plain, SSE2, AVX2
//   Planes, edges, shaders    what a shape draws with, and where each row starts and ends
//   Whole-coverage spans      fills, blends and textured runs of a row
//   Axis-aligned rectangles
//   Convex polygons           triangles and convex fans, cut to a guard band when far out
//   Drawing a list            fans and rectangles found in the triangles given

#include "engine/render/soft_raster.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__)
// AVX2 is taken where the processor has it, whatever the build's target.
#define HIKAYA_RASTER_AVX2 1
#include <immintrin.h>
#endif

namespace engine {

// The state a draw reads on every span and row is the drawing thread's own (a frame's rows
// are shared out among threads, see soft_rows.cpp). The engine's libraries are linked
// into the program, never opened later, so the initial-exec model holds: one load off the
// thread pointer, as cheap as a global.
#define HIKAYA_RASTER_TLS thread_local __attribute__((tls_model("initial-exec")))

namespace {
// A plain object rather than a function's static: counted on every span, it wants no guard.
HIKAYA_RASTER_TLS SoftRasterCounts counts;
}  // namespace

SoftRasterCounts& SoftRasterCounters() { return counts; }

namespace {

constexpr int kSubBits = 8;
constexpr int64_t kSub = 1 << kSubBits;

// Pixel arithmetic ---------------------------------------------------------------------------------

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
// Sums of products of bytes, + 128, in 16-bit lanes, divided by 255 and rounded as Mul255 and
// Div255Lanes do: no sum leaves its lane.
inline __m128i Div255Rounded(__m128i t) { return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8); }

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
    return Div255Rounded(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, inv), sa), _mm_set1_epi16(128)));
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

// Filtered samples ---------------------------------------------------------------------------------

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

#if defined(HIKAYA_RASTER_AVX2)
// Asked for every span: a plain flag, settled once, rather than a guarded static.
// (At static initialisation, which may come before the compiler's own look at the processor.)
const bool avx2Present = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
bool avx2Used = avx2Present;

inline bool HasAvx2() { return avx2Used; }

// Eight pixels a store from `p` for as long as `end` allows; returns where it stopped.
__attribute__((target("avx2"))) uint32_t* FillEight(uint32_t* p, uint32_t* end, uint32_t colour) {
  const __m256i eight = _mm256_set1_epi32(int(colour));
  for (; p + 8 <= end; p += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), eight);
  return p;
}

// One colour (`source`: its B, G, R channels times its alpha and 255 times its alpha, + 128
// for the rounding, in the 16-bit lanes of four pixels) over eight pixels a step from `p`
// for as long as `end` allows, as BlendPremultiplied does; returns where it stopped.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendColourLanes(__m256i d16, __m256i weight,
                                                                              __m256i add) {
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d16, weight), add);
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}
__attribute__((target("avx2"))) uint32_t* BlendColourEight(uint32_t* p, uint32_t* end, __m128i source, uint32_t inv) {
  const __m256i zero = _mm256_setzero_si256(), weight = _mm256_set1_epi16(short(inv));
  const __m256i add = _mm256_broadcastsi128_si256(source);
  for (; p + 8 <= end; p += 8) {
    __m256i* at = reinterpret_cast<__m256i*>(p);
    const __m256i d = _mm256_loadu_si256(at);
    _mm256_storeu_si256(at, _mm256_packus_epi16(BlendColourLanes(_mm256_unpacklo_epi8(d, zero), weight, add),
                                                BlendColourLanes(_mm256_unpackhi_epi8(d, zero), weight, add)));
  }
  return p;
}

// Two texel rows' channels (16-bit lanes) blended by their weights, rounded to bytes.
__attribute__((target("avx2"), always_inline)) inline __m256i MixRows(__m256i t16, __m256i b16, __m256i weightTop,
                                                                     __m256i weightBottom, __m256i half) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t16, weightTop), _mm256_mullo_epi16(b16, weightBottom)), half),
      8);
}

// Neighbouring texels' channels side by side (16-bit lanes) weighed by the weights of the
// two samples `pick` chooses: one sample's channels in 32-bit lanes per 128-bit lane.
__attribute__((target("avx2"), always_inline)) inline __m256i WeighPairs(__m256i pairs16, __m256i weights,
                                                                        __m256i pick) {
  return _mm256_srli_epi32(_mm256_madd_epi16(pairs16, _mm256_permutevar8x32_epi32(weights, pick)), 8);
}

// Eight filtered pixels written over the target, or blended over it when the texture is
// translucent.
__attribute__((target("avx2"), always_inline)) inline void StoreEight(uint32_t* out, __m256i eight, bool opaque) {
  __m256i* dst = reinterpret_cast<__m256i*>(out);
  if (opaque) {
    _mm256_storeu_si256(dst, eight);
    return;
  }
  const __m256i d = _mm256_loadu_si256(dst);
  const __m128i low = BlendFour(_mm256_castsi256_si128(d), _mm256_castsi256_si128(eight));
  const __m128i high = BlendFour(_mm256_extracti128_si256(d, 1), _mm256_extracti128_si256(eight, 1));
  _mm256_storeu_si256(dst, _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1));
}

// A filtered run along one row of texels (v the same for every pixel, as on a page that
// is not turned): the two texel rows are blended once per texel column into `blended`,
// then each pixel blends two neighbours of that row. Eight pixels a step as many times as
// `count` holds (the number drawn is returned); the texel columns read lie inside the
// texture, from `firstColumn` to `lastColumn` + 1.
__attribute__((target("avx2"))) int BilinearAlongRow(const uint8_t* texels, size_t stride, int32_t u, int32_t v,
                                                     int32_t du, int firstColumn, int lastColumn, int64_t below,
                                                     uint32_t* blended, uint32_t* out, int count, bool opaque) {
  const uint8_t* top = texels + size_t(v >> 16) * stride;
  const uint8_t* bottom = top + stride;
  const uint32_t fy = uint32_t(v >> 8) & 0xFF;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weightTop = _mm256_set1_epi16(short(256 - fy)), weightBottom = _mm256_set1_epi16(short(fy));
  const __m256i half = _mm256_set1_epi16(128);
  int k = firstColumn;
  for (; k + 8 <= lastColumn + 2; k += 8) {  // the columns' two rows, rounded to bytes
    // As in BilinearEight: the texels of the rows below are asked for meanwhile.
    _mm_prefetch(reinterpret_cast<const char*>(top) + (int64_t(k) * 4 + below), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(bottom) + (int64_t(k) * 4 + below), _MM_HINT_T0);
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + size_t(k) * 4));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + size_t(k) * 4));
    const __m256i lo = MixRows(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(b, zero), weightTop, weightBottom, half);
    const __m256i hi = MixRows(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(b, zero), weightTop, weightBottom, half);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(blended + k), _mm256_packus_epi16(lo, hi));
  }
  for (; k <= lastColumn + 1; ++k)
    for (int c = 0; c < 4; ++c)
      reinterpret_cast<uint8_t*>(blended + k)[c] =
          uint8_t((uint32_t(top[size_t(k) * 4 + c]) * (256 - fy) + uint32_t(bottom[size_t(k) * 4 + c]) * fy + 128) >> 8);

  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i u8 = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
  const __m256i du8 = _mm256_slli_epi32(_mm256_set1_epi32(du), 3);
  const __m256i pairUp = _mm256_setr_epi8(2, 6, 1, 5, 0, 4, 3, 7, 10, 14, 9, 13, 8, 12, 11, 15, 2, 6, 1, 5, 0, 4, 3, 7,
                                          10, 14, 9, 13, 8, 12, 11, 15);
  const uint8_t* row = reinterpret_cast<const uint8_t*>(blended);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(u8, 8), _mm256_set1_epi32(0xFF));
    const __m256i weights = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), fx), _mm256_slli_epi32(fx, 16));
    alignas(32) uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_slli_epi32(_mm256_srli_epi32(u8, 16), 2));
    // Samples 0, 1 | 4, 5 in one register and 2, 3 | 6, 7 in the other, so the packs at
    // the end leave the eight in order.
    auto two = [&](int a, int b) {
      return _mm_castpd_si128(
          _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[a]))),
                       reinterpret_cast<const double*>(row + at[b])));
    };
    const __m256i first = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(two(0, 1)), two(4, 5), 1), pairUp);
    const __m256i second = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(two(2, 3)), two(6, 7), 1), pairUp);
    const __m256i p0 = WeighPairs(_mm256_unpacklo_epi8(first, zero), weights, _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4));
    const __m256i p1 = WeighPairs(_mm256_unpackhi_epi8(first, zero), weights, _mm256_setr_epi32(1, 1, 1, 1, 5, 5, 5, 5));
    const __m256i p2 = WeighPairs(_mm256_unpacklo_epi8(second, zero), weights, _mm256_setr_epi32(2, 2, 2, 2, 6, 6, 6, 6));
    const __m256i p3 = WeighPairs(_mm256_unpackhi_epi8(second, zero), weights, _mm256_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7));
    const __m256i eight = _mm256_packus_epi16(_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3));
    StoreEight(out + i, eight, opaque);
    u8 = _mm256_add_epi32(u8, du8);
  }
  return i;
}

// Two filtered samples, one a 128-bit lane: their texel pairs (above in the low half, below
// in the high), the shuffle that puts each pair's channels side by side, and the weights
// of all eight samples with `pick` choosing this step's two.
__attribute__((target("avx2"), always_inline)) inline __m256i BilinearTwo(__m128i low, __m128i high, __m256i pairUp,
                                                                         __m256i wTop, __m256i wBottom, __m256i pick) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i texelPairs = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), pairUp);
  const __m256i top = _mm256_madd_epi16(_mm256_unpacklo_epi8(texelPairs, zero), _mm256_permutevar8x32_epi32(wTop, pick));
  const __m256i bottom =
      _mm256_madd_epi16(_mm256_unpackhi_epi8(texelPairs, zero), _mm256_permutevar8x32_epi32(wBottom, pick));
  return _mm256_srli_epi32(_mm256_add_epi32(top, bottom), 8);
}

// Eight filtered samples a step, for as many whole steps as `count` holds (the number
// drawn is returned): the sums of BilinearSample. The
// coordinates are 16.16 and inside the texture, whose bytes are addressed by 32 bits.
//
// `below` is the distance in bytes from a sample's texels to those of the pixel a few rows
// further down, prefetched meanwhile.
__attribute__((target("avx2"))) int BilinearEight(const uint8_t* texels, int32_t stride, int32_t u, int32_t v,
                                                  int32_t du, int32_t dv, int64_t below, uint32_t* out, int count,
                                                  bool opaque) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i u8 = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
  __m256i v8 = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
  const __m256i du8 = _mm256_slli_epi32(_mm256_set1_epi32(du), 3), dv8 = _mm256_slli_epi32(_mm256_set1_epi32(dv), 3);
  const __m256i rowBytes = _mm256_set1_epi32(stride), byte = _mm256_set1_epi32(0xFF);
  // A 128-bit lane holds one sample's texel pair above and pair below (R, G, B, A bytes);
  // this puts each pair's channels side by side in B, G, R, A order.
  const __m256i pairUp = _mm256_setr_epi8(2, 6, 1, 5, 0, 4, 3, 7, 10, 14, 9, 13, 8, 12, 11, 15, 2, 6, 1, 5, 0, 4, 3, 7,
                                          10, 14, 9, 13, 8, 12, 11, 15);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(u8, 8), byte);
    const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(v8, 8), byte);
    const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(fx, fy), _mm256_set1_epi32(128)), 8);
    const __m256i w00 = _mm256_add_epi32(_mm256_sub_epi32(_mm256_set1_epi32(256), _mm256_add_epi32(fx, fy)), q);
    const __m256i wTop = _mm256_or_si256(w00, _mm256_slli_epi32(_mm256_sub_epi32(fx, q), 16));
    const __m256i wBottom = _mm256_or_si256(_mm256_sub_epi32(fy, q), _mm256_slli_epi32(q, 16));
    const __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v8, 16), rowBytes),
                                             _mm256_slli_epi32(_mm256_srli_epi32(u8, 16), 2));
    alignas(32) uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
    // A page is read once a frame, from memory rather than cache: the texels the rows
    // below will read are asked for now, a line of each of the two texel rows for the
    // first and the fifth sample of the step (a turned page's eight cross texel rows).
    // (A prefetch past the texture does no harm.)
    for (int k : {0, 4}) {
      _mm_prefetch(reinterpret_cast<const char*>(texels) + (int64_t(at[k]) + below), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(texels) + (int64_t(at[k]) + below + stride), _MM_HINT_T0);
    }
    // A sample's pair above in the low half of a 128-bit lane, its pair below in the high
    // half. Step k draws sample k in the low lane and sample k + 4 in the high one, so that
    // the packs at the end leave the eight in order. (Loads rather than a gather: gathers
    // are slow on many processors.)
    auto pairs = [&](int k) {
      const uint8_t* t = texels + at[k];
      return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t))),
                                           reinterpret_cast<const double*>(t + stride)));
    };
    const __m256i sum[4] = {
        BilinearTwo(pairs(0), pairs(4), pairUp, wTop, wBottom, _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4)),
        BilinearTwo(pairs(1), pairs(5), pairUp, wTop, wBottom, _mm256_setr_epi32(1, 1, 1, 1, 5, 5, 5, 5)),
        BilinearTwo(pairs(2), pairs(6), pairUp, wTop, wBottom, _mm256_setr_epi32(2, 2, 2, 2, 6, 6, 6, 6)),
        BilinearTwo(pairs(3), pairs(7), pairUp, wTop, wBottom, _mm256_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7))};
    const __m256i eight = _mm256_packus_epi16(_mm256_packs_epi32(sum[0], sum[1]), _mm256_packs_epi32(sum[2], sum[3]));
    StoreEight(out + i, eight, opaque);
    u8 = _mm256_add_epi32(u8, du8);
    v8 = _mm256_add_epi32(v8, dv8);
  }
  return i;
}
#endif

// Planes, edges, shaders ---------------------------------------------------------------------------

// The floor of `f` kept within [lo, hi] (whole numbers in int's range), by conversion:
// std::floor is a call without SSE4.1, and these run per row and per edge pixel.
template <typename Real>
inline int FloorIn(Real f, Real lo, Real hi) {
  f = std::clamp(f, lo, hi);
  const int t = int(f);
  return t - (Real(t) > f);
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

constexpr int kMaxEdges = 16;  // of a polygon, after cutting it to the guard band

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
  float coverageStep = 0;  // the change per column of its distance inside, in pixels
  // Where the function crosses zero on the current row, in columns from the first, biased
  // for the pixels touched [0] and for those covered whole [1]. Only the edges whose
  // crossing bounds the row (or comes within a column of it) are clipped.
  int64_t bias[2] = {0, 0};
  double crossing[2] = {0, 0};

  // Down `rows` rows. The crossings are worked out from the row's exact value rather than
  // stepped, so a walk that starts lower down (a band of the screen, a part redrawn) meets
  // every row with the values of a walk from the top.
  void Down(int64_t rows) {
    rowStart += stepY * rows;
    Cross();
  }
  void Cross() {
    if (stepX == 0) return;
    for (int which = 0; which < 2; ++which) crossing[which] = -double(rowStart + bias[which]) * inverseStepX;
  }
};

// The antialiased edges' coverage along the current row: edge i's distance inside, in
// pixels, + 0.5 at column minX (`at`) and its change per column (`step`); a pixel's share
// covered is the product of them all, each clamped to [0, 1].
struct RowCoverage {
  float at[kMaxEdges], step[kMaxEdges];
  int count = 0;

  float Of(int i, int x, int minX) const { return std::clamp(at[i] + float(x - minX) * step[i], 0.0f, 1.0f); }
  float At(int x, int minX) const {
    float coverage = 1.0f;
    for (int i = 0; i < count; ++i) coverage *= Of(i, x, minX);
    return coverage;
  }
  // Only the edges that cut into [from, to]: one at least half a pixel inside at both ends
  // covers every pixel between (the distances are monotonic along the row) and leaves the
  // product as it is.
  RowCoverage Near(int from, int to, int minX) const {
    RowCoverage near;
    for (int i = 0; i < count; ++i) {
      const float first = at[i] + float(from - minX) * step[i], last = at[i] + float(to - minX) * step[i];
      if (first >= 1.0f && last >= 1.0f) continue;
      near.at[near.count] = at[i], near.step[near.count++] = step[i];
    }
    return near;
  }
};

// The columns of the current row where `value + k·step ≥ 0` holds, intersected into
// [from, to]: from the crossing as estimated, settled by an exact check either side.
void ClipSpan(const Edge& e, int64_t bias, double cross, int minX, int& from, int& to) {
  const int64_t at = e.rowStart + bias;
  if (e.stepX == 0) {
    if (at < 0) from = to + 1;
    return;
  }
  // Columns from minX to the crossing (`cross`, estimated), truncated and kept within the
  // row, so no rounding call and no overflow however far it lies; the exact checks either
  // side then step the function by additions.
  int64_t k = int64_t(std::clamp(cross, 0.0, double(to - minX + 1)));
  int64_t value = at + k * e.stepX;
  if (e.stepX > 0) {  // inside from the crossing on
    if (at >= 0) return;
    while (k > 0 && value - e.stepX >= 0) --k, value -= e.stepX;
    while (minX + k <= to && value < 0) ++k, value += e.stepX;
    from = int(std::max<int64_t>(from, minX + k));
  } else {  // inside up to the crossing
    if (at < 0) {
      from = to + 1;
      return;
    }
    while (minX + k + 1 <= to && value + e.stepX >= 0) ++k, value += e.stepX;
    while (k >= 0 && value < 0) --k, value -= e.stepX;
    to = int(std::min<int64_t>(to, minX + k));
  }
}

// Narrows [from, to] to the columns of the current row inside every edge biased by
// `which`. The crossings say which edges bound the row; those are clipped exactly, and
// any other whose crossing comes within a column of theirs too, so rounding never
// decides a pixel.
void ClipRow(const Edge* edges, int n, int which, int minX, int& from, int& to) {
  double left = -1e300, right = 1e300;
  for (int k = 0; k < n; ++k) {
    const Edge& e = edges[k];
    if (e.stepX > 0) left = std::max(left, e.crossing[which]);
    else if (e.stepX < 0) right = std::min(right, e.crossing[which]);
    else if (e.rowStart + e.bias[which] < 0) {
      from = to + 1;
      return;
    }
  }
  for (int k = 0; k < n && from <= to; ++k) {
    const Edge& e = edges[k];
    if ((e.stepX > 0 && e.crossing[which] > left - 1) || (e.stepX < 0 && e.crossing[which] < right + 1))
      ClipSpan(e, e.bias[which], e.crossing[which], minX, from, to);
  }
}

// The same for a shape whose edges are all antialiased, from the crossings alone, both
// spans a hair wider than the crossings say: rounding can then only add a pixel touched
// whose coverage comes to none, or count as covered whole a pixel a millionth short of it,
// which blends the same.
void RowFromCrossings(const Edge* edges, int n, int minX, int& from, int& to, int& inFrom, int& inTo) {
  constexpr double kMargin = 1e-6;  // columns; the crossings drift far less over a shape
  const double last = double(to - minX);
  double lo[2] = {0, 0}, hi[2] = {last, last};  // columns from minX
  for (int k = 0; k < n; ++k) {
    const Edge& e = edges[k];
    if (e.stepX > 0) {
      lo[0] = std::max(lo[0], e.crossing[0]), lo[1] = std::max(lo[1], e.crossing[1]);
    } else if (e.stepX < 0) {
      hi[0] = std::min(hi[0], e.crossing[0]), hi[1] = std::min(hi[1], e.crossing[1]);
    } else {
      if (e.rowStart + e.bias[0] < 0) {
        from = to + 1;
        return;
      }
      if (e.rowStart + e.bias[1] < 0) lo[1] = last + 1;  // no pixel of the row covered whole
    }
  }
  auto up = [&](double c) { return minX - FloorIn(-c, -(last + 1), 1.0); };
  auto down = [&](double c) { return minX + FloorIn(c, -1.0, last + 1); };
  from = up(lo[0] - kMargin), to = down(hi[0] + kMargin);
  inFrom = up(lo[1] - kMargin), inTo = down(hi[1] + kMargin);
}

// What a triangle draws with, per pixel.
struct Shader {
  bool textured = false, bilinear = false, flat = false, white = false, opaque = false;
  uint8_t r = 255, g = 255, b = 255, a = 255;  // the colour when flat
  Plane pu, pv, pr, pg, pb, pa;                // texel coordinates (in texels) and colour
  const uint8_t* texels = nullptr;
  int tw = 0, th = 0;
  int64_t su = 0, sv = 0;               // texel coordinates' step per pixel along a row, 16.16
  double inverseSu = 0, inverseSv = 0;  // 1 / su, 1 / sv: a row's border crossings need no division
  int64_t prefetchBelow = 0;            // bytes from a pixel's texels to those of the pixel 3 rows down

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
    // Past the border both texels read are the border's, whatever the weight.
    if (bilinear) {
      const float su = std::clamp(u - 0.5f, -1.0f, float(tw)), sv = std::clamp(v - 0.5f, -1.0f, float(th));
      const int x0 = FloorIn(su, -1.0f, float(tw)), y0 = FloorIn(sv, -1.0f, float(th));
      const float fu = float(x0), fv = float(y0);
      const int xa = std::clamp(x0, 0, tw - 1), xb = std::clamp(x0 + 1, 0, tw - 1);
      const int ya = std::clamp(y0, 0, th - 1), yb = std::clamp(y0 + 1, 0, th - 1);
      const uint32_t wx = uint32_t(std::clamp(int((su - fu) * 256.0f), 0, 255));
      const uint32_t wy = uint32_t(std::clamp(int((sv - fv) * 256.0f), 0, 255));
      texel = BilinearOf(Texel(xa, ya), Texel(xb, ya), Texel(xa, yb), Texel(xb, yb), wx, wy);
    } else {
      const int tx = std::clamp(FloorIn(u, -1.0f, float(tw)), 0, tw - 1);
      const int ty = std::clamp(FloorIn(v, -1.0f, float(th)), 0, th - 1);
      texel = TexelArgb(Texel(tx, ty));
    }
    if (white) return texel;
    return Mul255(colour >> 24, texel >> 24) << 24 | Mul255((colour >> 16) & 0xFF, (texel >> 16) & 0xFF) << 16 |
           Mul255((colour >> 8) & 0xFF, (texel >> 8) & 0xFF) << 8 | Mul255(colour & 0xFF, texel & 0xFF);
  }
};

// Whole-coverage spans -----------------------------------------------------------------------------

// `colour` written over [p, end).
void Fill(uint32_t* p, uint32_t* const end, uint32_t colour) {
#if defined(HIKAYA_RASTER_AVX2)
  if (HasAvx2()) p = FillEight(p, end, colour);
#endif
#if defined(__SSE2__)
  // Four pixels a store: the compiler leaves this loop scalar.
  const __m128i four = _mm_set1_epi32(int(colour));
  for (; p + 4 <= end; p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
#endif
  for (; p < end; ++p) *p = colour;
}

void FlatSpan(uint32_t* row, int from, int to, const Shader& s) {
  if (s.a == 0) return;
  (s.a == 255 ? counts.filled : counts.blended) += uint64_t(to - from + 1);
  if (s.a == 255) {
    Fill(row + from, row + to + 1, 0xFF000000u | uint32_t(s.r) << 16 | uint32_t(s.g) << 8 | s.b);
    return;
  }
  const uint32_t a = s.a, inv = 255 - a;
  const uint32_t srcRB = (uint32_t(s.r) << 16 | s.b) * a;
  const uint32_t srcAG = (255u << 16 | s.g) * a;
  uint32_t* p = row + from;
  uint32_t* const end = row + to + 1;
  if (end - p < 8) {  // a thin strip's row: not worth the lanes' setting up
    for (; p < end; ++p) *p = BlendPremultiplied(*p, srcRB, srcAG, inv);
    return;
  }
#if defined(__SSE2__)
  // The colour is the same for every pixel: premultiplied once, each channel is then one
  // multiply-add of the pixel beneath and a division by 255 (BlendPremultiplied, in lanes).
  const __m128i source = _mm_add_epi16(
      _mm_set_epi16(short(255 * a), short(s.r * a), short(s.g * a), short(s.b * a), short(255 * a), short(s.r * a),
                    short(s.g * a), short(s.b * a)),
      _mm_set1_epi16(128));
#if defined(HIKAYA_RASTER_AVX2)
  if (HasAvx2()) p = BlendColourEight(p, end, source, inv);
#endif
  const __m128i zero = _mm_setzero_si128(), weight = _mm_set1_epi16(short(inv));
  auto blend = [&](__m128i d16) { return Div255Rounded(_mm_add_epi16(_mm_mullo_epi16(d16, weight), source)); };
  for (; p + 4 <= end; p += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(p);
    const __m128i d = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_packus_epi16(blend(_mm_unpacklo_epi8(d, zero)), blend(_mm_unpackhi_epi8(d, zero))));
  }
#endif
  for (; p < end; ++p) *p = BlendPremultiplied(*p, srcRB, srcAG, inv);
}

// A sample at 16.16 texel coordinates with the texels beyond the border clamped to it:
// the pixels of a span that reach the border, on the same fixed point as its middle.
uint32_t ClampedSample(const Shader& s, int64_t u, int64_t v) {
  const int64_t x = u >> 16, y = v >> 16;  // floor, also below zero
  auto column = [&](int64_t k) { return int(std::clamp<int64_t>(k, 0, s.tw - 1)); };
  auto line = [&](int64_t k) { return int(std::clamp<int64_t>(k, 0, s.th - 1)); };
  if (!s.bilinear) return TexelArgb(s.Texel(column(x), line(y)));
  const int xa = column(x), xb = column(x + 1), ya = line(y), yb = line(y + 1);
  return BilinearOf(s.Texel(xa, ya), s.Texel(xb, ya), s.Texel(xa, yb), s.Texel(xb, yb), uint32_t(u >> 8) & 0xFF,
                    uint32_t(v >> 8) & 0xFF);
}

// Narrows [first, last] to the i for which lo ≤ a + i·b < hi. The crossing is estimated
// with a multiplication and then checked exactly, so a pixel kept is always inside.
void KeepWithin(int64_t a, int64_t b, double inverseB, int64_t lo, int64_t hi, int& first, int& last) {
  auto inside = [&](int i) {
    const int64_t f = a + int64_t(i) * b;
    return f >= lo && f < hi;
  };
  if (b != 0) {
    double e0 = (double(lo) - double(a)) * inverseB, e1 = (double(hi - 1) - double(a)) * inverseB;
    if (e0 > e1) std::swap(e0, e1);
    const double span = double(last) + 1;
    first = std::max(first, int(std::clamp(e0 - 1, -1.0, span)));
    last = std::min(last, int(std::clamp(e1 + 1, -1.0, span)));
  }
  while (first <= last && !inside(first)) ++first;
  while (last >= first && !inside(last)) --last;
}

// An untinted texture, in 16.16 fixed point stepped per pixel. The columns whose samples
// (and their right and lower neighbours) lie inside the texture are found once per row
// and drawn without any clamping; only the few reaching past the border are clamped.
//
// `dst` is the pixel of column `from`. With `store`, the samples are written as they are
// (into a buffer, for a tint), otherwise over the target: opaque ones written, others blended.
void TexturedSpan(uint32_t* dst, int from, int to, float fy, const Shader& s, bool store) {
  const int n = to - from;
  const bool opaque = store || s.opaque;
  const double half = s.bilinear ? 0.5 : 0.0;
  auto fixed = [](double f) { return int64_t(std::llround(std::clamp(f, -1e12, 1e12) * 65536.0)); };
  const int64_t su = s.su, sv = s.sv;
  // Stepped from the row's first column, so a pixel samples the same texels wherever the
  // span it lies in begins (a span cut by a hidden rectangle or the part redrawn).
  const int64_t u0 = fixed(double(s.pu.At(0, fy)) - half) + int64_t(from) * su;
  const int64_t v0 = fixed(double(s.pv.At(0, fy)) - half) + int64_t(from) * sv;
  const int64_t reach = s.bilinear ? 1 : 0;  // a filtered sample also reads the next texel
  int inFrom = 0, inTo = n;
  if (s.tw < 32768 && s.th < 32768) {  // 16.16 coordinates of the texture fit 32 bits
    KeepWithin(u0, su, s.inverseSu, 0, (int64_t(s.tw) - reach) << 16, inFrom, inTo);
    KeepWithin(v0, sv, s.inverseSv, 0, (int64_t(s.th) - reach) << 16, inFrom, inTo);
  } else {
    inFrom = n + 1;
  }
  if (inTo < inFrom) inFrom = n + 1, inTo = n;
  auto clamped = [&](int i) {
    const uint32_t c = ClampedSample(s, u0 + int64_t(i) * su, v0 + int64_t(i) * sv);
    dst[i] = opaque ? c : BlendArgb(dst[i], c);
  };
  for (int i = 0; i < inFrom; ++i) clamped(i);
  for (int i = inTo + 1; i <= n; ++i) clamped(i);
  if (inFrom > inTo) return;

  const size_t stride = size_t(s.tw) * 4;
  const uint8_t* texels = s.texels;
  uint32_t* out = dst + inFrom;
  const int count = inTo - inFrom + 1;
  // Inside the texture every coordinate fits 32 bits.
  int32_t u = int32_t(u0 + int64_t(inFrom) * su), v = int32_t(v0 + int64_t(inFrom) * sv);
  const int32_t du = int32_t(su), dv = int32_t(sv);
  auto at = [&](int i, int32_t& fu, int32_t& fv) {
    fu = u + i * du, fv = v + i * dv;
    return texels + size_t(fv >> 16) * stride + size_t(fu >> 16) * 4;
  };
  int i = 0;
  if (s.bilinear) {
#if defined(HIKAYA_RASTER_AVX2)
    if (HasAvx2() && dv == 0 && count >= 16) {
      // Every pixel reads the same two texel rows.
      thread_local std::vector<uint32_t> blended;
      if (blended.size() < size_t(s.tw)) blended.resize(size_t(s.tw));
      const int32_t uLast = u + (count - 1) * du;
      const int firstColumn = std::min(u, uLast) >> 16, lastColumn = std::max(u, uLast) >> 16;
      i = BilinearAlongRow(texels, stride, u, v, du, firstColumn, lastColumn, s.prefetchBelow, blended.data(), out,
                           count, opaque);
    } else if (HasAvx2() && size_t(s.th) * stride < (size_t(1) << 31)) {
      i = BilinearEight(texels, int32_t(stride), u, v, du, dv, s.prefetchBelow, out, count, opaque);
    }
#endif
#if defined(__SSE2__)
    // Lanes past the span may wrap around; they are never drawn.
    const __m128i du1 = _mm_set1_epi32(du), dv1 = _mm_set1_epi32(dv);
    const __m128i du2 = _mm_slli_epi32(du1, 1), dv2 = _mm_slli_epi32(dv1, 1);
    __m128i u4 = _mm_add_epi32(_mm_set1_epi32(u + i * du),
                               _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_setzero_si128(), du1),
                                                  _mm_unpacklo_epi32(du2, _mm_add_epi32(du2, du1))));
    __m128i v4 = _mm_add_epi32(_mm_set1_epi32(v + i * dv),
                               _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_setzero_si128(), dv1),
                                                  _mm_unpacklo_epi32(dv2, _mm_add_epi32(dv2, dv1))));
    const __m128i du4 = _mm_slli_epi32(du1, 2), dv4 = _mm_slli_epi32(dv1, 2);
    for (; i + 4 <= count; i += 4) {
      size_t offsets[4];
      for (int k = 0; k < 4; ++k) {
        int32_t fu, fv;
        offsets[k] = size_t(at(i + k, fu, fv) - texels);
      }
      __m128i wTop, wBottom;
      WeightsFour(u4, v4, wTop, wBottom);
      const __m128i four = BilinearFour(texels, stride, offsets, wTop, wBottom);
      __m128i* dst = reinterpret_cast<__m128i*>(out + i);
      // Nothing beneath an opaque page shows: the target is not read.
      _mm_storeu_si128(dst, opaque ? four : BlendFour(_mm_loadu_si128(dst), four));
      u4 = _mm_add_epi32(u4, du4);
      v4 = _mm_add_epi32(v4, dv4);
    }
#endif
    for (; i < count; ++i) {
      int32_t fu, fv;
      const uint8_t* t = at(i, fu, fv);
      const uint32_t c = BilinearSample(t, stride, uint32_t(fu >> 8) & 0xFF, uint32_t(fv >> 8) & 0xFF);
      out[i] = opaque ? c : BlendArgb(out[i], c);
    }
  } else {
    for (; i < count; ++i) {
      int32_t fu, fv;
      const uint32_t c = TexelArgb(at(i, fu, fv));
      out[i] = opaque ? c : BlendArgb(out[i], c);
    }
  }
}

void GeneralSpan(uint32_t* row, int from, int to, float fy, const Shader& s) {
  counts.blended += uint64_t(to - from + 1);
  if (s.textured) counts.texelsRead += uint64_t(to - from + 1) * (s.bilinear ? 4u : 1u);
  for (int x = from; x <= to; ++x) row[x] = BlendArgb(row[x], s.At(float(x), fy));
}

// A texture under one colour (text, shadows, a picture faded in): sampled as an untinted
// span into a buffer, then each sample multiplied by the colour and blended, four a step.
// With `coverage`, each pixel is blended at its share coverage[i] of the pixel covered: a
// row's edge pixels, which a glyph's quad is mostly made of, are sampled with the rest of
// the row and cost no more than those between (one at a time, each is a filtered sample on
// its own).
void TintedSpan(uint32_t* row, int from, int to, float fy, const Shader& s, const float* coverage = nullptr) {
  const int n = to - from + 1;
  counts.blended += uint64_t(n);
  counts.texelsRead += uint64_t(n) * (s.bilinear ? 4u : 1u);
  thread_local std::vector<uint32_t> samples;
  if (samples.size() < size_t(n)) samples.resize(size_t(n));
  TexturedSpan(samples.data(), from, to, fy, s, true);
  uint32_t* out = row + from;
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i tint = _mm_set_epi16(short(s.a), short(s.r), short(s.g), short(s.b), short(s.a), short(s.r),
                                     short(s.g), short(s.b));
  const __m128i half = _mm_set1_epi16(128), rgb = _mm_set1_epi32(0x00FFFFFF), most = _mm_set1_epi32(255);
  auto times = [&](__m128i t16) { return Div255Rounded(_mm_add_epi16(_mm_mullo_epi16(t16, tint), half)); };
  for (; i + 4 <= n; i += 4) {
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples.data() + i));
    if (!s.white) c = _mm_packus_epi16(times(_mm_unpacklo_epi8(c, zero)), times(_mm_unpackhi_epi8(c, zero)));
    if (coverage) {
      // Alpha × coverage + 0.5, truncated, as CoveredPixel rounds it, at most 255.
      const __m128 alpha = _mm_cvtepi32_ps(_mm_srli_epi32(c, 24));
      __m128i a = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(alpha, _mm_loadu_ps(coverage + i)), _mm_set1_ps(0.5f)));
      const __m128i over = _mm_cmpgt_epi32(a, most);
      a = _mm_or_si128(_mm_and_si128(over, most), _mm_andnot_si128(over, a));
      c = _mm_or_si128(_mm_and_si128(c, rgb), _mm_slli_epi32(a, 24));
    }
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(at, BlendFour(_mm_loadu_si128(at), c));
  }
#endif
  for (; i < n; ++i) {
    uint32_t t = samples[size_t(i)];
    if (!s.white)
      t = Mul255(s.a, t >> 24) << 24 | Mul255(s.r, (t >> 16) & 0xFF) << 16 | Mul255(s.g, (t >> 8) & 0xFF) << 8 |
          Mul255(s.b, t & 0xFF);
    if (coverage) t = (t & 0x00FFFFFFu) | std::min(uint32_t(float(t >> 24) * coverage[i] + 0.5f), 255u) << 24;
    out[i] = BlendArgb(out[i], t);
  }
}

HIKAYA_RASTER_TLS SoftHidden hidden;
// The part of the target drawn into (the whole of it unless a caller narrows it).
HIKAYA_RASTER_TLS SoftRect clip{0, 0, 1 << 30, 1 << 30};
// The rows this thread draws (all of them unless it shares a batch with others): what it
// keeps of a large picture are these rows of it.
HIKAYA_RASTER_TLS SoftRows own;

// Row arithmetic of `own`, rows being whole numbers from 0 on. The first row ≥ y drawn.
inline int OwnFrom(int y) {
  if (own.period == 0) return y;
  const int into = (y - own.offset) % own.period;  // below `offset`, negative: taken up a period
  const int at = into < 0 ? into + own.period : into;
  return at < own.rows ? y : y + (own.period - at);
}
// The last row of the run of drawn rows that y (a drawn row) is in.
inline int OwnRunEnd(int y) {
  if (own.period == 0) return 1 << 30;
  const int into = (y - own.offset) % own.period;
  return y + (own.rows - 1 - (into < 0 ? into + own.period : into));
}
// How many drawn rows lie below row y (rows 0 … y − 1).
inline int64_t OwnBefore(int y) {
  if (own.period == 0) return y;
  const int64_t from = int64_t(y) - own.offset;
  const int64_t runs = from >= 0 ? from / own.period : -((-from + own.period - 1) / own.period);
  return runs * own.rows + std::min<int64_t>(from - runs * own.period, own.rows);
}
// Steps through the rows drawn: for (OwnRowWalk w(from); w.y <= to; w.Next()).
struct OwnRowWalk {
  int y, end;
  explicit OwnRowWalk(int from) : y(OwnFrom(from)), end(OwnRunEnd(y)) {}
  void Next() {
    if (y < end) {
      ++y;
    } else {
      y = OwnFrom(y + 1);
      end = OwnRunEnd(y);
    }
  }
};
// Calls f(a, b) for each run a … b of drawn rows within from … to.
template <typename F>
inline void ForOwnRuns(int from, int to, F&& f) {
  for (int y = OwnFrom(from); y <= to; y = OwnFrom(y)) {
    const int end = std::min(OwnRunEnd(y), to);
    f(y, end);
    y = end + 1;
  }
}

// Whether a hidden rectangle lies over any of [from, to] on row `y`.
bool HiddenOver(int y, int from, int to) {
  for (int k = 0; k < hidden.count; ++k) {
    const SoftRect& r = hidden.rects[k];
    if (y >= r.y0 && y < r.y1 && r.x1 > from && r.x0 <= to) return true;
  }
  return false;
}

// Calls `draw(a, b)` for the pieces of [from, to] on row `y` outside the hidden rectangles.
template <typename Draw>
void VisibleParts(int y, int from, int to, Draw&& draw) {
  int cuts[SoftHidden::kMost][2];
  int n = 0;
  for (int k = 0; k < hidden.count; ++k) {
    const SoftRect& r = hidden.rects[k];
    if (y < r.y0 || y >= r.y1 || r.x1 <= from || r.x0 > to) continue;
    int i = n++;
    for (; i > 0 && cuts[i - 1][0] > r.x0; --i) cuts[i][0] = cuts[i - 1][0], cuts[i][1] = cuts[i - 1][1];
    cuts[i][0] = r.x0, cuts[i][1] = r.x1;  // sorted by where they start
  }
  int x = from;
  for (int i = 0; i < n && x <= to; ++i) {
    if (cuts[i][0] > x) draw(x, std::min(to, cuts[i][0] - 1));
    x = std::max(x, cuts[i][1]);
  }
  if (x <= to) draw(x, to);
}

void DrawSpan(uint32_t* row, int from, int to, float fy, const Shader& s) {
  if (from > to) return;
  if (!s.textured && s.flat) {
    FlatSpan(row, from, to, s);
  } else if (s.textured && s.white) {
    (s.opaque ? counts.filled : counts.blended) += uint64_t(to - from + 1);
    counts.texelsRead += uint64_t(to - from + 1) * (s.bilinear ? 4u : 1u);
    TexturedSpan(row + from, from, to, fy, s, false);
  } else if (s.textured && s.flat) {
    TintedSpan(row, from, to, fy, s);
  } else {
    GeneralSpan(row, from, to, fy, s);
  }
}

// What a shape's row covers whole: drawn but where a hidden rectangle lies over it.
void FullSpan(uint32_t* row, int from, int to, float fy, const Shader& s) {
  if (from > to) return;
  if (hidden.count == 0) return DrawSpan(row, from, to, fy, s);
  VisibleParts(int(fy), from, to, [&](int a, int b) { DrawSpan(row, a, b, fy, s); });
}

// One pixel drawn at `coverage` (0 … 1] of its area: the colour's alpha scaled by it.
void CoveredPixel(uint32_t* row, int x, float fy, const Shader& s, float coverage) {
  ++counts.blended;
  if (s.textured) counts.texelsRead += s.bilinear ? 4u : 1u;
  uint32_t c = s.At(float(x), fy);
  const uint32_t a = uint32_t(float(c >> 24) * coverage + 0.5f);
  c = (c & 0x00FFFFFFu) | std::min(a, 255u) << 24;
  row[x] = BlendArgb(row[x], c);
}

// A shader of one colour over `d` at `coverage` (0 … 1] of the pixel: its alpha scaled by it.
inline uint32_t CoveredColour(uint32_t d, const Shader& s, float coverage) {
  const uint32_t rgb = uint32_t(s.r) << 16 | uint32_t(s.g) << 8 | s.b;
  return BlendArgb(d, rgb | std::min(uint32_t(float(s.a) * coverage + 0.5f), 255u) << 24);
}

#if defined(HIKAYA_RASTER_AVX2)
// Two pixels' channels per 128 bits (16-bit lanes) and the colour's, mixed by each pixel's
// alpha in its channels' lanes: d·(255 − a) + c·a, divided by 255 and rounded.
__attribute__((target("avx2"), always_inline)) inline __m256i CoveredLanes(__m256i d16, __m256i a16, __m256i c16) {
  const __m256i t = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a16)),
                                                      _mm256_mullo_epi16(c16, a16)),
                                     _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Pixels of one colour that antialiased edges cross, eight a step: each pixel's coverage,
// the product over the edges as RowCoverage takes it, scales the colour's alpha, and the
// pixel is blended as BlendArgb blends it (an alpha of 255 writes the colour itself). No
// pixel past `to` is read or written. Returns the pixels drawn, opaque or blended.
template <int kEdges>
__attribute__((target("avx2"))) SoftRasterCounts CoveredColourLanes(uint32_t* row, int from, int to, int minX,
                                                                    const Shader& s, const RowCoverage& all) {
  // The edges' distances broadcast once; past `count` an edge a pixel inside everywhere,
  // which multiplies every coverage by exactly one.
  __m256 at[kEdges], step[kEdges];
  for (int i = 0; i < kEdges; ++i) {
    at[i] = _mm256_set1_ps(i < all.count ? all.at[i] : 2.0f);
    step[i] = _mm256_set1_ps(i < all.count ? all.step[i] : 0.0f);
  }
  const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256 none = _mm256_setzero_ps(), whole = _mm256_set1_ps(1.0f), alpha = _mm256_set1_ps(float(s.a));
  const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), most = _mm256_set1_epi32(255);
  const short r = s.r, g = s.g, b = s.b;
  // The colour's B, G, R and, for the alpha channel, 255, as two pixels' 16-bit lanes.
  const __m256i source = _mm256_setr_epi16(b, g, r, 255, b, g, r, 255, b, g, r, 255, b, g, r, 255);
  const __m256i zero = _mm256_setzero_si256();
  SoftRasterCounts drawn;
  for (int x = from; x <= to; x += 8) {
    const __m256 column = _mm256_add_ps(_mm256_set1_ps(float(x - minX)), lanes);
    __m256 coverage = whole;
    for (int i = 0; i < kEdges; ++i) {
      const __m256 c = _mm256_add_ps(at[i], _mm256_mul_ps(column, step[i]));
      coverage = _mm256_mul_ps(coverage, _mm256_min_ps(_mm256_max_ps(c, none), whole));
    }
    const __m256i inRun = _mm256_cmpgt_epi32(_mm256_set1_epi32(std::min(to - x + 1, 8)), laneIndex);
    const __m256i draw = _mm256_and_si256(inRun, _mm256_castps_si256(_mm256_cmp_ps(coverage, none, _CMP_GT_OQ)));
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(draw));
    if (mask == 0) continue;
    const __m256i a = _mm256_and_si256(
        _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(alpha, coverage), _mm256_set1_ps(0.5f))), most),
        draw);
    const int opaque = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(a, most)));
    drawn.filled += uint64_t(__builtin_popcount(unsigned(opaque)));
    drawn.blended += uint64_t(__builtin_popcount(unsigned(mask & ~opaque)));
    int* const p = reinterpret_cast<int*>(row + x);
    const bool all = mask == 0xFF;
    const __m256i d = all ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)) : _mm256_maskload_epi32(p, draw);
    // Each pixel's alpha in the four 16-bit lanes of its channels, in the order unpacking
    // the pixels' bytes leaves them (0, 1 | 4, 5 and 2, 3 | 6, 7).
    const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    const __m256i out = _mm256_packus_epi16(CoveredLanes(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi32(a2, a2), source),
                                            CoveredLanes(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi32(a2, a2), source));
    if (all) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), out);
    else _mm256_maskstore_epi32(p, draw, out);
  }
  return drawn;
}

__attribute__((target("avx2"))) SoftRasterCounts CoveredColourEight(uint32_t* row, int from, int to, int minX,
                                                                    const Shader& s, const RowCoverage& all) {
  if (all.count <= 4) return CoveredColourLanes<4>(row, from, to, minX, s, all);
  if (all.count <= 8) return CoveredColourLanes<8>(row, from, to, minX, s, all);
  return CoveredColourLanes<kMaxEdges>(row, from, to, minX, s, all);
}
#endif

// Pixels an antialiased edge crosses: covered by the share of the pixel inside every such
// edge. An edge at least half a pixel inside at both ends of the run covers all of it and
// is left out; the others' distances are taken per pixel.
void PartialSpan(uint32_t* row, int from, int to, int minX, float fy, const Shader& s, const RowCoverage& all) {
  const bool plain = s.flat && !s.textured;  // one colour: only its alpha changes from pixel to pixel
  if (from == to) {  // most often: a steep edge crosses a row in a pixel
    const float coverage = all.At(from, minX);
    if (coverage <= 0.0f) return;
    if (plain) {
      ++counts.blended;
      row[from] = CoveredColour(row[from], s, coverage);
    } else {
      CoveredPixel(row, from, fy, s, coverage);
    }
    return;
  }
#if defined(HIKAYA_RASTER_AVX2)
  if (plain && HasAvx2()) {
    const SoftRasterCounts drawn = CoveredColourEight(row, from, to, minX, s, all);
    counts.filled += drawn.filled, counts.blended += drawn.blended;
    return;
  }
#endif
  const RowCoverage near = all.Near(from, to, minX);
  uint64_t drawn = 0;
  for (int x = from; x <= to; ++x) {
    const float coverage = near.At(x, minX);
    if (coverage <= 0.0f) continue;
    if (plain) {
      ++drawn;
      row[x] = CoveredColour(row[x], s, coverage);
    } else {
      CoveredPixel(row, x, fy, s, coverage);
    }
  }
  counts.blended += drawn;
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
    auto step = [](float d) { return int64_t(std::llround(std::clamp(double(d), -1e6, 1e6) * 65536.0)); };
    s.su = step(s.pu.dx), s.sv = step(s.pv.dx);
    s.inverseSu = s.su ? 1.0 / double(s.su) : 0.0;
    s.inverseSv = s.sv ? 1.0 / double(s.sv) : 0.0;
    constexpr float kRows = 3;
    // A degenerate triangle's planes are not finite: prefetch nothing rather than convert NaN.
    auto rows = [](float d) { return std::isfinite(d) ? int64_t(std::clamp(std::round(d), -1e6f, 1e6f)) : 0; };
    s.prefetchBelow = rows(s.pv.dy * kRows) * s.tw * 4 + rows(s.pu.dy * kRows) * 4;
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

// A large opaque picture drawn as a rectangle the same way frame after frame (the
// background behind the book, a page at rest beside the one being turned) is resampled
// once: the pixels its rows cover whole are kept and copied on the frames that follow,
// while the picture, its revision, its placement and the screen stay the same. Filtering
// costs a dozen times a copy, and during a drag most of the screen is such pictures.
class PictureCache {
 public:
  struct Key {
    uint64_t identity = 0, revision = 0;
    int tw = 0, th = 0;
    bool bilinear = false;
    float planes[6] = {};  // u and v planes: where each pixel samples
    int fromX = 0, toX = -1, fromY = 0, toY = -1;
    SoftRows rows;  // which of them are kept (the rows the thread drew them for)
    // The same picture in the same place. Its planes may differ by float rounding alone (a
    // page cut by a moving mask has new corners every frame, interpolated from the old):
    // they match while no pixel of the box samples a 1/256 texel apart, the step of the
    // filter's weights, so a kept pixel is at most a level from one sampled afresh.
    bool Matches(const Key& o) const {
      if (identity != o.identity || revision != o.revision || tw != o.tw || th != o.th ||
          bilinear != o.bilinear || fromX != o.fromX || toX != o.toX || fromY != o.fromY || toY != o.toY ||
          rows != o.rows)
        return false;
      const float reachX = float(std::max(std::abs(fromX), std::abs(toX)) + 1);
      const float reachY = float(std::max(std::abs(fromY), std::abs(toY)) + 1);
      for (int k = 0; k < 6; k += 3) {
        const float apart = std::abs(planes[k] - o.planes[k]) * reachX + std::abs(planes[k + 1] - o.planes[k + 1]) * reachY +
                            std::abs(planes[k + 2] - o.planes[k + 2]);
        if (!(apart <= 1.0f / 256)) return false;
      }
      return true;
    }
  };
  struct Entry {
    Key key;
    bool complete = false;
    bool seenOnce = false;  // drawn once so far: a picture that moves every frame is never kept
    uint64_t used = 0;
    std::vector<uint32_t> pixels;  // the rows of fromY … toY this thread draws, columns fromX … toX
    uint32_t* Row(int y) {
      return pixels.data() + size_t(OwnBefore(y) - OwnBefore(key.fromY)) * size_t(key.toX - key.fromX + 1);
    }
  };

  // Pictures smaller than this are drawn every time: glyphs, icons, buttons.
  static constexpr int64_t kMinPixels = 256 * 256;
  // A few pictures a screen; one left unused this many draws of large pictures goes.
  static constexpr size_t kEntries = 6;
  static constexpr uint64_t kUnusedDraws = 240;

  // The entry for `key`: its pixels ready (`complete`), to be sampled into it now (seen
  // once before), or new (`seenOnce` still false: the picture is only drawn).
  Entry* Find(const Key& key) {
    if (const uint64_t now = forgotten.load(std::memory_order_acquire); now != forgottenSeen_) {
      Clear();
      forgottenSeen_ = now;
    }
    ++clock_;
    Entry* hit = nullptr;
    for (Entry& e : entries_) {
      if (e.key.Matches(key)) hit = &e;
      else if (!e.pixels.empty() && clock_ - e.used > kUnusedDraws) Drop(e);
    }
    if (!hit) {
      hit = &entries_[0];
      for (Entry& e : entries_)
        if (e.used < hit->used) hit = &e;
      hit->key = key;
      hit->complete = false;
      hit->seenOnce = false;
      std::vector<uint32_t>().swap(hit->pixels);
    }
    hit->used = clock_;
    return hit;
  }
  void Clear() {
    for (Entry& e : entries_) Drop(e);
  }
  // Raised to drop what every thread keeps: each drops its own on its next draw.
  static inline std::atomic<uint64_t> forgotten{0};

 private:
  static void Drop(Entry& e) {
    std::vector<uint32_t>().swap(e.pixels);
    e.key = {};
    e.complete = e.seenOnce = false;
    e.used = 0;
  }
  Entry entries_[kEntries];
  uint64_t clock_ = 0;
  uint64_t forgottenSeen_ = 0;
};
// Each thread keeps the rows of the pictures it draws (see `own`), unless the rows drawn
// keep their own (a run of a batch, whichever thread draws it).
thread_local PictureCache pictures;
HIKAYA_RASTER_TLS PictureCache* rowsPictures = nullptr;

// The kept pixels of an untinted opaque picture whose whole pixels on the target lie in
// [fromX, toX] × [fromY, toY] (clipped to it), if it is large and was drawn so before:
// sampled into the cache on its second such draw, hidden and undrawn parts too (they may
// show later). None on its first, or for a picture that moves every frame.
PictureCache::Entry* KeptPicture(const Shader& s, const SoftTexture* texture, int fromX, int toX, int fromY, int toY) {
  if (!s.textured || !s.white || !s.opaque || texture->identity == 0) return nullptr;
  PictureCache::Key key{texture->identity, texture->revision, s.tw, s.th, s.bilinear,
                        {s.pu.dx, s.pu.dy, s.pu.at0, s.pv.dx, s.pv.dy, s.pv.at0}, fromX, toX, fromY, toY, own};
  if (fromX > toX || fromY > toY ||
      int64_t(toX - fromX + 1) * int64_t(toY - fromY + 1) < PictureCache::kMinPixels)
    return nullptr;
  // Large as a whole, the picture is kept for the rows this thread draws.
  const int64_t rows = OwnBefore(toY + 1) - OwnBefore(fromY);
  if (rows == 0) return nullptr;
  PictureCache::Entry* kept = (rowsPictures ? *rowsPictures : pictures).Find(key);
  if (!kept->complete && !kept->seenOnce) {
    kept->seenOnce = true;  // drawn as it is; kept if the next draw is the same
    return nullptr;
  }
  if (!kept->complete) {
    kept->pixels.resize(size_t(toX - fromX + 1) * size_t(rows));
    ForOwnRuns(fromY, toY, [&](int a, int b) {
      for (int y = a; y <= b; ++y) TexturedSpan(kept->Row(y), fromX, toX, float(y), s, true);
    });
    counts.texelsRead += uint64_t(kept->pixels.size()) * (s.bilinear ? 4u : 1u);
    kept->complete = true;
  }
  return kept;
}

// What a shape's row covers whole, copied where a kept picture holds its pixels and drawn
// elsewhere; hidden rectangles are left either way.
void KeptOrFullSpan(uint32_t* row, int from, int to, int y, const Shader& s, PictureCache::Entry* kept) {
  const float fy = float(y);
  if (!kept || y < kept->key.fromY || y > kept->key.toY) return FullSpan(row, from, to, fy, s);
  const int a = std::max(from, kept->key.fromX), b = std::min(to, kept->key.toX);
  if (a > b) return FullSpan(row, from, to, fy, s);
  FullSpan(row, from, a - 1, fy, s);
  const uint32_t* keptRow = kept->Row(y);
  VisibleParts(y, a, b, [&](int p, int q) {
    std::memcpy(row + p, keptRow + (p - kept->key.fromX), size_t(q - p + 1) * 4);
    counts.filled += uint64_t(q - p + 1);
  });
  FullSpan(row, b + 1, to, fy, s);
}

// `aa` bits: left, right, top, bottom edge antialiased.
void DrawRect(const SoftTarget& target, const Shader& s, const SoftTexture* texture, float left, float top,
              float right, float bottom, unsigned aa) {
  // Far outside the screen an edge's position no longer matters; kept in range, the
  // sub-pixel positions cannot overflow.
  auto fixed = [](float f) { return int64_t(std::llround(double(std::clamp(f, -1e7f, 1e7f)) * kSub)); };
  const Extent xs(fixed(left), fixed(right), aa & 1u, aa & 2u), ys(fixed(top), fixed(bottom), aa & 4u, aa & 8u);
  // On the target, then inside the part drawn into.
  const int screenFromX = int(std::max<int64_t>(xs.touchedFrom, 0));
  const int screenToX = int(std::min<int64_t>(xs.touchedTo, target.width - 1));
  const int screenFromY = int(std::max<int64_t>(ys.touchedFrom, 0));
  const int screenToY = int(std::min<int64_t>(ys.touchedTo, target.height - 1));
  const int fromX = std::max(screenFromX, clip.x0), toX = std::min(screenToX, clip.x1 - 1);
  const int fromY = std::max(screenFromY, clip.y0), toY = std::min(screenToY, clip.y1 - 1);
  if (fromX > toX || fromY > toY) return;
  const int fullFromX = int(std::max<int64_t>(xs.fullFrom, fromX)), fullToX = int(std::min<int64_t>(xs.fullTo, toX));
  // Kept whole, on the target, whatever part is drawn this time.
  PictureCache::Entry* kept =
      KeptPicture(s, texture, int(std::max<int64_t>(xs.fullFrom, screenFromX)), int(std::min<int64_t>(xs.fullTo, screenToX)),
                  int(std::max<int64_t>(ys.fullFrom, screenFromY)), int(std::min<int64_t>(ys.fullTo, screenToY)));
  // A translucent or tinted picture (a glyph, an icon) blends every pixel anyway: its rows
  // are drawn whole, the border's pixels with the rest.
  const bool wholeRows = s.textured && s.flat && !(s.white && s.opaque) && !kept;
  thread_local std::vector<float> columns;
  if (wholeRows) {
    columns.resize(size_t(toX - fromX + 1));
    for (int x = fromX; x <= toX; ++x) columns[size_t(x - fromX)] = xs.Coverage(x);
  }
  for (OwnRowWalk w(fromY); w.y <= toY; w.Next()) {
    const int y = w.y;
    uint32_t* row = target.pixels + size_t(y) * size_t(target.pitch);
    const float fy = float(y);
    const bool fullRow = y >= ys.fullFrom && y <= ys.fullTo;
    // Which way a row goes is settled on the whole rectangle, not the part drawn into, so
    // that a frame drawing only part of it draws each pixel the same way.
    if (wholeRows && !HiddenOver(y, screenFromX, screenToX)) {
      if (fullRow) {
        TintedSpan(row, fromX, toX, fy, s, columns.data());
      } else {
        thread_local std::vector<float> pixels;
        pixels.resize(columns.size());
        const float rowCoverage = ys.Coverage(y);
        for (size_t i = 0; i < columns.size(); ++i) pixels[i] = columns[i] * rowCoverage;
        TintedSpan(row, fromX, toX, fy, s, pixels.data());
      }
      continue;
    }
    if (fullRow && fullFromX <= fullToX) {
      for (int x = fromX; x < fullFromX; ++x) CoveredPixel(row, x, fy, s, xs.Coverage(x));
      KeptOrFullSpan(row, fullFromX, fullToX, y, s, kept);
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

#if defined(HIKAYA_RASTER_AVX2)
// The largest and smallest of four lanes.
__attribute__((target("avx2"), always_inline)) inline double MostOf(__m256d v) {
  v = _mm256_max_pd(v, _mm256_permute_pd(v, 0b0101));
  return _mm256_cvtsd_f64(_mm256_max_pd(v, _mm256_permute2f128_pd(v, v, 1)));
}
__attribute__((target("avx2"), always_inline)) inline double LeastOf(__m256d v) {
  v = _mm256_min_pd(v, _mm256_permute_pd(v, 0b0101));
  return _mm256_cvtsd_f64(_mm256_min_pd(v, _mm256_permute2f128_pd(v, v, 1)));
}

// The rows of a shape of up to four edges, all antialiased (nearly every turned quad: a
// shadow's strip, a page, a glyph), its edges a lane each: a row's crossings, its bounds as
// RowFromCrossings takes them and the edges' coverage at its first column come from a few
// vector steps instead of a walk over the edges. The edge functions, whole numbers far
// below 2^53, are stepped exactly in doubles, and the crossings worked out from them as
// Edge::Cross does; every value comes out as the walk's. Rows from `firstY` on are drawn.
template <typename DrawRow>
__attribute__((target("avx2"))) void WalkOutline(const Edge* edges, int n, int minX, int maxX, int minY, int lastY,
                                                 int firstY, RowCoverage& rc, DrawRow&& drawRow) {
  alignas(32) double value[4] = {}, stepY[4] = {}, across[4] = {};
  alignas(32) double bias0[4] = {}, bias1[4] = {}, left[4] = {}, right[4] = {}, level[4] = {};
  alignas(16) float toPixels[4] = {};
  // The edges' values at row y, exact: a walk may start at any row and skip rows.
  auto valuesAt = [&](int y) {
    for (int k = 0; k < n; ++k) value[k] = double(edges[k].rowStart + edges[k].stepY * int64_t(y - minY));
  };
  for (int k = 0; k < n; ++k) {
    const Edge& e = edges[k];
    stepY[k] = double(e.stepY);
    across[k] = e.stepX != 0 ? -e.inverseStepX : 0.0;
    bias0[k] = double(e.bias[0]), bias1[k] = double(e.bias[1]);
    auto lane = [](bool on) { return std::bit_cast<double>(on ? ~uint64_t(0) : uint64_t(0)); };  // a mask's lane
    left[k] = lane(e.stepX > 0), right[k] = lane(e.stepX < 0), level[k] = lane(e.stepX == 0);
    toPixels[k] = e.toPixels;
  }
  __m256d rs = _mm256_setzero_pd();
  const __m256d dy = _mm256_load_pd(stepY), toCrossing = _mm256_load_pd(across);
  const __m256d b0 = _mm256_load_pd(bias0), b1 = _mm256_load_pd(bias1);
  const __m256d isLeft = _mm256_load_pd(left), isRight = _mm256_load_pd(right), isLevel = _mm256_load_pd(level);
  const __m256d zero = _mm256_setzero_pd();
  const __m128 scale = _mm_load_ps(toPixels), half = _mm_set1_ps(0.5f);
  constexpr double kMargin = 1e-6;  // as RowFromCrossings
  const double last = double(maxX - minX);
  const __m256d lowest = _mm256_set1_pd(-1e300), highest = _mm256_set1_pd(1e300);
  auto up = [&](double c) { return minX - FloorIn(-c, -(last + 1), 1.0); };
  auto down = [&](double c) { return minX + FloorIn(c, -1.0, last + 1); };
  int at = minY - 1;  // the row rs is at (none yet)
  for (OwnRowWalk w(std::max(firstY, minY)); w.y <= lastY; w.Next()) {
    const int y = w.y;
    if (y != at) {
      valuesAt(y);
      rs = _mm256_load_pd(value);
    }
    at = y + 1;
    // A level edge above or below the row's centre leaves it empty, or without a pixel
    // covered whole.
    const __m256d touched = _mm256_add_pd(rs, b0), whole = _mm256_add_pd(rs, b1);
    const int outside = _mm256_movemask_pd(_mm256_and_pd(isLevel, _mm256_cmp_pd(touched, zero, _CMP_LT_OQ)));
    if (outside == 0) {
      const bool noneWhole =
          _mm256_movemask_pd(_mm256_and_pd(isLevel, _mm256_cmp_pd(whole, zero, _CMP_LT_OQ))) != 0;
      const __m256d c0 = _mm256_mul_pd(touched, toCrossing), c1 = _mm256_mul_pd(whole, toCrossing);
      const double lo0 = std::max(0.0, MostOf(_mm256_blendv_pd(lowest, c0, isLeft)));
      const double lo1 = noneWhole ? last + 1 : std::max(0.0, MostOf(_mm256_blendv_pd(lowest, c1, isLeft)));
      const double hi0 = std::min(last, LeastOf(_mm256_blendv_pd(highest, c0, isRight)));
      const double hi1 = std::min(last, LeastOf(_mm256_blendv_pd(highest, c1, isRight)));
      // rc.at holds kMaxEdges: the lanes past n are written and never read.
      _mm_storeu_ps(rc.at, _mm_add_ps(_mm_mul_ps(_mm256_cvtpd_ps(rs), scale), half));
      drawRow(y, up(lo0 - kMargin), down(hi0 + kMargin), up(lo1 - kMargin), down(hi1 + kMargin), true);
    }
    rs = _mm256_add_pd(rs, dy);
  }
}
#endif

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

// Convex polygons ---------------------------------------------------------------------------------
//
// A triangle, or a convex fan of them (a quad cut by a turned mask, a turned page) drawn
// as one shape: every row is clipped against its edges once, not split at the inner
// diagonals.

constexpr int kMaxCorners = 8;
static_assert(kMaxCorners + 4 <= kMaxEdges, "a cut to the guard band adds a corner per side");
// Past this distance from the screen (pixels) a shape is cut first, so that sub-pixel
// positions and edge functions stay far from overflowing.
constexpr float kGuard = 4096.0f;

// `c` cut to the side of the line `coordinate(axis) = limit` given by `below`, attributes
// interpolated along the edges cut; `aa` follows each piece of an edge (a new edge along
// the cut is off screen, so it is not antialiased).
int CutPolygon(const SoftVertex* c, const bool* aa, int n, bool xAxis, float limit, bool below, SoftVertex* out,
               bool* outAA) {
  auto coordinate = [&](const SoftVertex& v) { return xAxis ? v.x : v.y; };
  auto in = [&](const SoftVertex& v) { return below ? coordinate(v) <= limit : coordinate(v) >= limit; };
  auto lerp = [](const SoftVertex& p, const SoftVertex& q, float t) {
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    auto byte = [&](uint8_t a, uint8_t b) { return uint8_t(std::clamp(std::lround(mix(a, b)), 0l, 255l)); };
    return SoftVertex{mix(p.x, q.x), mix(p.y, q.y), byte(p.r, q.r), byte(p.g, q.g), byte(p.b, q.b),
                      byte(p.a, q.a), mix(p.u, q.u), mix(p.v, q.v)};
  };
  int m = 0;
  for (int i = 0; i < n && m + 2 <= kMaxEdges; ++i) {
    const SoftVertex &p = c[i], &q = c[(i + 1) % n];
    if (in(p)) {
      out[m] = p, outAA[m++] = aa[i];
      if (!in(q)) {
        const float t = (limit - coordinate(p)) / (coordinate(q) - coordinate(p));
        out[m] = lerp(p, q, t), outAA[m++] = false;
      }
    } else if (in(q)) {
      const float t = (limit - coordinate(p)) / (coordinate(q) - coordinate(p));
      out[m] = lerp(p, q, t), outAA[m++] = aa[i];
    }
  }
  return m;
}

// `aaMask` bit i: antialias the edge from corner i to corner i + 1 (the last to the
// first). The corners make a convex polygon in either winding, and its colours and
// texture coordinates lie on the plane of its first three corners (the caller checks).
void DrawPolygon(const SoftTarget& target, const SoftTexture* texture, const SoftVertex* corners, int n,
                 unsigned aaMask) {
  SoftVertex v[kMaxEdges];
  bool aa[kMaxEdges];
  bool far = false;
  float loX = corners[0].x, hiX = corners[0].x, loY = corners[0].y, hiY = corners[0].y;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) return;
    v[i] = corners[i];
    aa[i] = aaMask >> i & 1u;
    far = far || std::abs(v[i].x) > kGuard + float(target.width) || std::abs(v[i].y) > kGuard + float(target.height);
    loX = std::min(loX, v[i].x), hiX = std::max(hiX, v[i].x);
    loY = std::min(loY, v[i].y), hiY = std::max(hiY, v[i].y);
  }
  // Wholly outside the part drawn into (a frame redrawing only what changed), with the
  // pixel an antialiased edge may touch beyond its corners: no row is, nothing is set up.
  if (std::ceil(hiX + 1) < float(clip.x0) || std::floor(loX - 1) >= float(clip.x1) ||
      std::ceil(hiY + 1) < float(clip.y0) || std::floor(loY - 1) >= float(clip.y1))
    return;
  // The planes from the three corners that span the most area: a shape cut by a mask may
  // begin with corners a hair apart, whose planes would tilt with their rounding.
  int best[3] = {0, 1, 2};
  float most = -1;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      for (int c = b + 1; c < n; ++c) {
        const float area = std::abs((corners[b].x - corners[a].x) * (corners[c].y - corners[a].y) -
                                    (corners[c].x - corners[a].x) * (corners[b].y - corners[a].y));
        if (area > most) most = area, best[0] = a, best[1] = b, best[2] = c;
      }
  Shader s;
  MakeShader(s, texture, corners[best[0]], corners[best[1]], corners[best[2]]);
  if (s.flat && s.a == 0) return;
  if (far) {
    const float limits[4] = {-kGuard, float(target.width) + kGuard, -kGuard, float(target.height) + kGuard};
    for (int side = 0; side < 4 && n > 0; ++side) {
      SoftVertex cut[kMaxEdges];
      bool cutAA[kMaxEdges];
      n = CutPolygon(v, aa, n, side < 2, limits[side], side % 2 == 1, cut, cutAA);
      std::copy(cut, cut + n, v);
      std::copy(cutAA, cutAA + n, aa);
    }
    if (n < 3) return;
  }

  auto fx = [](float f) { return int64_t(std::llround(double(f) * kSub)); };
  int64_t X[kMaxEdges], Y[kMaxEdges];
  for (int i = 0; i < n; ++i) X[i] = fx(v[i].x), Y[i] = fx(v[i].y);
  int64_t area = 0;
  for (int i = 1; i + 1 < n; ++i) area += (X[i] - X[0]) * (Y[i + 1] - Y[0]) - (X[i + 1] - X[0]) * (Y[i] - Y[0]);
  if (area == 0) return;
  if (area < 0) {  // one winding for all: inside is where every edge function is >= 0
    std::reverse(X, X + n);
    std::reverse(Y, Y + n);
    // Edge k now runs from old corner n−1−k to n−2−k: the old edge n−2−k, reversed.
    bool reversed[kMaxEdges];
    for (int k = 0; k < n; ++k) reversed[k] = aa[(2 * n - 2 - k) % n];
    std::copy(reversed, reversed + n, aa);
  }
  bool anyAA = false;
  loX = hiX = v[0].x, loY = hiY = v[0].y;  // of the shape as cut to the guard band
  for (int i = 0; i < n; ++i) {
    anyAA = anyAA || aa[i];
    loX = std::min(loX, v[i].x), hiX = std::max(hiX, v[i].x);
    loY = std::min(loY, v[i].y), hiY = std::max(hiY, v[i].y);
  }
  const float grow = anyAA ? 1.0f : 0.0f;  // an antialiased edge touches half a pixel more
  const int minX = std::max(0, int(std::floor(loX - grow)));
  const int maxX = std::min(target.width - 1, int(std::ceil(hiX + grow)));
  const int minY = std::max(0, int(std::floor(loY - grow)));
  const int maxY = std::min(target.height - 1, int(std::ceil(hiY + grow)));
  if (minX > maxX || minY > maxY) return;

  // Edge a→b: E(p) = (bx−ax)(py−ay) − (by−ay)(px−ax). A shared edge runs one way in one
  // triangle and the other way in its neighbour; it belongs to the one where it points
  // down (or, when level, to the left), so its pixels are drawn exactly once.
  const int64_t px = int64_t(minX) * kSub + kSub / 2, py = int64_t(minY) * kSub + kSub / 2;
  auto makeEdge = [&](int64_t ax, int64_t ay, int64_t bx, int64_t by, bool antialiased) {
    Edge e;
    e.stepX = -(by - ay) * kSub;
    e.stepY = (bx - ax) * kSub;
    e.rowStart = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    e.inverseStepX = e.stepX != 0 ? 1.0 / double(e.stepX) : 0.0;
    const int64_t dy = by - ay, dx = bx - ax;
    const double length = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));  // sub-pixels
    e.aa = antialiased && length > 0;
    if (e.aa) {
      e.halfPixel = int64_t(length * double(kSub) * 0.5);
      e.toPixels = float(1.0 / (length * double(kSub)));
      e.coverageStep = float(double(e.stepX) / (length * double(kSub)));
      e.bias[0] = e.halfPixel - 1, e.bias[1] = -e.halfPixel;
    } else {
      const bool owned = dy > 0 || (dy == 0 && dx < 0);
      if (!owned) e.rowStart -= 1;  // strictly inside for edges that are not ours
    }
    e.Cross();
    return e;
  };
  Edge edges[kMaxEdges];
  const Edge* aaEdges[kMaxEdges];
  int aaCount = 0;
  for (int k = 0; k < n; ++k) {
    const int next = (k + 1) % n;
    edges[k] = makeEdge(X[k], Y[k], X[next], Y[next], aa[k]);
    if (edges[k].aa) aaEdges[aaCount++] = &edges[k];
  }

  PictureCache::Entry* kept = nullptr;
  if (s.textured && s.white && s.opaque &&
      std::abs(s.pu.dy) * float(target.height) + std::abs(s.pv.dx) * float(target.width) < 1.0f / 256) {
    // A picture upright on the target, as a page is beneath a mask that turns with the
    // page above it: its pixels are kept as a rectangle's are, the box being the pixels
    // whose centres sample inside it, and the shape's rows copy what they cover whole.
    auto centres = [](float at0, float d, float size, int limit, int& from, int& to) {
      const double a = -double(at0) / double(d), b = (double(size) - double(at0)) / double(d);
      from = int(std::clamp(std::ceil(std::min(a, b)), 0.0, double(limit)));
      to = int(std::clamp(std::floor(std::max(a, b)), -1.0, double(limit - 1)));
    };
    int boxFromX = 0, boxToX = -1, boxFromY = 0, boxToY = -1;
    if (s.pu.dx != 0 && s.pv.dy != 0) {
      centres(s.pu.at0, s.pu.dx, float(s.tw), target.width, boxFromX, boxToX);
      centres(s.pv.at0, s.pv.dy, float(s.th), target.height, boxFromY, boxToY);
      kept = KeptPicture(s, texture, boxFromX, boxToX, boxFromY, boxToY);
    }
  }

  // Every edge the outline's, antialiased: no pixel's owner has to be settled exactly.
  const bool outlineOnly = aaCount == n;
  // A thin shape of one colour (a shadow's strip, a sheet's edge) is mostly edge pixels:
  // its rows are drawn whole in lanes, the pixels covered whole at the colour's own alpha,
  // rather than split into edge runs and a middle too short to be worth the lanes.
  constexpr int kNarrowRow = 32;
#if defined(HIKAYA_RASTER_AVX2)
  const bool narrowFlat = s.flat && !s.textured && aaCount > 0 && HasAvx2();
#else
  const bool narrowFlat = false;
#endif
  // A translucent or tinted picture blends every pixel anyway: its rows are sampled whole,
  // the edges' pixels with the rest (see TintedSpan).
  const bool wholeTexturedRows = s.textured && s.flat && !(s.white && s.opaque) && !kept && aaCount > 0;
  thread_local std::vector<float> coverage;
  RowCoverage rc;
  rc.count = aaCount;
  for (int i = 0; i < aaCount; ++i) rc.step[i] = aaEdges[i]->coverageStep;
  constexpr int kRowsAhead = 4;
  // Rows and columns outside the part drawn into are left, the edges set up as for the
  // whole shape so that every pixel drawn comes out as it would then.
  const int lastY = std::min(maxY, clip.y1 - 1), leftmost = clip.x0, rightmost = clip.x1 - 1;

  // Row y: the pixels touched (antialiased edges taken out by half a pixel) and, inside
  // them, those covered whole (taken in by half a pixel; settled here from the edges when
  // the walk does not know them), the edges' coverage in `rc`.
  auto drawRow = [&](int y, int from, int to, int inFrom, int inTo, bool innerKnown) {
    // Which way a row goes is settled on the shape's own pixels, not those of the part
    // drawn into, so that a frame drawing only part of it draws each pixel the same way.
    const int shapeFrom = from, shapeTo = to;
    const bool hiddenOver = (narrowFlat || wholeTexturedRows) && HiddenOver(y, shapeFrom, shapeTo);
    from = std::max(from, leftmost), to = std::min(to, rightmost);
    if (from > to) return;
    uint32_t* row = target.pixels + size_t(y) * size_t(target.pitch);
    const float fy = float(y);
    if (y + kRowsAhead <= std::min(maxY, OwnRunEnd(y))) {
      // The edge pixels are blended, so read; those a few rows down are asked for now (if
      // this thread draws them: a line asked for by two threads would go back and forth).
      __builtin_prefetch(row + kRowsAhead * size_t(target.pitch) + from, 1);
      __builtin_prefetch(row + kRowsAhead * size_t(target.pitch) + to, 1);
    }
#if defined(HIKAYA_RASTER_AVX2)
    if (narrowFlat && shapeTo - shapeFrom < kNarrowRow && !hiddenOver) {
      const SoftRasterCounts drawn = CoveredColourEight(row, from, to, minX, s, rc);
      counts.filled += drawn.filled, counts.blended += drawn.blended;
      return;
    }
#endif
    if (innerKnown) {
      inFrom = std::max(inFrom, from), inTo = std::min(inTo, to);
    } else {
      inFrom = from, inTo = to;
      if (aaCount) ClipRow(edges, n, 1, minX, inFrom, inTo);
    }
    inFrom = std::max(inFrom, leftmost), inTo = std::min(inTo, rightmost);
    if (wholeTexturedRows && !hiddenOver) {
      // Covered whole between inFrom and inTo; the edges' share is worked out outside.
      coverage.assign(size_t(to - from + 1), 1.0f);
      auto edgePixels = [&](int p, int q) {
        for (int x = p; x <= q; ++x) coverage[size_t(x - from)] = rc.At(x, minX);
      };
      if (inFrom > inTo) {
        edgePixels(from, to);
      } else {
        edgePixels(from, inFrom - 1);
        edgePixels(inTo + 1, to);
      }
      TintedSpan(row, from, to, fy, s, coverage.data());
    } else if (inFrom > inTo) {
      PartialSpan(row, from, to, minX, fy, s, rc);
    } else {
      if (from < inFrom) PartialSpan(row, from, inFrom - 1, minX, fy, s, rc);
      KeptOrFullSpan(row, inFrom, inTo, y, s, kept);
      if (inTo < to) PartialSpan(row, inTo + 1, to, minX, fy, s, rc);
    }
  };

#if defined(HIKAYA_RASTER_AVX2)
  if (outlineOnly && n <= 4 && HasAvx2()) {
    WalkOutline(edges, n, minX, maxX, minY, lastY, clip.y0, rc, drawRow);  // from the first row drawn
    return;
  }
#endif
  int at = minY;  // the row the edges are at
  for (OwnRowWalk w(std::max(minY, clip.y0)); w.y <= lastY; w.Next()) {
    const int y = w.y;
    if (y != at)
      for (int k = 0; k < n; ++k) edges[k].Down(y - at);
    at = y + 1;
    int from = minX, to = maxX, inFrom = minX, inTo = maxX;
    if (outlineOnly) RowFromCrossings(edges, n, minX, from, to, inFrom, inTo);
    else ClipRow(edges, n, 0, minX, from, to);
    for (int i = 0; i < aaCount; ++i) rc.at[i] = float(aaEdges[i]->rowStart) * aaEdges[i]->toPixels + 0.5f;
    drawRow(y, from, to, inFrom, inTo, outlineOnly);
    for (int k = 0; k < n; ++k) edges[k].Down(1);
  }
}

// Whether corners `c` (a fan from the first) make a convex polygon, wound one way and
// once round, on whose first three corners' plane every attribute lies: then it can be
// drawn as one shape and looks as its triangles would.
bool IsConvexAffine(const SoftVertex* c, int n, const SoftTexture* texture) {
  auto cross = [&](int i, int j, int k) {
    return double(c[j].x - c[i].x) * double(c[k].y - c[i].y) - double(c[k].x - c[i].x) * double(c[j].y - c[i].y);
  };
  const double first = cross(0, 1, 2);
  if (first == 0 || !std::isfinite(first)) return false;
  int turnsX = 0, turnsY = 0;
  for (int i = 0; i < n; ++i) {
    const SoftVertex &a = c[i], &b = c[(i + 1) % n], &d = c[(i + 2) % n];
    if (a.x == b.x && a.y == b.y) return false;
    if (cross(i, (i + 1) % n, (i + 2) % n) * first < 0) return false;
    // Once round: the edges' direction changes sign at most twice on each axis.
    turnsX += (b.x - a.x) * (d.x - b.x) < 0;
    turnsY += (b.y - a.y) * (d.y - b.y) < 0;
  }
  if (turnsX > 2 || turnsY > 2) return false;
  const float inverseArea = 1.0f / ((c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y));
  const float w = texture ? float(texture->width) : 0.0f, h = texture ? float(texture->height) : 0.0f;
  struct Attribute {
    float (*of)(const SoftVertex&);
    float scale, tolerance;
  };
  const Attribute attributes[] = {
      {[](const SoftVertex& p) { return p.u; }, w, 1.0f / 256}, {[](const SoftVertex& p) { return p.v; }, h, 1.0f / 256},
      {[](const SoftVertex& p) { return float(p.r); }, 1, 0.5f}, {[](const SoftVertex& p) { return float(p.g); }, 1, 0.5f},
      {[](const SoftVertex& p) { return float(p.b); }, 1, 0.5f}, {[](const SoftVertex& p) { return float(p.a); }, 1, 0.5f},
  };
  for (const Attribute& at : attributes) {
    if (at.scale == 0) continue;
    const Plane p = MakePlane(c[0], c[1], c[2], at.of(c[0]) * at.scale, at.of(c[1]) * at.scale, at.of(c[2]) * at.scale,
                              inverseArea);
    for (int i = 3; i < n; ++i)
      if (!(std::abs(p.At(c[i].x - 0.5f, c[i].y - 0.5f) - at.of(c[i]) * at.scale) <= at.tolerance)) return false;
  }
  return true;
}

// Drawing a list ----------------------------------------------------------------------------------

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

void SoftRasterForgetPictures() { PictureCache::forgotten.fetch_add(1, std::memory_order_release); }

void SoftHidden::Add(const SoftRect& r) {
  auto area = [](const SoftRect& q) { return int64_t(q.x1 - q.x0) * int64_t(q.y1 - q.y0); };
  if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
  if (count < kMost) {
    rects[count++] = r;
    return;
  }
  SoftRect* smallest = &rects[0];
  for (SoftRect& q : rects)
    if (area(q) < area(*smallest)) smallest = &q;
  if (area(r) > area(*smallest)) *smallest = r;
}

namespace {

// One shape of a draw, as found in its triangles: a rectangle, a convex polygon or a
// triangle alone, with the index where the next begins.
struct Shape {
  enum Kind { kRect, kPolygon, kTriangle } kind = kTriangle;
  int next = 0;
  SoftVertex c[kMaxCorners];
  int corners = 0;
  unsigned aa = 0;
  float box[4] = {};  // a rectangle's bounds
};

// The shape that begins at index `i`.
Shape FindShape(const SoftTexture* texture, const SoftVertex* vertices, const int* indices, int indexCount, int i) {
  Shape shape;
  const int i0 = indices[i];
  // A fan of triangles (a, b, c), (a, c, d), …: how polygons are listed.
  int m = 1;
  while (m < kMaxCorners - 2 && i + 3 * m + 2 < indexCount && indices[i + 3 * m] == i0 &&
         indices[i + 3 * m + 1] == indices[i + 3 * m - 1])
    ++m;
  if (m >= 2) {
    const int n = m + 2;
    int ids[kMaxCorners];
    SoftVertex c[kMaxCorners];
    ids[0] = i0, ids[1] = indices[i + 1];
    for (int k = 0; k < m; ++k) ids[k + 2] = indices[i + 3 * k + 2];
    for (int k = 0; k < n; ++k) c[k] = vertices[ids[k]];
    // The outline's edges in the triangles that hold them, antialiased on the same terms.
    unsigned outline = 0;
    for (int k = 0; k < n; ++k) {
      const int t = k == 0 ? i : (k == n - 1 ? i + 3 * (m - 1) : i + 3 * (k - 1));
      if (!SharedWithNeighbour(indices, indexCount, t, ids[k], ids[(k + 1) % n])) outline |= 1u << k;
    }
    // A corner repeated (where a mask's corner cuts the shape) has an edge of no length
    // after it: it is left out, the edge before it running on to the next corner.
    unsigned aa = 0;
    int corners = 0;
    for (int k = 0; k < n; ++k) {
      const SoftVertex &p = c[k], &q = c[(k + 1) % n];
      if (p.x == q.x && p.y == q.y) continue;
      shape.c[corners] = p;
      if (outline >> k & 1u) aa |= 1u << corners;
      ++corners;
    }
    shape.corners = corners;
    shape.next = i + 3 * m;
    int sides[4];
    if (corners == 4 && IsPlainRect(shape.c, texture, shape.box, sides)) {
      shape.kind = Shape::kRect;
      for (int k = 0; k < 4; ++k)
        if (aa >> sides[k] & 1u) shape.aa |= 1u << k;
      return shape;
    }
    if (corners >= 3 && IsConvexAffine(shape.c, corners, texture)) {
      shape.kind = Shape::kPolygon;
      shape.aa = aa;
      return shape;
    }
  }
  // A triangle alone, or the first of a fan that is not one convex shape.
  const int i1 = indices[i + 1], i2 = indices[i + 2];
  shape.kind = Shape::kTriangle;
  shape.aa = 0;
  if (!SharedWithNeighbour(indices, indexCount, i, i0, i1)) shape.aa |= 1u;
  if (!SharedWithNeighbour(indices, indexCount, i, i1, i2)) shape.aa |= 2u;
  if (!SharedWithNeighbour(indices, indexCount, i, i2, i0)) shape.aa |= 4u;
  shape.c[0] = vertices[i0], shape.c[1] = vertices[i1], shape.c[2] = vertices[i2];
  shape.corners = 3;
  shape.next = i + 3;
  return shape;
}

void DrawShape(const SoftTarget& target, const SoftTexture* texture, const Shape& shape) {
  if (shape.kind == Shape::kRect) {
    Shader s;
    MakeShader(s, texture, shape.c[0], shape.c[1], shape.c[2]);
    if (!(s.flat && s.a == 0)) DrawRect(target, s, texture, shape.box[0], shape.box[1], shape.box[2], shape.box[3], shape.aa);
  } else {
    DrawPolygon(target, texture, shape.c, shape.corners, shape.aa);
  }
}

// The whole pixels a rectangle covers with opaque colour (one colour of full alpha, or full
// alpha over an opaque texture), if it does.
bool OpaqueCover(const SoftTexture* texture, const Shape& shape, int width, int height, SoftRect& cover) {
  if (shape.kind != Shape::kRect || shape.c[0].a != 255) return false;  // its corners share a colour
  if (texture && texture->rgba && texture->width > 0 && texture->height > 0 && !texture->opaque) return false;
  auto bound = [](float f, int hi) { return int(std::clamp(f, 0.0f, float(hi))); };
  cover = {bound(std::ceil(shape.box[0]), width), bound(std::ceil(shape.box[1]), height),
           bound(std::floor(shape.box[2]), width), bound(std::floor(shape.box[3]), height)};
  return cover.x0 < cover.x1 && cover.y0 < cover.y1;
}

}  // namespace

void SoftRasterAllowAvx2(bool allow) {
#if defined(HIKAYA_RASTER_AVX2)
  avx2Used = allow && avx2Present;
#else
  (void)allow;
#endif
}

void FillTarget(const SoftTarget& target, uint32_t argb) {
  if (!target.pixels || target.width <= 0 || target.height <= 0) return;
  const int x0 = std::max(clip.x0, 0), x1 = std::min(clip.x1, target.width);
  const int y0 = std::max(clip.y0, 0), y1 = std::min(clip.y1, target.height);
  if (x0 >= x1 || y0 >= y1) return;
  ForOwnRuns(y0, y1 - 1, [&](int a, int b) {
    counts.filled += uint64_t(x1 - x0) * uint64_t(b - a + 1);
    if (target.pitch == target.width && x0 == 0 && x1 == target.width) {  // one run, no row ends
      Fill(target.pixels + size_t(a) * size_t(target.pitch), target.pixels + size_t(b + 1) * size_t(target.pitch), argb);
      return;
    }
    for (int y = a; y <= b; ++y) {
      uint32_t* row = target.pixels + size_t(y) * size_t(target.pitch);
      Fill(row + x0, row + x1, argb);
    }
  });
}

void SoftRasterClip(const SoftRect* part) { clip = part ? *part : SoftRect{0, 0, 1 << 30, 1 << 30}; }

void AddOpaqueCovers(const SoftTexture* texture, const SoftVertex* vertices, const int* indices, int indexCount,
                     int width, int height, SoftHidden& into) {
  SoftRect cover;
  for (int i = 0; i + 2 < indexCount;) {
    const Shape shape = FindShape(texture, vertices, indices, indexCount, i);
    if (OpaqueCover(texture, shape, width, height, cover)) into.Add(cover);
    i = shape.next;
  }
}

namespace {

// A shape found, with what the opaque shapes after it hide and the rows it may touch (its
// antialiased edges' pixel beyond its corners included).
struct FoundShape {
  Shape shape;
  SoftHidden under;
  float top = 0, bottom = 0;
};

// A draw's shapes, found by the first thread that reaches the draw with none finding them.
struct DrawShapes {
  enum { kUnfound, kFinding, kFound };
  std::atomic<int> state{kUnfound};
  std::vector<FoundShape> shapes;
  float top = 0, bottom = -1;  // the rows its shapes may touch, all together
};

}  // namespace

struct SoftBatchShapes::Found {
  SoftTarget target;
  const SoftDraw* draws = nullptr;
  size_t count = 0;
  std::unique_ptr<DrawShapes[]> each;
  size_t room = 0;

  // The shapes of draw k, for the thread that has taken them to find.
  void FindDraw(size_t k) {
    const SoftDraw& d = draws[k];
    const SoftTexture* texture = d.textured ? &d.texture : nullptr;
    std::vector<FoundShape>& shapes = each[k].shapes;
    shapes.clear();
    each[k].top = INFINITY, each[k].bottom = -INFINITY;
    for (int i = 0; i + 2 < d.indexCount;) {
      FoundShape& found = shapes.emplace_back();
      found.shape = FindShape(texture, d.vertices, d.indices, d.indexCount, i);
      i = found.shape.next;
      float lo = found.shape.c[0].y, hi = lo;
      for (int c = 1; c < found.shape.corners; ++c) lo = std::min(lo, found.shape.c[c].y), hi = std::max(hi, found.shape.c[c].y);
      // A corner not finite may touch any row (and is refused when drawn).
      const bool finite = std::isfinite(lo) && std::isfinite(hi);
      found.top = finite ? std::floor(lo - 1) : -INFINITY;
      found.bottom = finite ? std::ceil(hi + 1) : INFINITY;
      each[k].top = std::min(each[k].top, found.top), each[k].bottom = std::max(each[k].bottom, found.bottom);
    }
    SoftHidden acc = d.hidden ? *d.hidden : SoftHidden{};
    SoftRect cover;
    for (size_t j = shapes.size(); j-- > 0;) {
      shapes[j].under = acc;
      if (OpaqueCover(texture, shapes[j].shape, target.width, target.height, cover)) acc.Add(cover);
    }
  }
  // Takes draw k's shapes to find if no thread has.
  bool Take(size_t k) {
    int unfound = DrawShapes::kUnfound;
    return each[k].state.load(std::memory_order_relaxed) == unfound &&
           each[k].state.compare_exchange_strong(unfound, DrawShapes::kFinding, std::memory_order_acquire);
  }
  bool IsFound(size_t k) const { return each[k].state.load(std::memory_order_acquire) == DrawShapes::kFound; }
  void MarkFound(size_t k) { each[k].state.store(DrawShapes::kFound, std::memory_order_release); }
  // Draw k's shapes, found by this thread or another. While another finds them, this one
  // finds those of later draws that no thread has taken yet, then waits.
  const std::vector<FoundShape>& ShapesOf(size_t k) {
    if (IsFound(k)) return each[k].shapes;
    if (Take(k)) {
      FindDraw(k);
      MarkFound(k);
      return each[k].shapes;
    }
    for (size_t j = k + 1; j < count && !IsFound(k); ++j)
      if (Take(j)) FindDraw(j), MarkFound(j);
    for (int spin = 0; !IsFound(k); ++spin) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      if (spin % 256 == 255) std::this_thread::yield();  // the finder may have lost its core
    }
    return each[k].shapes;
  }
};

SoftBatchShapes::SoftBatchShapes() : found_(std::make_unique<Found>()) {}
SoftBatchShapes::~SoftBatchShapes() = default;

void SoftBatchShapes::Reset(const SoftTarget& target, const SoftDraw* draws, size_t count) {
  Found& f = *found_;
  f.target = target, f.draws = draws, f.count = count;
  if (count > f.room) {
    f.each = std::make_unique<DrawShapes[]>(count);
    f.room = count;
  }
  for (size_t k = 0; k < count; ++k) f.each[k].state.store(DrawShapes::kUnfound, std::memory_order_relaxed);
}

namespace {

// Draws the batch's shapes that reach the part drawn into and the rows this thread draws
// (a shape between them is not set up at all).
void DrawFound(const SoftTarget& target, SoftBatchShapes::Found& f) {
  // The rows drawn lie between these; within them, one run of rows (the runs of a batch
  // taken one at a time) needs no further look at which rows are this thread's.
  const bool oneRun = own.period == 0 || own.offset + own.period >= target.height;
  const int first = OwnFrom(std::max(clip.y0, 0));
  const int last = oneRun ? std::min(clip.y1 - 1, OwnRunEnd(first)) : clip.y1 - 1;
  for (size_t k = 0; k < f.count; ++k) {
    const SoftTexture* texture = f.draws[k].textured ? &f.draws[k].texture : nullptr;
    const std::vector<FoundShape>& shapes = f.ShapesOf(k);
    // A draw (a caption's line of glyphs, an icon) wholly above or below the rows: none of
    // its shapes is looked at.
    if (f.each[k].bottom < float(first) || f.each[k].top > float(last)) continue;
    for (const FoundShape& found : shapes) {
      if (found.bottom < float(first) || found.top > float(last)) continue;
      if (!oneRun && float(OwnFrom(std::max(clip.y0, int(std::max(found.top, 0.0f))))) > found.bottom) continue;
      hidden = found.under;
      DrawShape(target, texture, found.shape);
    }
  }
  hidden = {};
}

// The shapes of draws that the calling thread draws alone.
SoftBatchShapes& ShapesDrawnAlone(const SoftTarget& target, const SoftDraw* draws, size_t count) {
  thread_local SoftBatchShapes shapes;
  shapes.Reset(target, draws, count);
  return shapes;
}

}  // namespace

void RasterizeTrianglesUnder(const SoftTarget& target, const SoftTexture* texture, const SoftVertex* vertices,
                             const int* indices, int indexCount, const SoftHidden* after) {
  if (!target.pixels || target.width <= 0 || target.height <= 0) return;
  SoftDraw draw;
  if (texture) draw.texture = *texture, draw.textured = true;
  draw.vertices = vertices, draw.indices = indices, draw.indexCount = indexCount, draw.hidden = after;
  DrawFound(target, ShapesDrawnAlone(target, &draw, 1).found());
}

void RasterizeTriangles(const SoftTarget& target, const SoftTexture* texture, const SoftVertex* vertices,
                        const int* indices, int indexCount) {
  RasterizeTrianglesUnder(target, texture, vertices, indices, indexCount, nullptr);
}

struct SoftKeptRows::Cache {
  PictureCache pictures;
};

SoftKeptRows::SoftKeptRows() : cache_(std::make_unique<Cache>()) {}
SoftKeptRows::~SoftKeptRows() = default;

SoftRasterCounts RasterizeRows(const SoftTarget& target, SoftBatchShapes& shapes, const SoftRect& part,
                               const SoftRows& rows, SoftKeptRows* kept) {
  const SoftRasterCounts countedBefore = counts;
  const SoftRows ownBefore = own;
  PictureCache* const picturesBefore = rowsPictures;
  rowsPictures = kept ? &kept->cache().pictures : nullptr;
  counts = {};
  const bool runs = rows.period > 0 && rows.rows >= 1 && rows.rows <= rows.period && rows.offset >= 0 &&
                    rows.offset < rows.period;
  own = runs ? rows : SoftRows{};
  if (target.pixels && target.width > 0 && target.height > 0 && part.x0 < part.x1 && part.y0 < part.y1) {
    const SoftRect clipBefore = clip;
    clip = part;
    DrawFound(target, shapes.found());
    clip = clipBefore;
  }
  const SoftRasterCounts drawn = counts;
  counts = countedBefore, own = ownBefore, rowsPictures = picturesBefore;
  return drawn;
}

SoftRasterCounts RasterizeRows(const SoftTarget& target, const SoftDraw* draws, size_t count, const SoftRect& part,
                               const SoftRows& rows) {
  return RasterizeRows(target, ShapesDrawnAlone(target, draws, count), part, rows, nullptr);
}

}  // namespace engine
