/*
 * Holds texture pixels in CPU memory, bottom row first, and passes changes on to the GPU side
 * through the detail functions. LoadFromFile shows the main path: ReadImageFile vets the header
 * and file length, LoadImage decodes through DecodeImage and adopts the result with SetImage, and
 * Apply uploads it. SetPixel and SetPixels32 call pixelsChanging before they touch the buffer, and
 * their changes wait for Apply or ApplySoon. Images from SDL and the display come top row first,
 * so decoding, encoding and read-back each flip the rows. A shared set of live textures, kept by
 * the constructors and destructor, backs the memory totals and ForEachLive.
 */
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/render/display.h"
#include "engine/render/gpu_internal.h"

namespace engine {

namespace {

// Live textures, for memory accounting and so the renderer can drop every GPU copy when it
// goes away.
// Never freed: a display or texture torn down by static destruction at exit must still find it.
std::unordered_set<Texture*>& liveTextures() {
  static auto* set = new std::unordered_set<Texture*>;
  return *set;
}

// Counts the format's nominal size. The CPU buffer holds four-byte Color32 values even for RGB24.
int bytesPerPixel(TextureFormat format) { return format == TextureFormat::RGB24 ? 3 : 4; }

// A write-only SDL stream appending to a byte vector (the PNG encoder writes to a stream).
struct VectorStream {
  // The stream borrows `bytes`, which has to outlive it. The write position lives in data2 as an
  // integer stored in the pointer, so no extra state needs allocating. Returns null when SDL
  // cannot allocate the stream.
  static SDL_RWops* Open(std::vector<uint8_t>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->hidden.unknown.data2 = nullptr;  // write position, as an offset
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
      return Sint64(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size());
    };
    // A position past the end is accepted without growing the vector; a later write fills the gap.
    // A position before the start is refused with -1 and the old one stays.
    rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
      auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
      auto pos = Sint64(reinterpret_cast<intptr_t>(ctx->hidden.unknown.data2));
      Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? pos : Sint64(v->size());
      Sint64 next = base + offset;
      if (next < 0) return -1;
      ctx->hidden.unknown.data2 = reinterpret_cast<void*>(intptr_t(next));
      return next;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* ptr, size_t size, size_t num) -> size_t {
      auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
      auto pos = size_t(reinterpret_cast<intptr_t>(ctx->hidden.unknown.data2));
      size_t n = size * num;
      // Grows only when the write runs past the end, so seeking back and writing overwrites bytes
      // in place. With 8 bytes held, a write of 4 at position 12 resizes to 16 and leaves bytes 8
      // to 11 zero.
      if (v->size() < pos + n) v->resize(pos + n);
      std::memcpy(v->data() + pos, ptr, n);
      ctx->hidden.unknown.data2 = reinterpret_cast<void*>(intptr_t(pos + n));
      return num;
    };
    // Frees the stream object alone; the vector and its bytes stay with the caller.
    rw->close = [](SDL_RWops* ctx) -> int {
      SDL_FreeRW(ctx);
      return 0;
    };
    return rw;
  }
};

// Pixel buffers are megabytes and come and go with the pages of a book. glibc serves such
// sizes from its heap once the first one has been freed (it raises its mapping threshold
// then), and a freed page stayed resident in the heap of the worker thread that decoded
// it, while trimming the main heap took milliseconds from the frame that let pages go:
// a book of large pages turned to its end held twice its pixels and stalled every turn.
// Mapped each on their own, a buffer goes back to the system when it is freed.
void MapLargeBuffersOnTheirOwn() {
#if defined(__GLIBC__)
  // The static initialiser makes the call once, however many textures are built. The threshold is
  // 1 MiB, the size of a 512 x 512 Color32 buffer, and setting it by hand also stops glibc from
  // adjusting it.
  static const bool once = [] { return mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1; }();
  (void)once;
#endif
}

bool imageLibraryReady() {
  // The outcome is kept for the life of the process, so a failed start is not tried again.
  // IMG_Init returns a mask of what is ready, hence the comparison with the wanted bits.
  static bool ready = [] {
    int want = IMG_INIT_PNG;
    return (IMG_Init(want) & want) == want;
  }();
  return ready;
}

}  // namespace

// Construction --------------------------------------------------------------------------------

