#pragma once
// Textured, vertex-coloured, alpha-blended triangles rasterised straight into a 32-bit
// ARGB pixel buffer: the headless screen's drawing path.
//
// SDL's software renderer takes a fast copy for axis-aligned rectangles but draws every
// other triangle through a slow general path, which made a frame of the page curl (pages
// rotated under rotated masks) several times dearer than a frame at rest. This rasteriser
// walks edge functions in fixed point (8 sub-pixel bits) with attribute planes stepped per
// pixel; shared edges belong to exactly one of their triangles, so the two halves of a
// translucent quad never blend twice along their diagonal, while the outline of a shape
// (every edge not shared with the triangle before or after it) is antialiased by the share
// of each pixel it covers, so a page turned at any angle has smooth edges. Textures are
// sampled bilinearly unless they ask for point sampling, like the windowed renderer.
//
// Spans are filled by plain loops without branches inside (opaque colours as fills,
// translucent ones premultiplied once, textures clamped once per span, four or eight
// pixels a step); only the pixels an antialiased edge crosses take the general per-pixel
// path. A fan of triangles that makes one convex shape (how polygons are listed) is drawn
// as that shape, an axis-aligned rectangle as a rectangle: the pixels are those its
// triangles would cover, with each row clipped once rather than split at the diagonals.

#include <cstddef>
#include <cstdint>
#include <memory>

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
  bool bilinear = true;  // false: nearest texel
  bool opaque = false;   // every alpha is 255: an untinted draw is a copy, not a blend
  // Who the pixels are and which change of them (0: not known, nothing kept): a large
  // picture drawn the same way frame after frame keeps its resampled pixels by these.
  uint64_t identity = 0;
  uint64_t revision = 0;
};

// What the rasteriser has done since these were last set to zero, for the benchmarks
// that set a frame against the same pixel work done by plain loops. Each thread counts its
// own; a batch adds what its threads drew to the caller's.
struct SoftRasterCounts {
  uint64_t filled = 0;      // pixels written opaque, the target not read
  uint64_t blended = 0;     // pixels blended over the target
  uint64_t texelsRead = 0;  // texels fetched: four per filtered sample, one per nearest
};
SoftRasterCounts& SoftRasterCounters();

// Whole pixels x0 ≤ x < x1, y0 ≤ y < y1 (rows from the top).
struct SoftRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Rectangles that draws still to come will cover with opaque pixels: what the rows of a
// shape cover whole inside them is not drawn. The few largest are kept.
struct SoftHidden {
  static constexpr int kMost = 4;
  SoftRect rects[kMost];
  int count = 0;
  void Add(const SoftRect& r);
};
// The part of the target that fills and draws write to, until set again (null: all of it).
// A pixel inside comes out as it does when the whole target is drawn (its texels and its
// coverage the same; a filtered one within a level of a channel, as spans of other lengths
// may take another of the filtering loops).
void SoftRasterClip(const SoftRect* part);

// Adds to `into` what the quads of a draw (two triangles on one diagonal of an axis-aligned
// rectangle: a, b, c, a, c, d) cover whole with opaque pixels on a `width` × `height`
// target: quads of one colour of full alpha, or of full alpha over an opaque texture.
void AddOpaqueCovers(const SoftTexture* texture, const SoftVertex* vertices, const int* indices, int indexCount,
                     int width, int height, SoftHidden& into);

// Draws `indexCount / 3` triangles as RasterizeTriangles does, leaving out what `hidden`
// (rectangles that later draws cover) and the draw's own later opaque quads lie over.
void RasterizeTrianglesUnder(const SoftTarget& target, const SoftTexture* texture, const SoftVertex* vertices,
                             const int* indices, int indexCount, const SoftHidden* hidden);

// One draw of a batch: what RasterizeTrianglesUnder takes (`texture` used when `textured`).
struct SoftDraw {
  SoftTexture texture;
  bool textured = false;
  const SoftVertex* vertices = nullptr;
  const int* indices = nullptr;
  int indexCount = 0;
  const SoftHidden* hidden = nullptr;
};

