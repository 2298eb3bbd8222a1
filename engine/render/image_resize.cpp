#include "engine/render/image_resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

static_assert(sizeof(Color32) == 4, "the loops read a pixel as its four bytes r, g, b, a");

// Which source pixels of one axis each output pixel covers, and by how much. In units of
// 1 / outputs of a source pixel, source pixel i spans [i·out, (i+1)·out) and output pixel o
// spans [o·in, (o+1)·in): the overlaps are whole numbers, so the weights of one output
// pixel sum to exactly one before they are made floats.
struct AxisWeights {
  std::vector<int> first;     // first source pixel of each output pixel
  std::vector<int> count;     // source pixels it covers
  std::vector<float> weight;  // `stride` per output pixel: each covered source pixel's share
  int stride = 0;

  AxisWeights(int in, int out) : first(size_t(out)), count(size_t(out)) {
    const int64_t src = in, dst = out;
    stride = int((src + dst - 1) / dst) + 1;
    weight.assign(size_t(out) * size_t(stride), 0.0f);
    for (int64_t o = 0; o < dst; ++o) {
      const int64_t lo = o * src, hi = (o + 1) * src;
      const int64_t a = lo / dst, b = (hi - 1) / dst;
      first[size_t(o)] = int(a);
      count[size_t(o)] = int(b - a + 1);
      for (int64_t i = a; i <= b; ++i) {
        const int64_t overlap = std::min(hi, (i + 1) * dst) - std::max(lo, i * dst);
        weight[size_t(o) * size_t(stride) + size_t(i - a)] = float(double(overlap) / double(src));
      }
    }
  }
};

// acc[i] += w · src[i] over a row of channels: the loop the reduction spends its time in,
// kept plain so that it vectorises.
void Accumulate(float* __restrict acc, const uint8_t* __restrict src, float w, size_t n) {
  for (size_t i = 0; i < n; ++i) acc[i] += w * float(src[i]);
}
void Accumulate(float* __restrict acc, const float* __restrict src, float w, size_t n) {
  for (size_t i = 0; i < n; ++i) acc[i] += w * src[i];
}

// A row's colours multiplied by their alpha (0 .. 255 scale), alpha as it is.
void Premultiply(float* __restrict out, const uint8_t* __restrict px, size_t pixels) {
  constexpr float k = 1.0f / 255.0f;
  for (size_t i = 0; i < pixels; ++i) {
    const float a = float(px[4 * i + 3]);
    out[4 * i + 0] = float(px[4 * i + 0]) * a * k;
    out[4 * i + 1] = float(px[4 * i + 1]) * a * k;
    out[4 * i + 2] = float(px[4 * i + 2]) * a * k;
    out[4 * i + 3] = a;
  }
}

// Rounded and clamped without a branch (min and max, not a comparison the pixels decide).
// One output row from the averaged source rows: each output pixel the weighted sum of
// `taps` source pixels from its first. Taps past those covered weigh zero (and read the
// zeros padding the row), so the loop has a length the compiler knows and unrolls.
template <int taps>
void SumAcross(float* __restrict out, const float* __restrict column, const int* first, const float* weights,
               int width) {
  for (int x = 0; x < width; ++x) {
    const float* src = column + size_t(first[x]) * 4;
    const float* w = weights + size_t(x) * taps;
    float r = 0, g = 0, b = 0, a = 0;
    for (int k = 0; k < taps; ++k) {
      r += w[k] * src[4 * k + 0];
      g += w[k] * src[4 * k + 1];
      b += w[k] * src[4 * k + 2];
      a += w[k] * src[4 * k + 3];
    }
    out[4 * x + 0] = r;
    out[4 * x + 1] = g;
    out[4 * x + 2] = b;
    out[4 * x + 3] = a;
  }
}

uint8_t ToByte(float v) { return uint8_t(std::min(std::max(v + 0.5f, 0.0f), 255.0f)); }

}  // namespace

ImageSize FitWithin(ImageSize size, ImageSize bound) {
  if (size.width < 1 || size.height < 1 || bound.width < 1 || bound.height < 1) return size;
  if (size.width <= bound.width && size.height <= bound.height) return size;
  // The side that binds is held at the bound exactly; the other follows the aspect.
  const double sx = double(bound.width) / size.width, sy = double(bound.height) / size.height;
  if (sx <= sy)
    return {bound.width, std::clamp(int(std::lround(size.height * sx)), 1, bound.height)};
  return {std::clamp(int(std::lround(size.width * sy)), 1, bound.width), bound.height};
}