Texture::Texture(int width, int height, TextureFormat format, bool mipChain, std::string name)
    : Object(std::move(name)) {
  // Has to come before Reinitialize allocates the first pixel buffer.
  MapLargeBuffersOnTheirOwn();
  liveTextures().insert(this);
  // A refused size falls back to 1 x 1, so width and height are at least 1. GetPixel's clamp needs
  // that, as its upper bound would otherwise be -1.
  if (!Reinitialize(width, height, format, mipChain)) Reinitialize(1, 1, format, mipChain);
}

Texture::~Texture() {
  detail::ReleaseGpu(*this);
  // Leaving the set is essential: memoryInUse and ForEachLive follow its pointers without checking
  // them.
  liveTextures().erase(this);
}

Texture::Texture(DecodedImage&& image, std::string name) : Object(std::move(name)) {
  liveTextures().insert(this);
  const size_t count = size_t(image.width) * size_t(image.height);
  // An image whose pixel count disagrees with its size is dropped for a blank 1 x 1 texture in the
  // same format.
  if (image.width < 1 || image.height < 1 || image.pixels.size() != count) {
    Reinitialize(1, 1, image.format, false);
    return;
  }
  takeImage(std::move(image));
}

// Does no checking: callers make sure that the pixel count equals width times height, which the
// indexing elsewhere relies on. The mip setting is left as it was.
void Texture::takeImage(DecodedImage&& image) {
  width_ = image.width;
  height_ = image.height;
  sourceWidth_ = image.sourceWidth;
  sourceHeight_ = image.sourceHeight;
  format_ = image.format;
  pixels_ = std::move(image.pixels);
  // Either the decoder's finding or the RGB24 format makes the texture opaque. Storing the answer
  // here spares isOpaque a scan of the pixels.
  opaque_ = image.opaque || format_ == TextureFormat::RGB24 ? Opacity::Opaque : Opacity::Translucent;
}

// A refused image leaves the current pixels, size and GPU copy as they were.
bool Texture::SetImage(DecodedImage&& image) {
  if (image.width < 1 || image.height < 1 || image.width > 16384 || image.height > 16384 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height)) {
    Debug::LogError("Texture: SetImage needs " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                        " pixels, got " + std::to_string(image.pixels.size()),
                    this);
    return false;
  }
  // As Reinitialize, without clearing a buffer about to be replaced.
  detail::ReleaseGpu(*this);
  // The new pixels count as unapplied until Apply or ApplySoon is called.
  pixelsApplied_ = false;
  takeImage(std::move(image));
  return true;
}

RenderTexture::RenderTexture(int width, int height, int depthBits, std::string name)
    : Texture(width, height, TextureFormat::RGBA32, false, std::move(name)), depthBits_(depthBits) {
  renderTarget_ = true;
}

// The size is checked before any member changes, so a false return leaves the texture intact. On
// success the old contents are lost and the new buffer is blank.
bool Texture::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
  // 16384 is beyond any GPU's texture limit; larger asks are mistakes or hostile files.
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    Debug::LogError("Texture: invalid size " + std::to_string(width) + " x " + std::to_string(height), this);
    return false;
  }
  detail::ReleaseGpu(*this);
  pixelsApplied_ = false;
  width_ = width;
  height_ = height;
  // Blank pixels have no decoded source, so a size left from an earlier image must not linger.
  sourceWidth_ = sourceHeight_ = 0;
  format_ = format;
  mipChain_ = mipChain;
  clearPixels();
  return true;
}

void Texture::clearPixels() {
  pixelsChanging();
  // RGB24 keeps the rule that its stored alpha is 255, which makes its blank opaque black; other
  // formats start fully transparent.
  Color32 blank = format_ == TextureFormat::RGB24 ? Color32{0, 0, 0, 255} : Color32{0, 0, 0, 0};
  pixels_.assign(size_t(width_) * size_t(height_), blank);
}

int Texture::mipmapCount() const {
  if (!mipChain_) return 1;
  int levels = 1;
  // Halves the longer side, rounding down, until it reaches 1: 256 x 64 gives 9 levels, and a
  // longer side of 5 goes 5, 2, 1 for 3 levels.
  for (int size = std::max(width_, height_); size > 1; size /= 2) ++levels;
  return levels;
}

void Texture::setFilterMode(FilterMode mode) {
  // Setting the same mode again returns early and leaves the GPU side alone.
  if (filter_ == mode) return;
  filter_ = mode;
  detail::FilterChanged(*this);
}

