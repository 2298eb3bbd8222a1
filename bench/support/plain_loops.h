#pragma once
// The limit a frame of the rasteriser is set against: the pixel work it counted (pixels
// written opaque, pixels blended, texels read) done by plain loops the compiler vectorises,
// on a screen and a page buffer of the given sizes. Opaque pixels are a fill, blended ones
// a blend of a page's texel for as many as read one and of a constant colour for the rest,
// and the texels read beyond one a blended pixel (the other three of a filtered sample) a
// sequential sum over the page.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/soft_raster.h"

namespace bench_support {

class PlainLoops {
 public:
  PlainLoops(const engine::SoftRasterCounts& perFrame, size_t screenPixels, size_t pagePixels)
      : work_(perFrame), target_(screenPixels, 0xFF336699u), page_(pagePixels, 0x80402010u) {}

  void Frame() {
    const size_t screen = target_.size();
    for (uint64_t left = work_.filled; left;) {
      const size_t n = std::min<uint64_t>(left, screen);
      std::fill(target_.begin(), target_.begin() + ptrdiff_t(n), 0xFFFFFFFFu);
      left -= n;
    }
    const uint32_t constant = 0x80FFFFFFu;
    uint64_t texels = work_.texelsRead;
    for (uint64_t left = work_.blended; left;) {
      const size_t n = std::min<uint64_t>({left, screen, page_.size()});
      const size_t reads = std::min<uint64_t>(texels, n);
      BlendTexels(target_.data(), page_.data(), reads);
      BlendConstant(target_.data() + reads, constant, n - reads);
      texels -= reads;
      left -= n;
    }
    uint64_t sum = 0;
    while (texels) {
      const size_t n = std::min<uint64_t>(texels, page_.size());
      for (size_t i = 0; i < n; ++i) sum += page_[i];
      texels -= n;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(target_.data());
    benchmark::ClobberMemory();
  }

 private:
  static uint32_t Over(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24, inv = 255 - a;
    const uint32_t rb = ((d & 0xFF00FFu) * inv + (s & 0xFF00FFu) * a) >> 8 & 0xFF00FFu;
    const uint32_t g = ((d & 0xFF00u) * inv + (s & 0xFF00u) * a) >> 8 & 0xFF00u;
    return 0xFF000000u | rb | g;
  }
  // Two loops rather than one with a source step, which the compiler leaves scalar; built
  // for AVX2 as well, as the rasteriser's filtered spans are (SSE2 has no 32-bit multiply).
  __attribute__((target_clones("avx2", "default"))) static void BlendTexels(uint32_t* dst, const uint32_t* src, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = Over(dst[i], src[i]);
  }
  __attribute__((target_clones("avx2", "default"))) static void BlendConstant(uint32_t* dst, uint32_t colour, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = Over(dst[i], colour);
  }

  engine::SoftRasterCounts work_;
  std::vector<uint32_t> target_, page_;
};

}  // namespace bench_support