std::optional<DecodedImage> ResizeByAreaAverage(const DecodedImage& image, int width, int height) {
  if (image.width < 1 || image.height < 1 || width < 1 || height < 1 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height))
    return std::nullopt;
  const AxisWeights across(image.width, width), down(image.height, height);
  // Opaque art (every page) is averaged as it is; anything translucent premultiplied.
  const bool straight = image.opaque || image.format == TextureFormat::RGB24;
  const size_t channels = size_t(image.width) * 4;

  DecodedImage out;
  out.width = width;
  out.height = height;
  out.format = image.format;
  out.pixels.resize(size_t(width) * size_t(height));
  out.sourceWidth = image.sourceWidth > 0 ? image.sourceWidth : image.width;
  out.sourceHeight = image.sourceHeight > 0 ? image.sourceHeight : image.height;

  // The output row's source rows, averaged; padded for the taps past the last pixel.
  std::vector<float> column(channels + size_t(across.stride) * 4, 0.0f);
  std::vector<float> sums(size_t(width) * 4);
  std::vector<float> premultiplied(straight ? 0 : channels);
  uint8_t alphas = 255;
  for (int y = 0; y < height; ++y) {
    std::fill(column.begin(), column.begin() + ptrdiff_t(channels), 0.0f);
    for (int k = 0; k < down.count[size_t(y)]; ++k) {
      const int row = down.first[size_t(y)] + k;
      const float w = down.weight[size_t(y) * size_t(down.stride) + size_t(k)];
      const auto* src = reinterpret_cast<const uint8_t*>(image.pixels.data() + size_t(row) * size_t(image.width));
      if (straight) {
        Accumulate(column.data(), src, w, channels);
      } else {
        Premultiply(premultiplied.data(), src, size_t(image.width));
        Accumulate(column.data(), premultiplied.data(), w, channels);
      }
    }
    Color32* dst = out.pixels.data() + size_t(y) * size_t(width);
    const int* first = across.first.data();
    const float* weights = across.weight.data();
    switch (across.stride) {
      case 2: SumAcross<2>(sums.data(), column.data(), first, weights, width); break;
      case 3: SumAcross<3>(sums.data(), column.data(), first, weights, width); break;
      case 4: SumAcross<4>(sums.data(), column.data(), first, weights, width); break;
      default:
        for (int x = 0; x < width; ++x) {
          float* sum = sums.data() + size_t(x) * 4;
          const float* w = weights + size_t(x) * size_t(across.stride);
          const float* src = column.data() + size_t(first[x]) * 4;
          std::fill(sum, sum + 4, 0.0f);
          for (int k = 0; k < across.count[size_t(x)]; ++k)
            for (int c = 0; c < 4; ++c) sum[c] += w[k] * src[4 * k + c];
        }
    }
    for (int x = 0; x < width; ++x) {
      const float* sum = sums.data() + size_t(x) * 4;
      if (straight) {
        dst[x] = {ToByte(sum[0]), ToByte(sum[1]), ToByte(sum[2]), ToByte(sum[3])};
      } else {
        // Back to straight colours; where nothing covers, transparent black.
        const float a = sum[3];
        const float k = a > 0.0f ? 255.0f / a : 0.0f;
        dst[x] = {ToByte(sum[0] * k), ToByte(sum[1] * k), ToByte(sum[2] * k), ToByte(a)};
        alphas &= dst[x].a;
      }
    }
  }
  out.opaque = straight ? image.opaque || image.format == TextureFormat::RGB24 : alphas == 255;
  return out;
}

bool ReduceToFit(DecodedImage& image, ImageSize bound) {
  const ImageSize size{image.width, image.height};
  const ImageSize fit = FitWithin(size, bound);
  if (fit == size) return false;
  std::optional<DecodedImage> reduced = ResizeByAreaAverage(image, fit.width, fit.height);
  if (!reduced) return false;
  image = std::move(*reduced);
  return true;
}

bool ReducedBelow(const Texture& texture, ImageSize bound) {
  const ImageSize source{texture.sourceWidth(), texture.sourceHeight()};
  const ImageSize held{texture.width(), texture.height()};
  if (source == held) return false;
  const ImageSize fit = FitWithin(source, bound);
  return fit.width > held.width || fit.height > held.height;
}

}  // namespace engine