// Pixels ----------------------------------------------------------------------------------------

Color32 Texture::GetPixel(int x, int y) const {
  // Reads outside the texture return the nearest edge pixel, so x = -3 reads column 0. SetPixel
  // differs: it ignores such coordinates.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void Texture::SetPixel(int x, int y, Color32 color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (format_ == TextureFormat::RGB24) color.a = 255;
  // Comes before the write, while the buffer still holds the old contents. The same order holds in
  // both whole-buffer setters.
  pixelsChanging();
  pixels_[size_t(y) * size_t(width_) + size_t(x)] = color;
}

// Replaces the whole buffer and never resizes: a count other than the current one is logged and
// nothing changes. Rows run from the bottom up.
bool Texture::SetPixels32(const std::vector<Color32>& pixels) {
  if (pixels.size() != pixels_.size()) {
    Debug::LogError("Texture: SetPixels32 needs " + std::to_string(pixels_.size()) + " pixels, got " +
                        std::to_string(pixels.size()),
                    this);
    return false;
  }
  pixelsChanging();
  pixels_ = pixels;
  if (format_ == TextureFormat::RGB24)
    for (auto& p : pixels_) p.a = 255;
  return true;
}

bool Texture::SetPixels32(std::vector<Color32>&& pixels) {
  // The copying overload sees the same mismatch, logs it and returns false, so the caller's vector
  // is not moved from.
  if (pixels.size() != pixels_.size()) return SetPixels32(std::as_const(pixels));  // refused, logged
  // Passes the outgoing buffer along before the move below replaces it; afterwards the old pixels
  // could no longer be reached through pixels_.
  pixelsChanging(&pixels_);
  pixels_ = std::move(pixels);
  if (format_ == TextureFormat::RGB24)
    for (auto& p : pixels_) p.a = 255;
  return true;
}

void Texture::keepAppliedPixels(std::vector<Color32>* replaced) {
  // Undoes the flag that Apply and ApplySoon set, since the CPU pixels are about to differ from
  // the applied ones.
  pixelsApplied_ = false;
  detail::KeepAppliedPixels(*this, replaced);
}

bool Texture::isOpaque() const {
  if (format_ == TextureFormat::RGB24) return true;
  if (opaque_ == Opacity::Unknown) {
    uint8_t all = 255;
    // ANDing the alphas leaves 255 only if each one is 255; a single 254 clears the lowest bit for
    // good. The result is cached, so the scan runs only while the opacity is unknown.
    for (const Color32& p : pixels_) all &= p.a;
    opaque_ = all == 255 ? Opacity::Opaque : Opacity::Translucent;
  }
  return opaque_ == Opacity::Opaque;
}

void Texture::SetPixels32(int x, int y, int blockWidth, int blockHeight, const Color32* pixels) {
  if (!pixels) return;
  // `pixels` is packed with blockWidth entries per row, bottom row first. SetPixel drops what
  // falls outside: for a block at x = -1, column 0 is skipped and column 1 lands at x = 0.
  for (int row = 0; row < blockHeight; ++row)
    for (int col = 0; col < blockWidth; ++col)
      SetPixel(x + col, y + row, pixels[size_t(row) * blockWidth + col]);
}

void Texture::Apply(bool /*updateMipmaps*/) {
  // The revision and flag are updated before the upload call, so the GPU side sees the new state.
  // ApplySoon does the same and differs only in calling UploadSoon.
  ++appliedRevision_;
  pixelsApplied_ = true;
  detail::UploadNow(*this);
}

void Texture::ApplySoon() {
  ++appliedRevision_;
  pixelsApplied_ = true;
  detail::UploadSoon(*this);
}

// Read-back ---------------------------------------------------------------------------------------