// Draws `draws` in order inside `part` of the target, as RasterizeTrianglesUnder would one
// after another, the target's rows shared out among the threads SoftRasterThreads allows
// (the calling thread among them) in runs of a few rows: on two threads each draws every
// other run, on more the runs go to the threads as they come free. A row is drawn whole by
// one thread with the same edges and the same spans, so every pixel comes out as one thread
// drawing everything draws it, but for a large picture's: each run keeps its own rows of
// the pictures (see SoftTexture::identity), so may hold one a frame longer or shorter than
// another, a kept pixel being within a level of one sampled afresh. What was drawn is added
// to the caller's SoftRasterCounters. The draws, their vertices and the textures' pixels must stay
// as they are until it returns. From one thread at a time (the main thread's frames).
void RasterizeBatch(const SoftTarget& target, const SoftDraw* draws, size_t count, const SoftRect& part);

// The rows one thread draws: runs of `rows` rows, one every `period` rows, the first at
// `offset` (0 ≤ offset < period, 1 ≤ rows ≤ period); a period of 0, or rows that do not
// fit these, is every row.
struct SoftRows {
  int offset = 0;
  int rows = 1;
  int period = 0;
  friend bool operator==(const SoftRows&, const SoftRows&) = default;
};
// A batch's rows `rows` inside `part`, drawn on the calling thread: one thread's share of
// RasterizeBatch. Large pictures are kept for those rows alone. Returns what it drew.
SoftRasterCounts RasterizeRows(const SoftTarget& target, const SoftDraw* draws, size_t count, const SoftRect& part,
                               const SoftRows& rows);

// A batch's draws as the shapes their triangles list (a rectangle, a convex polygon, a
// triangle), each with what the opaque shapes after it hide and the rows it may touch,
// for the threads that draw shares of the batch's rows: each draw's shapes are found once,
// by the first of them to reach it, rather than by every thread. The draws, their vertices
// and the textures' pixels must stay as they are while it is drawn from.
class SoftBatchShapes {
 public:
  SoftBatchShapes();
  ~SoftBatchShapes();
  SoftBatchShapes(const SoftBatchShapes&) = delete;
  SoftBatchShapes& operator=(const SoftBatchShapes&) = delete;

  // The batch of `draws` on `target` (its size settles what opaque shapes hide), none of
  // its shapes found yet. Not while a thread draws from it.
  void Reset(const SoftTarget& target, const SoftDraw* draws, size_t count);

  struct Found;
  Found& found() { return *found_; }

 private:
  std::unique_ptr<Found> found_;
};
// What some rows keep of large pictures from frame to frame (see SoftTexture::identity):
// the rows' own, whichever thread draws them, so that the rows of a batch can go to the
// threads as they come free.
class SoftKeptRows {
 public:
  SoftKeptRows();
  ~SoftKeptRows();
  SoftKeptRows(const SoftKeptRows&) = delete;
  SoftKeptRows& operator=(const SoftKeptRows&) = delete;

  struct Cache;
  Cache& cache() { return *cache_; }

 private:
  std::unique_ptr<Cache> cache_;
};

// RasterizeRows on a batch that other threads may be drawing other rows of at once, the
// pictures kept in `kept` (the same rows every frame) or, if null, by this thread.
SoftRasterCounts RasterizeRows(const SoftTarget& target, SoftBatchShapes& shapes, const SoftRect& part,
                               const SoftRows& rows, SoftKeptRows* kept);

// How many threads draw a batch, the caller's included: 0 (the default) takes the value of
// HIKAYA_RASTER_THREADS if set, otherwise the cores the process may run on, at most 16; 1
// draws on the calling thread alone. Call it between frames.
void SoftRasterThreads(int threads);
int SoftRasterThreadCount();

// Says a frame begins. If the one before drew a batch on several threads, another is likely
// soon: the threads, asleep between batches, wake now and wait awake a moment, so that the
// next batch need not wait for them. Costs the calling thread one wake at most; from the
// frames' thread.
void SoftRasterWakeAhead();

// Drops the resampled pictures kept for the frames to come (see SoftTexture::identity).
void SoftRasterForgetPictures();

// Whether filtered spans may use AVX2 where the processor has it (the default); off, they
// take the SSE2 loops every x86-64 has. For tests that compare the two.
void SoftRasterAllowAvx2(bool allow);

// Every pixel of the target set to `argb` (alpha included, nothing blended): a frame's clear.
void FillTarget(const SoftTarget& target, uint32_t argb);

// Draws `indexCount / 3` triangles; `texture` may be null for untextured geometry.
// Indices must be valid for `vertices` (the caller checks).
void RasterizeTriangles(const SoftTarget& target, const SoftTexture* texture, const SoftVertex* vertices,
                        const int* indices, int indexCount);

}  // namespace engine
