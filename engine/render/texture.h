#pragma once
// Textures: a CPU copy of the pixels that code reads and writes, and a GPU copy that the
// renderer draws. The two meet only in Apply(): SetPixel and friends change the CPU copy,
// Apply uploads it. A texture drawn before its first Apply is uploaded on that first draw,
// so loaded images need no ceremony.
//
// Drawn by the engine's own rasteriser (headless, or a window without a GPU), the CPU copy
// is the only one: the rasteriser samples it where it lies, and a copy of the applied
// pixels is taken only while code changes the CPU pixels between two Applies. A page of
// 2560 × 1600 is 16 MiB; a book keeps several around.
//
// Pixel coordinates have their origin at the BOTTOM-left of the image, y up, like UVs and
// screen positions: row 0 is the bottom row. PNG files store the top row first; the
// encoder and decoder flip.
//
//   auto* t = Object::Create<Texture>(4, 4, TextureFormat::RGBA32, false);
//   t->SetPixel(0, 0, {255, 0, 0, 255});
//   t->Apply();

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/draw_list.h"

namespace engine {

enum class TextureFormat {
  RGB24,  // alpha is always 255
  RGBA32,
};

enum class FilterMode {
  Point,  // nearest pixel
  Bilinear,
};

namespace detail {
struct GpuTexture;  // the renderer's side of a texture (opaque outside the renderer)
}

// An image decoded to pixels laid out as a texture holds them, for a texture to take by
// move (Texture(DecodedImage&&)): the decode and the conversion happen wherever the image
// was decoded, a worker thread for pages, and the thread that makes the texture only takes
// the buffer over.
struct DecodedImage {
  int width = 0;
  int height = 0;
  TextureFormat format = TextureFormat::RGBA32;  // RGB24 for an image without alpha
  std::vector<Color32> pixels;                   // row by row from the bottom row; RGB24: alphas 255
  bool opaque = false;                           // every alpha is 255
  // The stored image's size when these pixels are a reduction of it (image_resize.h); 0 × 0
  // when they are the stored image itself.
  int sourceWidth = 0;
  int sourceHeight = 0;
};

class Texture : public Object {
 public:
  // A texture of width × height pixels (at least 1 × 1), cleared to transparent black
  // (opaque black for RGB24).
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false,
          std::string name = {});
  // A texture of the image's size and format holding its pixels, taken over without a copy
  // (not yet applied: Apply or ApplySoon). An image of no pixels makes a 1 × 1 texture.
  explicit Texture(DecodedImage&& image, std::string name = {});
  ~Texture() override;

  // Size and format -----------------------------------------------------------------------
  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  bool mipChain() const { return mipChain_; }
  // 1 without a mip chain; otherwise down to 1 × 1 (the renderer draws level 0 only: SDL's
  // renderer has no mip sampling, the levels count only for memory).
  int mipmapCount() const;
  FilterMode filterMode() const { return filter_; }
  void setFilterMode(FilterMode mode);