void Texture::ReadPixels(float x, float y, float width, float height, int destX, int destY,
                         bool /*recalculateMipMaps*/) {
  if (!Display::IsOpen()) {
    Debug::LogError("ReadPixels: no display is open", this);
    return;
  }
  Display& display = Display::Get();
  int targetW = display.width(), targetH = display.height();
  // An active render target takes the place of the display, so the limits below must use its size.
  if (RenderTexture* rt = display.renderTarget()) {
    targetW = rt->width();
    targetH = rt->height();
  }
  // nearbyint follows the current rounding mode, by default halves to even: 0.5 becomes 0 and 1.5
  // becomes 2.
  int sx = int(std::nearbyint(x)), sy = int(std::nearbyint(y));
  int sw = int(std::nearbyint(width)), sh = int(std::nearbyint(height));
  // Cut the source to the target and the destination to this texture, moving both together.
  int x0 = std::max({sx, 0, sx - destX}), y0 = std::max({sy, 0, sy - destY});
  // Each bound is in source coordinates, with the destination limits shifted by sx - destX. With
  // sx -10, sw 100, destX 0, an 800-wide target and a 64-wide texture, x0 is 0 and x1 is min(90,
  // 800, 54) = 54. Those 54 columns land at 10 to 63, as destX moves by x0 - sx too.
  int x1 = std::min({sx + sw, targetW, sx + (width_ - destX)});
  int y1 = std::min({sy + sh, targetH, sy + (height_ - destY)});
  if (x0 != sx || y0 != sy || x1 != sx + sw || y1 != sy + sh) {
    Debug::LogWarning("ReadPixels: rectangle (" + std::to_string(sx) + ", " + std::to_string(sy) + ", " +
                          std::to_string(sw) + ", " + std::to_string(sh) + ") does not fit the " +
                          std::to_string(targetW) + " x " + std::to_string(targetH) + " target and the " +
                          std::to_string(width_) + " x " + std::to_string(height_) +
                          " texture; only the part inside both is read",
                      this);
  }
  // Without any overlap the bounds cross, and the sizes below would be zero or negative.
  if (x1 <= x0 || y1 <= y0) return;
  int w = x1 - x0, h = y1 - y0;
  std::vector<Color32> rows;
  // The display counts rows from the top, so the block starts at targetH - y1: in a 600-high
  // target, rows 100 to 150 from the bottom start at 450.
  if (!display.ReadTargetPixels(x0, targetH - y1, w, h, rows)) {
    Debug::LogError("ReadPixels: the renderer could not read the target", this);
    return;
  }
  // rows come top first; our rows count from the bottom.
  for (int row = 0; row < h; ++row) {
    const Color32* src = rows.data() + size_t(h - 1 - row) * size_t(w);
    int ty = destY + (y0 - sy) + row;
    for (int col = 0; col < w; ++col) SetPixel(destX + (x0 - sx) + col, ty, src[col]);
  }
}

// PNG ---------------------------------------------------------------------------------------------

std::vector<uint8_t> Texture::EncodeToPNG() const {
  std::vector<uint8_t> bytes;
  if (!imageLibraryReady()) {
    Debug::LogError(std::string("EncodeToPNG: image library unavailable: ") + IMG_GetError(), this);
    return bytes;
  }
  const bool rgb = format_ == TextureFormat::RGB24;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, rgb ? 24 : 32,
                                                        rgb ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Debug::LogError(std::string("EncodeToPNG: ") + SDL_GetError(), this);
    return bytes;
  }
  for (int row = 0; row < height_; ++row) {
    // Rows are found through the pitch, as SDL may pad each one beyond its pixel bytes.
    auto* dst = static_cast<uint8_t*>(surface->pixels) + size_t(row) * size_t(surface->pitch);
    // PNG rows run from the top, so surface row 0 takes the last stored row.
    const Color32* src = pixels_.data() + size_t(height_ - 1 - row) * size_t(width_);
    for (int col = 0; col < width_; ++col) {
      *dst++ = src[col].r;
      *dst++ = src[col].g;
      *dst++ = src[col].b;
      if (!rgb) *dst++ = src[col].a;
    }
  }
  SDL_RWops* stream = VectorStream::Open(bytes);
  // The final 1 has SDL_image close the stream, which frees it through the close callback above.
  if (!stream || IMG_SavePNG_RW(surface, stream, 1) != 0) {
    Debug::LogError(std::string("EncodeToPNG: ") + IMG_GetError(), this);
    // Drops whatever was written before the failure, so callers never receive a truncated PNG.
    bytes.clear();
  }
  SDL_FreeSurface(surface);
  return bytes;
}

