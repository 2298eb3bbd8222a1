#pragma once
// Reducing decoded images to the size they are shown at, by area average.
//
// Art is often drawn larger than any screen shows it: a page of 1280 × 1600 shown on a
// screen of 1280 × 800 is never drawn larger than 640 × 800, and held at its own size it
// costs four times the memory for nothing. Reduced once, when it is decoded, it costs what
// art of the right size costs.
//
// Each output pixel is the weighted mean of the source pixels it covers, source pixels cut
// by its edges counting for the part inside. Images with translucent pixels are averaged
// premultiplied, so a transparent pixel (whatever colour it stores) does not darken its
// opaque neighbours; opaque images are averaged as they are. Any thread may call these:
// they touch no engine object.
//
//   DecodedImage page = *Texture::DecodeImage(bytes, size, &error);   // 1280 × 1600
//   ReduceToFit(page, {1280, 800});                                    // now 640 × 800

#include "engine/render/texture.h"

namespace engine {

struct ImageSize {
  int width = 0;   // pixels
  int height = 0;  // pixels
  bool operator==(const ImageSize&) const = default;
};

// The size an image of `size` is held at within `bound`: scaled by min(bound.width / width,
// bound.height / height), aspect kept (rounded to whole pixels, at least 1), when that is
// below 1; its own size when it fits. A bound with a side below 1 (no screen known) bounds
// nothing.
ImageSize FitWithin(ImageSize size, ImageSize bound);

// The image resized to width × height by area average, in its format; the result's source
// size is the image's own (or the source size it already carried). Meant for reductions; a
// side made larger repeats the source pixel under each output pixel. None for an empty
// image or a size below 1 × 1.
std::optional<DecodedImage> ResizeByAreaAverage(const DecodedImage& image, int width, int height);

// Reduces the image in place to FitWithin(its size, bound) when it does not fit, recording
// its stored size as the source size. An image that fits is left exactly as it is. True
// when it was reduced.
bool ReduceToFit(DecodedImage& image, ImageSize bound);

// A texture whose pixels were reduced for a smaller bound than this one: decoding its image
// again at this bound gives more pixels (a window made larger, the screen turned). False for
// art that was never reduced, and for a texture already held at this bound or above it.
bool ReducedBelow(const Texture& texture, ImageSize bound);

}  // namespace engine