  // Changes size and format; the pixels are cleared. Returns false for sizes below 1.
  bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);
  // Takes the image's size, format and pixels over in place of its own, without a copy (not
  // yet applied: Apply or ApplySoon). Whatever shows the texture shows the new pixels: a
  // page decoded again at a larger size stays the same page. An image whose buffer does not
  // match its size: false, an error logged, the texture unchanged.
  bool SetImage(DecodedImage&& image);
  // The size of the stored image the pixels were reduced from (DecodedImage::sourceWidth),
  // or the texture's own size when they are not a reduction.
  int sourceWidth() const { return sourceWidth_ > 0 ? sourceWidth_ : width_; }
  int sourceHeight() const { return sourceHeight_ > 0 ? sourceHeight_ : height_; }

  // CPU pixels ------------------------------------------------------------------------------
  // Out-of-range coordinates are clamped to the edge, as sampling would.
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 color);  // out of range: ignored
  // Row by row from the bottom row, width × height entries.
  const std::vector<Color32>& GetPixels32() const { return pixels_; }
  // Needs exactly width × height entries; otherwise logs an error and changes nothing.
  bool SetPixels32(const std::vector<Color32>& pixels);
  // The same, taking the buffer over instead of copying it.
  bool SetPixels32(std::vector<Color32>&& pixels);
  // A block of pixels (row by row from the bottom), clipped to the texture.
  void SetPixels32(int x, int y, int blockWidth, int blockHeight, const Color32* pixels);

  // Uploads the CPU copy to the GPU copy. `updateMipmaps` is accepted for the callers that
  // pass it; there are no GPU mip levels to update.
  void Apply(bool updateMipmaps = true);
  // Apply, with the upload waiting its turn: a display drawn by SDL's renderer uploads one
  // such texture a frame, so pages decoded together do not stall one frame (a page of
  // 2560 × 1600 takes milliseconds to upload). Drawn before its turn, it is uploaded then.
  void ApplySoon();
  // Bumped by every Apply (and every upload on first draw); the renderer compares it.
  uint64_t appliedRevision() const { return appliedRevision_; }

  // Screen read-back ------------------------------------------------------------------------
  // Copies the pixels of the current drawing target (the screen, or the active render
  // texture) inside the rectangle (pixels, origin bottom-left) into this texture at
  // (destX, destY). Call it after drawing: in the GUI pass (sees the UI and the GUI
  // textures drawn so far) or at the end of the frame. Parts of the rectangle outside the
  // target or the texture are skipped with a warning. Does not Apply.
  void ReadPixels(float x, float y, float width, float height, int destX, int destY,
                  bool recalculateMipMaps = true);
  // Any rectangle type with x, y, width, height members (engine::Rect).
  template <class R>
  void ReadPixels(const R& rect, int destX, int destY, bool recalculateMipMaps = true) {
    ReadPixels(rect.x, rect.y, rect.width, rect.height, destX, destY, recalculateMipMaps);
  }

  // PNG -------------------------------------------------------------------------------------
  // The CPU pixels as PNG (RGB or RGBA by format). Empty on failure (logged).
  std::vector<uint8_t> EncodeToPNG() const;
  // The largest image decoded, per side: four times the pixels of the largest screen
  // supported (2560 × 1600) and more than any page or picture needs. An image decodes to
  // four bytes a pixel, so a file a few kilobytes long could otherwise ask for gigabytes.
  static constexpr uint32_t kMaxImageSide = 4096;
  // Decodes PNG or JPEG bytes of at most kMaxImageSide a side into a texture's layout.
  // Touches no engine object and logs nothing, so any thread may call it. Malformed or
  // oversized: none, with `error` set ("not a PNG or JPEG image", "refused an image of
  // 5000 x 20 pixels (at most 4096 a side)", "not a readable image: ...").
  static std::optional<DecodedImage> DecodeImage(const uint8_t* bytes, size_t size, std::string* error);
  // Decodes PNG or JPEG bytes of at most kMaxImageSide a side, resizes the texture to the
  // image and uploads it. Malformed or oversized: false, an error logged, the texture
  // unchanged.
  bool LoadImage(const uint8_t* bytes, size_t size);
  bool LoadImage(const std::vector<uint8_t>& bytes) { return LoadImage(bytes.data(), bytes.size()); }
  bool LoadImage(std::string_view bytes) {
    return LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // Reads an image file into a new free-standing texture named like the file (without
  // folder and extension). Missing or malformed file: none, with an error logged.
  static Texture* LoadFromFile(const std::string& path);
  // The bytes of an image file whose header states a PNG or JPEG within kMaxImageSide. The
  // header is read first and the rest only once it passes, so a huge or mislabelled file is
  // refused without being read. None with `error` set ("refused an image of 16384 x 16384
  // pixels", "not a PNG or JPEG image", ...) otherwise.
  static std::optional<std::vector<uint8_t>> ReadImageFile(const std::string& path, std::string* error);

  // Memory ------------------------------------------------------------------------------------
  // CPU bytes of this texture (all mip levels).
  size_t memoryBytes() const;
  // Total bytes of all live textures (render textures included).
  static size_t memoryInUse();
  static int liveCount();

  // Renderer side -----------------------------------------------------------------------------
  detail::GpuTexture* gpu() const { return gpu_; }
  void setGpu(detail::GpuTexture* gpu) { gpu_ = gpu; }
  bool isRenderTarget() const { return renderTarget_; }
  // Every CPU pixel's alpha is 255 (always for RGB24): drawn untinted, such a texture
  // hides what is beneath. Known from the decoder for loaded images, otherwise found by a
  // look at the pixels once after each change.
  bool isOpaque() const;

 protected:
  bool renderTarget_ = false;

 private:
  friend class Display;
  void clearPixels();
  void takeImage(DecodedImage&& image);  // the image's size and buffer checked by the caller
  // Called before the CPU pixels change: the rasteriser may be drawing them as applied.
  void pixelsChanging(std::vector<Color32>* replaced = nullptr) {
    if (pixelsApplied_) keepAppliedPixels(replaced);
    opaque_ = Opacity::Unknown;
  }
  void keepAppliedPixels(std::vector<Color32>* replaced);
  static void ForEachLive(void (*visit)(Texture&));

  int width_ = 1;
  int height_ = 1;
  int sourceWidth_ = 0;  // 0: the pixels are not a reduction
  int sourceHeight_ = 0;
  TextureFormat format_ = TextureFormat::RGBA32;
  bool mipChain_ = false;
  FilterMode filter_ = FilterMode::Bilinear;
  std::vector<Color32> pixels_;
  // The CPU pixels are the applied ones (no change since the last Apply).
  bool pixelsApplied_ = false;
  enum class Opacity : uint8_t { Unknown, Opaque, Translucent };
  mutable Opacity opaque_ = Opacity::Unknown;
  uint64_t appliedRevision_ = 0;
  detail::GpuTexture* gpu_ = nullptr;
};

// A texture the renderer draws into (a screen-sized capture target, an off-screen UI).
// Its pixels live on the GPU side only; read them back with ReadPixels while it is the
// active target (Display::SetRenderTarget).
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depthBits = 0, std::string name = {});
  int depthBits() const { return depthBits_; }

 private:
  int depthBits_ = 0;
};

}  // namespace engine