namespace {

// The pixel size a PNG or JPEG header states; false for anything else or a header cut short.
bool ImageSize(const uint8_t* bytes, size_t size, uint32_t& w, uint32_t& h) {
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Reads `n` bytes, most significant first, as both formats store them: 0x01 0x2C gives 300. It
  // checks no bounds, so each caller tests the size beforehand.
  auto be = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | bytes[at + size_t(i)];
    return v;
  };
  // After the 8-byte signature come the first chunk's length and type, 4 bytes each, which puts
  // the width at 16 and the height at 20. Hence the 24-byte minimum.
  if (size >= 24 && std::memcmp(bytes, kPngSignature, 8) == 0) {
    w = be(16, 4), h = be(20, 4);
    return true;
  }
  if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  // JPEG: walk the segments to the first start-of-frame marker, which holds the size.
  size_t at = 2;
  // Four bytes cover a marker and its length, the least needed to judge a segment.
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return false;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const uint32_t length = be(at + 2, 2);
    // The range 0xC0 to 0xCF holds the frame headers, except 0xC4 (Huffman tables), 0xC8
    // (reserved) and 0xCC (arithmetic coding conditions), which carry no image size.
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      if (at + 9 > size) return false;
      // Marker, length and a precision byte take five bytes; the height then comes before the
      // width, the reverse of PNG.
      h = be(at + 5, 2), w = be(at + 7, 2);
      return true;
    }
    // The length includes its own two bytes, so a smaller value is malformed. The marker's two
    // bytes are added on top: a length of 16 at offset 2 leads to offset 20.
    if (length < 2) return false;
    at += 2 + length;
  }
  return false;
}

}  // namespace

// Works on plain data and touches no texture, so pixels can be decoded before a texture exists to
// take them. On failure `error`, if given, receives the reason.
std::optional<DecodedImage> Texture::DecodeImage(const uint8_t* bytes, size_t size, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<DecodedImage> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!bytes || size == 0) return fail("no image data");
  MapLargeBuffersOnTheirOwn();
  if (!imageLibraryReady()) return fail(std::string("image library unavailable: ") + IMG_GetError());
  // Images state their size up front: refuse absurd ones before the decoder allocates for
  // them. Only PNG and JPEG are read; the other formats the image library knows (BMP, TGA,
  // ...) would go to their decoders unchecked, and no asset or download uses them.
  uint32_t w = 0, h = 0;
  if (!ImageSize(bytes, size, w, h)) return fail("not a PNG or JPEG image");
  if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide)
    return fail("refused an image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
                std::to_string(kMaxImageSide) + " a side)");
  // SDL takes the length as an int, so the size is capped before the cast.
  SDL_RWops* stream = SDL_RWFromConstMem(bytes, int(std::min<size_t>(size, INT32_MAX)));
  SDL_Surface* loaded = stream ? IMG_Load_RW(stream, 1) : nullptr;
  if (!loaded) return fail(std::string("not a readable image: ") + IMG_GetError());
  // Read now because the conversion below frees `loaded`. A palette counts as alpha since its
  // entries can be transparent.
  const bool hasAlpha =
      loaded->format->Amask != 0 || loaded->format->palette != nullptr || SDL_HasColorKey(loaded);
  // The decoder's usual layouts are read as they are; the others (palettes, colour keys,
  // 16-bit) go through SDL's conversion first.
  SDL_Surface* source = loaded;
  const Uint32 layout = loaded->format->format;
  // A colour key forces the conversion even in a usual layout, as it has to become real alpha
  // values.
  if (SDL_HasColorKey(loaded) || (layout != SDL_PIXELFORMAT_RGBA32 && layout != SDL_PIXELFORMAT_RGB24)) {
    source = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!source) return fail(SDL_GetError());
  }
  DecodedImage image;
  image.width = source->w;
  image.height = source->h;
  image.format = hasAlpha ? TextureFormat::RGBA32 : TextureFormat::RGB24;
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  const bool rgb = source->format->format == SDL_PIXELFORMAT_RGB24;
  // Stays 255 on the two paths without alpha, so those images are reported opaque with no extra
  // test.
  uint8_t alphas = 255;
  for (int row = 0; row < image.height; ++row) {
    const auto* src = static_cast<const uint8_t*>(source->pixels) + size_t(row) * size_t(source->pitch);
    // Flips the image: with a height of 3, source row 0 goes to stored row 2.
    Color32* dst = image.pixels.data() + size_t(image.height - 1 - row) * size_t(image.width);
    if (rgb) {
      for (int col = 0; col < image.width; ++col, src += 3) dst[col] = {src[0], src[1], src[2], 255};
    } else if (!hasAlpha) {
      for (int col = 0; col < image.width; ++col, src += 4) dst[col] = {src[0], src[1], src[2], 255};
    } else {
      std::memcpy(dst, src, size_t(image.width) * 4);  // RGBA bytes are Color32's own layout
      for (int col = 0; col < image.width; ++col) alphas &= dst[col].a;
    }
  }
  image.opaque = alphas == 255;
  // `source` is either the loaded surface or its conversion, whose original is already freed, so
  // one call releases what remains.
  SDL_FreeSurface(source);
  return image;
}

