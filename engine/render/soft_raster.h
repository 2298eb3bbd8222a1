#pragma once
// Textured, vertex-coloured, alpha-blended triangles rasterised straight into a 32-bit
// ARGB pixel buffer: the headless screen's drawing path.
//
// SDL's software renderer takes a fast copy for axis-aligned rectangles but draws every
// other triangle through a slow general path, which made a frame of the page curl (pages
// rotated under rotated masks) several times dearer than a frame at rest. This rasteriser
// walks edge functions in fixed point (8 sub-pixel bits) with attribute planes stepped per
// pixel; shared edges belong to exactly one of their triangles, so the two halves of a
// translucent quad never blend twice along their diagonal. Sampling is nearest-texel, as
// SDL's software path does, so both headless paths draw the same pictures.

#include <cstdint>

namespace engine {

// Laid out exactly like SDL_Vertex: position in pixels (origin top-left), colour, and
// texture coordinates (origin top-left).
struct SoftVertex {
  float x, y;
  uint8_t r, g, b, a;
  float u, v;
};

struct SoftTarget {
  uint32_t* pixels = nullptr;  // ARGB8888
  int width = 0;
  int height = 0;
  int pitch = 0;  // pixels per row
};

struct SoftTexture {
  const uint8_t* rgba = nullptr;  // R, G, B, A bytes, top row first
  int width = 0;
  int height = 0;
};

// Draws `indexCount / 3` triangles; `texture` may be null for untextured geometry.
// Indices must be valid for `vertices` (the caller checks).
void RasterizeTriangles(const SoftTarget& target, const SoftTexture* texture, const SoftVertex* vertices,
                        const int* indices, int indexCount);

}  // namespace engine