// Takes on the image's size and format as well as its pixels. If decoding fails, the texture keeps
// what it had.
bool Texture::LoadImage(const uint8_t* bytes, size_t size) {
  std::string error;
  std::optional<DecodedImage> image = DecodeImage(bytes, size, &error);
  if (!image) {
    Debug::LogError("LoadImage: " + error, this);
    return false;
  }
  SetImage(std::move(*image));  // the sizes are checked
  Apply();
  return true;
}

std::optional<std::vector<uint8_t>> Texture::ReadImageFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::vector<uint8_t>> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open " + path);
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  in.seekg(0, std::ios::beg);
  if (length <= 0) return fail(path + " is empty");
  // A JPEG's size may follow its metadata; 256 KiB holds the header of any real image.
  constexpr std::streamoff kHeaderBytes = 256 * 1024;
  // Reads only the head at first, so a file that fails the checks below is never loaded whole.
  std::vector<uint8_t> bytes(size_t(std::min(length, kHeaderBytes)));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
    return fail("cannot read " + path);
  uint32_t w = 0, h = 0;
  if (!ImageSize(bytes.data(), bytes.size(), w, h)) return fail(path + " is not a PNG or JPEG image");
  if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide)
    return fail(path + ": refused an image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
                std::to_string(kMaxImageSide) + " a side)");
  // Even stored without compression such an image is no bigger than this.
  const std::streamoff most = std::streamoff(w) * h * 4 + std::streamoff(h) * 8 + (1 << 20);
  if (length > most)
    return fail(path + ": refused a file of " + std::to_string(length) + " bytes for an image of " + std::to_string(w) +
                " x " + std::to_string(h) + " pixels");
  const size_t have = bytes.size();
  // Resizing keeps the head already read, and the stream stands just behind it: a 300 KiB file
  // gets its last 44 KiB here. For a file within the head, this reads zero bytes.
  bytes.resize(size_t(length));
  if (!in.read(reinterpret_cast<char*>(bytes.data() + have), std::streamsize(bytes.size() - have)))
    return fail("cannot read " + path);
  return bytes;
}

Texture* Texture::LoadFromFile(const std::string& path) {
  std::string error;
  auto bytes = ReadImageFile(path, &error);
  if (!bytes) {
    Debug::LogError("Texture: " + error);
    return nullptr;
  }
  // Starts as a 1 x 1 placeholder that LoadImage replaces, named after the file without its folder
  // and extension.
  auto* texture = Object::Create<Texture>(1, 1, TextureFormat::RGBA32, false,
                                          std::filesystem::path(path).stem().string());
  if (!texture->LoadImage(*bytes)) {
    Debug::LogError("Texture: cannot decode " + path);
    // The placeholder must not outlive a failed decode, so callers get a filled texture or null.
    Object::DestroyImmediate(texture);
    return nullptr;
  }
  return texture;
}

// Memory --------------------------------------------------------------------------------------------

size_t Texture::memoryBytes() const {
  size_t bytes = 0;
  int w = width_, h = height_;
  // Adds up the levels, halving each side but never below 1. A 4 x 2 RGBA32 texture with mips
  // takes 32 + 8 + 4 = 44 bytes. This is computed from size and format, whether or not a GPU copy
  // exists.
  for (int level = 0; level < mipmapCount(); ++level) {
    bytes += size_t(w) * size_t(h) * size_t(bytesPerPixel(format_));
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  return bytes;
}

size_t Texture::memoryInUse() {
  size_t total = 0;
  for (Texture* t : liveTextures()) total += t->memoryBytes();
  return total;
}

int Texture::liveCount() { return int(liveTextures().size()); }

// `visit` must not create or destroy textures: either changes the set during the walk and can
// invalidate its iterator.
void Texture::ForEachLive(void (*visit)(Texture&)) {
  for (Texture* t : liveTextures()) visit(*t);
}

}  // namespace engine
