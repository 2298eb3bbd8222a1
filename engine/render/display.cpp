#include "engine/render/display.h"

#include <cstdlib>

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <deque>

#include "engine/core/engine.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/gpu_internal.h"
#include "engine/render/soft_raster.h"
#include "engine/render/texture.h"

namespace engine {

namespace detail {
struct GpuTexture {
  // Made when SDL's renderer first draws the texture: the rasteriser needs none.
  SDL_Texture* texture = nullptr;
  uint64_t revision = 0;  // the texture's appliedRevision() last uploaded to `texture`
  // Rows uploaded bottom row first, as the texture holds them: drawn with v running up.
  bool bottomUp = false;
  // The applied pixels, kept for the rasteriser while the texture's own have changed since
  // (see KeepAppliedPixels); empty otherwise.
  std::vector<Color32> applied;
  bool appliedOpaque = false;
};
}  // namespace detail

struct Display::Backend {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // headless: the screen itself
  SDL_Texture* screen = nullptr;   // windowed: the off-screen frame
  // A window drawn by our own rasteriser: `renderer` and `surface` are then a software
  // renderer and its memory screen, as headless, and each frame is uploaded to `stream`
  // and shown by the window's own renderer.
  SDL_Renderer* windowRenderer = nullptr;
  SDL_Texture* stream = nullptr;
  bool ownsVideo = false;
  RenderTexture* target = nullptr;
  Ref<RenderTexture> targetRef;
  std::vector<SDL_Vertex> vertices;
  // The same with v running up the image: for textures whose rows are held bottom first
  // (every texture's CPU copy, and GPU copies uploaded from it as they are).
  std::vector<SDL_Vertex> verticesUp;
  std::vector<int> indices;
  // Each held list's vertices from the top, worked out once a frame for the comparison
  // with the last frame and kept for the rasteriser's batch of that frame's draws.
  std::vector<std::vector<SDL_Vertex>> heldVertices;
  size_t batchList = 0;  // the held list whose draws drawNow batches
  std::vector<SoftDraw> batch;
  // Textures waiting for their upload (ApplySoon), oldest first; one is uploaded a frame.
  std::deque<Texture*> uploads;

  void dropAllTextures() {
    Texture::ForEachLive([](Texture& t) { detail::ReleaseGpu(t); });
  }
};

static_assert(sizeof(SoftVertex) == sizeof(SDL_Vertex) && offsetof(SDL_Vertex, tex_coord) == offsetof(SoftVertex, u),
              "the rasteriser reads SDL's vertices in place");

namespace {

std::unique_ptr<Display>& instance() {
  static std::unique_ptr<Display> display;
  return display;
}

SDL_Renderer* liveRenderer() {
  auto& d = instance();
  return d ? d->backend().renderer : nullptr;
}

// SDL 2.26's software renderer turns two triangles that form an axis-aligned rectangle into
// a plain copy, and gets the texture rectangle wrong when their shared edge runs from the
// top-right to the bottom-left corner: the whole quad shows one texel. Splitting such quads
// along the other diagonal draws the same rectangle and avoids that.
void splitQuadsAlongTheMainDiagonal(std::vector<int>& idx, const std::vector<SDL_Vertex>& v) {
  auto pos = [&](int i) { return v[size_t(i)].position; };
  for (size_t t = 0; t + 6 <= idx.size(); t += 6) {
    int* a = &idx[t];
    int* b = &idx[t + 3];
    int shared[2], sharedCount = 0, onlyA = -1, onlyB = -1;
    for (int i = 0; i < 3; ++i) {
      bool inB = a[i] == b[0] || a[i] == b[1] || a[i] == b[2];
      if (inB && sharedCount < 2)
        shared[sharedCount++] = a[i];
      else if (!inB)
        onlyA = a[i];
    }
    if (sharedCount != 2 || onlyA < 0) continue;
    for (int i = 0; i < 3; ++i)
      if (b[i] != shared[0] && b[i] != shared[1]) onlyB = b[i];
    if (onlyB < 0) continue;
    const SDL_FPoint p = pos(shared[0]), q = pos(shared[1]), r = pos(onlyA), s = pos(onlyB);
    // An axis-aligned rectangle: the two corners off the diagonal sit at its other ends.
    const bool rect = ((r.x == p.x && r.y == q.y && s.x == q.x && s.y == p.y) ||
                       (r.x == q.x && r.y == p.y && s.x == p.x && s.y == q.y));
    if (!rect || (p.x - q.x) * (p.y - q.y) >= 0) continue;  // already along the main diagonal
    const int p0 = shared[0], q0 = shared[1];
    a[0] = onlyA, a[1] = p0, a[2] = onlyB;
    b[0] = onlyA, b[1] = onlyB, b[2] = q0;
  }
}

SDL_ScaleMode scaleModeOf(const Texture& t) {
  return t.filterMode() == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}

// The pixels `t` is drawn with: the applied ones (see KeepAppliedPixels).
const Color32* AppliedPixels(const Texture& t) {
  const detail::GpuTexture* gpu = t.gpu();
  return gpu && !gpu->applied.empty() ? gpu->applied.data() : t.GetPixels32().data();
}
bool AppliedOpaque(const Texture& t) {
  const detail::GpuTexture* gpu = t.gpu();
  return gpu && !gpu->applied.empty() ? gpu->appliedOpaque : t.isOpaque();
}

detail::GpuTexture& GpuOf(Texture& t) {
  if (!t.gpu()) t.setGpu(new detail::GpuTexture);
  return *t.gpu();
}

// Whether the display draws its screen with the engine's rasteriser, from CPU pixels.
bool DrawsFromCpu() {
  auto& d = instance();
  return d && (d->headless() || d->backend().surface);
}

// The SDL texture to draw `t` with, created or refreshed as needed.
SDL_Texture* gpuTextureFor(Texture& t, SDL_Renderer* renderer) {
  detail::GpuTexture& gpu = GpuOf(t);
  if (!gpu.texture) {
    SDL_Texture* created = SDL_CreateTexture(
        renderer, SDL_PIXELFORMAT_RGBA32,
        t.isRenderTarget() ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
    if (!created) {
      Debug::LogError(std::string("Renderer: cannot create a texture: ") + SDL_GetError(), &t);
      return nullptr;
    }
    SDL_SetTextureBlendMode(created, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(created, scaleModeOf(t));
    gpu.texture = created;
    gpu.revision = 0;
    if (t.isRenderTarget()) {
      // A new target starts transparent.
      SDL_Texture* previous = SDL_GetRenderTarget(renderer);
      SDL_SetRenderTarget(renderer, created);
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
      SDL_RenderClear(renderer);
      SDL_SetRenderTarget(renderer, previous);
    }
  }
  if (t.isRenderTarget()) return gpu.texture;
  // A texture never applied is uploaded on its first draw.
  if (t.appliedRevision() == 0) t.Apply();
  if (gpu.revision != t.appliedRevision()) {
    const int w = t.width(), h = t.height();
    const Color32* pixels = AppliedPixels(t);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    int failed = 0;
    if (info.flags & SDL_RENDERER_SOFTWARE) {
      // SDL's software renderer draws axis-aligned quads as plain copies, which want the
      // rows top first; its upload is a copy per row anyway.
      for (int row = 0; row < h && !failed; ++row) {
        const SDL_Rect line{0, row, w, 1};
        failed = SDL_UpdateTexture(gpu.texture, &line, pixels + size_t(h - 1 - row) * size_t(w), w * 4);
      }
      gpu.bottomUp = false;
    } else {
      // The rows as they lie, in one upload, without a copy turned the right way up first.
      failed = SDL_UpdateTexture(gpu.texture, nullptr, pixels, w * 4);
      gpu.bottomUp = true;
    }
    if (failed != 0) Debug::LogError(std::string("Renderer: texture upload failed: ") + SDL_GetError(), &t);
    gpu.revision = t.appliedRevision();
    if (auto& d = instance()) {  // drawn before its turn: its turn is gone
      auto& queue = d->backend().uploads;
      queue.erase(std::remove(queue.begin(), queue.end(), &t), queue.end());
    }
  }
  return gpu.texture;
}

}  // namespace

// Texture hooks ------------------------------------------------------------------------------------

namespace detail {
void UploadNow(Texture& texture) {
  auto& d = instance();
  if (!d || texture.isRenderTarget()) return;
  if (GpuTexture* gpu = texture.gpu()) gpu->applied = {};  // the texture's own pixels are applied again
  // The rasteriser draws the CPU pixels as they lie; SDL's renderer, drawing into a render
  // target, uploads them when it first needs them.
  if (DrawsFromCpu() && !(texture.gpu() && texture.gpu()->texture)) return;
  gpuTextureFor(texture, d->backend().renderer);
}

void UploadSoon(Texture& texture) {
  auto& d = instance();
  if (!d || texture.isRenderTarget()) return;
  if (GpuTexture* gpu = texture.gpu()) gpu->applied = {};
  if (DrawsFromCpu() && !(texture.gpu() && texture.gpu()->texture)) return;
  auto& queue = d->backend().uploads;
  if (std::find(queue.begin(), queue.end(), &texture) == queue.end()) queue.push_back(&texture);
}

void KeepAppliedPixels(Texture& texture, std::vector<Color32>* replaced) {
  if (!DrawsFromCpu() || texture.isRenderTarget()) return;  // a GPU copy holds them
  GpuTexture& gpu = GpuOf(texture);
  gpu.appliedOpaque = texture.isOpaque();
  if (replaced)
    gpu.applied = std::move(*replaced);
  else
    gpu.applied = texture.GetPixels32();
}

void ReleaseGpu(Texture& texture) {
  auto& d = instance();
  if (d) {
    auto& queue = d->backend().uploads;
    queue.erase(std::remove(queue.begin(), queue.end(), &texture), queue.end());
  }
  GpuTexture* gpu = texture.gpu();
  if (!gpu) return;
  if (d && d->backend().target == &texture) d->SetRenderTarget(nullptr);
  if (liveRenderer() && gpu->texture) SDL_DestroyTexture(gpu->texture);
  delete gpu;
  texture.setGpu(nullptr);
}

void FilterChanged(Texture& texture) {
  if (GpuTexture* gpu = texture.gpu(); gpu && gpu->texture)
    SDL_SetTextureScaleMode(gpu->texture, scaleModeOf(texture));
}
}  // namespace detail

// Opening and closing -------------------------------------------------------------------------------

Display::Display() : backend_(std::make_unique<Backend>()) {}

Display::~Display() {
  Backend& b = *backend_;
  b.dropAllTextures();
  if (b.screen) SDL_DestroyTexture(b.screen);
  if (b.renderer) SDL_DestroyRenderer(b.renderer);
  b.renderer = nullptr;
  if (b.stream) SDL_DestroyTexture(b.stream);
  if (b.windowRenderer) SDL_DestroyRenderer(b.windowRenderer);
  if (b.surface) SDL_FreeSurface(b.surface);
  if (b.window) SDL_DestroyWindow(b.window);
  if (b.ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Display::DrawsWindowItself(SDL_Renderer* renderer) {
  // HIKAYA_RENDERER=raster or =sdl chooses; otherwise our rasteriser draws where SDL's
  // renderer has no GPU under it: SDL's software renderer, or OpenGL on Mesa's llvmpipe (a
  // page curl there takes 22 ms a frame on two cores against 7 ms for our own, and 7 ms on
  // fifteen against 3 ms).
  if (const char* choice = std::getenv("HIKAYA_RENDERER")) {
    if (std::string(choice) == "raster") return true;
    if (std::string(choice) == "sdl") return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  const std::string name = info.name;
  if (name == "software") return true;
  if (name.rfind("opengl", 0) == 0) {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kRenderer = 0x1F01;  // GL_RENDERER
    const char* gl = getString ? reinterpret_cast<const char*>(getString(kRenderer)) : nullptr;
    return gl && std::string(gl).find("llvmpipe") != std::string::npos;
  }
  return false;
}

void Display::openRasterWindow() {
  Backend& b = *backend_;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(b.renderer, &w, &h) != 0 || w < 1 || h < 1) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* soft = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  SDL_Texture* stream =
      SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!soft || !stream) {
    // The window's own renderer draws, as it would anyway.
    Debug::LogWarning(std::string("Display: cannot draw the window with the rasteriser: ") + SDL_GetError());
    if (stream) SDL_DestroyTexture(stream);
    if (soft) SDL_DestroyRenderer(soft);
    if (surface) SDL_FreeSurface(surface);
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(b.renderer, &info);
  Debug::Log(std::string("Display: the window is drawn by Hikaya's rasteriser and shown by SDL's ") +
             (info.name ? info.name : "?") + " renderer");
  b.windowRenderer = b.renderer;
  b.renderer = soft;
  b.surface = surface;
  b.stream = stream;
  rasterWindow_ = true;
  width_ = w;
  height_ = h;
}

bool Display::Open(const DisplayOptions& options) {
  Close();
  if (options.width < 1 || options.height < 1 || options.width > 16384 || options.height > 16384) {
    Debug::LogError("Display: invalid size " + std::to_string(options.width) + " x " +
                    std::to_string(options.height));
    return false;
  }
  std::unique_ptr<Display> d(new Display());
  Backend& b = *d->backend_;
  d->headless_ = options.headless;
  if (options.headless) {
    b.surface =
        SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
    b.renderer = b.surface ? SDL_CreateSoftwareRenderer(b.surface) : nullptr;
    if (!b.renderer) {
      Debug::LogError(std::string("Display: cannot create the software renderer: ") + SDL_GetError());
      return false;
    }
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Debug::LogError(std::string("Display: cannot start video: ") + SDL_GetError());
      return false;
    }
    b.ownsVideo = true;
    Uint32 flags =
        SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    b.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
    if (!b.window) {
      Debug::LogError(std::string("Display: cannot open a window: ") + SDL_GetError());
      return false;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                    (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    b.renderer = SDL_CreateRenderer(b.window, -1, rflags);
    if (!b.renderer) b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!b.renderer) {
      Debug::LogError(std::string("Display: cannot create a renderer: ") + SDL_GetError());
      return false;
    }
    if (DrawsWindowItself(b.renderer)) d->openRasterWindow();
  }
  SDL_SetRenderDrawBlendMode(b.renderer, SDL_BLENDMODE_BLEND);
  d->width_ = options.width;
  d->height_ = options.height;
  instance() = std::move(d);
  Display& self = *instance();
  if (!self.headless_ && !self.rasterWindow_) {
    self.checkWindowSize();
    if (!self.backend_->screen) {
      self.Resize(options.width, options.height);  // fall back to the asked size
    }
  }
  return true;
}

void Display::Close() {
  instance().reset();
  SoftRasterForgetPictures();  // kept for a screen that is gone
}

bool Display::IsOpen() { return instance() != nullptr; }

Display& Display::Get() {
  assert(instance() && "Display::Get needs an open display: call Display::Open first");
  return *instance();
}

// Size ----------------------------------------------------------------------------------------------

void Display::Resize(int width, int height) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    Debug::LogError("Display: invalid size " + std::to_string(width) + " x " + std::to_string(height));
    return;
  }
  Backend& b = *backend_;
  lastDrawnKnown_ = false;  // a new surface holds nothing drawn
  if (headless_ || rasterWindow_) {
    if (rasterWindow_) {
      SDL_SetWindowSize(b.window, width, height);
      int w = 0, h = 0;
      SDL_GetRendererOutputSize(b.windowRenderer, &w, &h);
      if (w > 0 && h > 0) width = w, height = h;
    }
    if (width == width_ && height == height_ && b.surface) return;
    // A software renderer is bound to its surface: a new size needs a new renderer, and every
    // GPU copy goes with the old one (they are uploaded again from the CPU copies).
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
      Debug::LogError(std::string("Display: cannot resize: ") + SDL_GetError());
      if (surface) SDL_FreeSurface(surface);
      return;
    }
    b.target = nullptr;
    b.targetRef.reset();
    b.dropAllTextures();
    lastKey_.clear();  // a new surface holds nothing of the last frame
    SDL_DestroyRenderer(b.renderer);
    SDL_FreeSurface(b.surface);
    b.renderer = renderer;
    b.surface = surface;
    SDL_SetRenderDrawBlendMode(b.renderer, SDL_BLENDMODE_BLEND);
    if (rasterWindow_) {
      if (b.stream) SDL_DestroyTexture(b.stream);
      b.stream = SDL_CreateTexture(b.windowRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width,
                                   height);
      if (!b.stream) Debug::LogError(std::string("Display: cannot create the window's frame: ") + SDL_GetError());
    }
  } else {
    SDL_SetWindowSize(b.window, width, height);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(b.renderer, &w, &h);
    if (w > 0 && h > 0) width = w, height = h;
    if (b.screen && width == width_ && height == height_) return;
    SDL_Texture* screen =
        SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!screen) {
      Debug::LogError(std::string("Display: cannot create the frame target: ") + SDL_GetError());
      return;
    }
    if (b.screen) SDL_DestroyTexture(b.screen);
    b.screen = screen;
    lastKey_.clear();  // the new frame texture holds nothing of the last frame
    if (!b.target) SDL_SetRenderTarget(b.renderer, b.screen);
  }
  width_ = width;
  height_ = height;
  inFrame_ = false;
  if (onResized) onResized(width_, height_);
}

void Display::checkWindowSize() {
  if (headless_) return;
  if (rasterWindow_) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(backend_->windowRenderer, &w, &h) == 0 && w > 0 && h > 0 &&
        (w != width_ || h != height_))
      Resize(w, h);
    return;
  }
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(backend_->renderer, &w, &h) != 0 || w < 1 || h < 1) return;
  if (w == width_ && h == height_ && backend_->screen) return;
  Backend& b = *backend_;
  SDL_Texture* screen = SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!screen) return;
  if (b.screen) SDL_DestroyTexture(b.screen);
  b.screen = screen;
  if (!b.target) SDL_SetRenderTarget(b.renderer, b.screen);
  width_ = w;
  height_ = h;
  if (onResized) onResized(width_, height_);
}

// Frame ------------------------------------------------------------------------------------------------

void Display::BeginFrame(Color32 clear) {
  checkWindowSize();
  SetRenderTarget(nullptr);
  inFrame_ = true;
  scene_.clear();
  // The clear is held with the drawing: an unchanged frame keeps its pixels.
  held_.clear();
  heldKey_.assign(reinterpret_cast<const char*>(&clear), sizeof clear);
  heldClear_ = clear;
  screenDrawn_ = false;
}

bool Display::holdsScreenDrawing() const { return !screenDrawn_ && !backend_->target; }

void Display::holdScreenDrawing(const DrawList& list) {
  if (keepScene_ && &list != &scene_) scene_.append(list);
  held_.push_back(list);
}

void Display::noteInKey(const DrawList& list) {
  auto bytes = [&](const void* p, size_t n) { heldKey_.append(static_cast<const char*>(p), n); };
  bytes(list.vertices.data(), list.vertices.size() * sizeof(DrawVertex));
  bytes(list.indices.data(), list.indices.size() * sizeof(int));
  for (const DrawCommand& c : list.commands) {
    // A texture's pixels can change under the same address: its revision says so.
    const uint64_t revision = c.texture ? c.texture->appliedRevision() : 0;
    const int size[2] = {c.texture ? c.texture->width() : 0, c.texture ? c.texture->height() : 0};
    bytes(&c.texture, sizeof c.texture);
    bytes(&revision, sizeof revision);
    bytes(size, sizeof size);
    bytes(&c.firstIndex, sizeof c.firstIndex);
    bytes(&c.indexCount, sizeof c.indexCount);
    // What is drawn into a render target changes without a revision: such a frame is
    // always drawn.
    if (c.texture && c.texture->isRenderTarget()) bytes(&presented_, sizeof presented_);
  }
}

namespace {
// A list's vertices as the rasteriser and SDL take them: rows from the top, v as stored.
void VerticesFromTheTop(const DrawList& list, int targetHeight, std::vector<SDL_Vertex>& out) {
  out.resize(list.vertices.size());
  for (size_t i = 0; i < list.vertices.size(); ++i) {
    const DrawVertex& v = list.vertices[i];
    out[i] = SDL_Vertex{{v.position.x, float(targetHeight) - v.position.y},
                        {v.color.r, v.color.g, v.color.b, v.color.a},
                        {v.uv.x, v.uv.y}};
  }
}

// Whether a command is drawn as it stands: drawNow refuses the others.
bool Drawable(const DrawList& list, const DrawCommand& c) {
  if (c.indexCount == 0 || size_t(c.firstIndex) + c.indexCount > list.indices.size()) return false;
  for (uint32_t i = 0; i < c.indexCount; ++i) {
    const int index = list.indices[c.firstIndex + i];
    if (index < 0 || size_t(index) >= list.vertices.size()) return false;
  }
  return true;
}

// What a command's rectangles cover with opaque pixels on the screen, added to `into`.
void AddCoversOf(const DrawList& list, const DrawCommand& c, const std::vector<SDL_Vertex>& fromTheTop, int width,
                 int height, SoftHidden& into) {
  if (!Drawable(list, c)) return;
  SoftTexture source;
  if (const Texture* t = c.texture) {
    // Only pixels known to be opaque hide what lies beneath them.
    if (t->isRenderTarget() || !AppliedOpaque(*t)) return;
    source = {reinterpret_cast<const uint8_t*>(AppliedPixels(*t)), t->width(), t->height(), true, true};
  }
  AddOpaqueCovers(c.texture ? &source : nullptr, reinterpret_cast<const SoftVertex*>(fromTheTop.data()),
                  list.indices.data() + c.firstIndex, int(c.indexCount), width, height, into);
}
// The screen pixels that corners can touch (rows from the top, a pixel more each way for the
// shading of their edges), clamped to the screen; a corner not finite may touch anything.
void BoxOf(const SoftVertex* corners, size_t n, int width, int height, int (&box)[4]) {
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (size_t k = 0; k < n; ++k) {
    const SoftVertex& v = corners[k];
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
      minX = minY = -1e30f, maxX = maxY = 1e30f;
      break;
    }
    minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
  }
  auto bound = [](float f, int hi) { return int(std::clamp(f, 0.0f, float(hi))); };
  box[0] = bound(std::floor(minX) - 1, width), box[1] = bound(std::floor(minY) - 1, height);
  box[2] = bound(std::ceil(maxX) + 2, width), box[3] = bound(std::ceil(maxY) + 2, height);
}

// What a command draws with but for its vertices, as a number that changes when any of it
// does (`state`), its triangles' corners in order, and the screen pixels they can touch.
void Describe(const DrawList& list, const DrawCommand& c, const std::vector<SDL_Vertex>& fromTheTop, int width,
              int height, uint64_t& state, std::vector<SoftVertex>& corners, int (&box)[4]) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  box[0] = box[1] = box[2] = box[3] = 0;
  corners.clear();
  if (Drawable(list, c)) {
    const void* texture = c.texture;
    mix(&texture, sizeof texture);
    mix(&c.material, sizeof c.material);
    if (const Texture* t = c.texture) {
      const uint64_t applied[3] = {t->instanceId(), t->appliedRevision(),
                                   uint64_t(t->filterMode()) << 1 | uint64_t(AppliedOpaque(*t))};
      mix(applied, sizeof applied);
    }
    static_assert(sizeof(SDL_Vertex) == sizeof(SoftVertex), "the rasteriser reads SDL's vertices as they lie");
    corners.resize(c.indexCount);
    for (uint32_t i = 0; i < c.indexCount; ++i)
      std::memcpy(&corners[i], &fromTheTop[size_t(list.indices[c.firstIndex + i])], sizeof(SoftVertex));
    BoxOf(corners.data(), corners.size(), width, height, box);
  }
  state = h;
}

bool SameCorners(const SoftVertex* a, const SoftVertex* b, size_t n) {
  return std::memcmp(a, b, n * sizeof(SoftVertex)) == 0;
}

// For two runs of n and m items of which some came, went or changed: calls `changed(i, j)`
// for the items i of the first and j of the second (either may be n or m: none) that lie
// between the stretches that match at both ends.
template <typename Same, typename Changed>
void BetweenMatchingEnds(size_t n, size_t m, Same&& same, Changed&& changed) {
  size_t front = 0, back = 0;
  while (front < std::min(n, m) && same(front, front)) ++front;
  while (back < std::min(n, m) - front && same(n - 1 - back, m - 1 - back)) ++back;
  for (size_t i = front; i + back < n; ++i) changed(i, m);
  for (size_t j = front; j + back < m; ++j) changed(n, j);
}

// Where the triangles of a command that differ from those drawn last in its place lie, now
// and before, grown into `grow`; false when the command changed more than its triangles
// (what it draws with), and all it covers must be drawn again.
template <typename Grow>
bool GrowByChangedTriangles(uint64_t stateNow, const std::vector<SoftVertex>& now, uint64_t stateBefore,
                            const std::vector<SoftVertex>& before, int width, int height, Grow&& grow) {
  if (stateNow != stateBefore || now.size() % 3 != 0 || before.size() % 3 != 0) return false;
  auto growBy = [&](const SoftVertex* t) {
    int box[4];
    BoxOf(t, 3, width, height, box);
    grow(box);
  };
  const size_t n = now.size() / 3, m = before.size() / 3;
  auto same = [&](size_t i, size_t j) { return SameCorners(&now[3 * i], &before[3 * j], 3); };
  if (n == m) {
    for (size_t i = 0; i < n; ++i)
      if (!same(i, i)) growBy(&now[3 * i]), growBy(&before[3 * i]);
    return true;
  }
  // Triangles came or went (a page cut by a moving mask has more corners or fewer).
  BetweenMatchingEnds(n, m, same, [&](size_t i, size_t j) {
    if (i < n) growBy(&now[3 * i]);
    if (j < m) growBy(&before[3 * j]);
  });
  return true;
}

}  // namespace

bool Display::partialRedraw_ = true;

void Display::drawHeldScreen() {
  if (screenDrawn_) return;
  screenDrawn_ = true;
  Backend& b = *backend_;
  RenderTexture* previous = renderTarget();
  SetRenderTarget(nullptr);
  // What every command leaves hidden under the ones after it (the pictures behind the
  // book, the backdrop under its pages), and the last that covers the whole screen: the
  // clear and what lies below it are not drawn (during a turn they were most of a
  // frame's pixels).
  size_t commands = 0;
  for (const DrawList& list : held_) commands += list.commands.size();
  std::vector<SoftHidden> hidden(commands);
  size_t fromList = 0, fromCommand = 0;
  bool covered = false;
  SoftHidden after;
  if (b.heldVertices.size() < held_.size()) b.heldVertices.resize(held_.size());
  // With our rasteriser, only the part of the screen that the changed commands touched
  // (where they were and where they are) is drawn again: the rest holds the last frame.
  const bool raster = (headless_ || rasterWindow_) && b.surface;
  std::vector<DrawnCommand> drawn(raster ? commands : 0);
  bool partial = raster && partialRedraw_ && lastDrawnKnown_ &&
                 std::memcmp(&lastClear_, &heldClear_, sizeof heldClear_) == 0;
  // Drawn together (its rows shared out among threads) unless SDL draws some of it.
  bool batched = raster;
  size_t at = commands;
  for (size_t l = held_.size(); l-- > 0;) {
    std::vector<SDL_Vertex>& fromTheTop = b.heldVertices[l];
    VerticesFromTheTop(held_[l], height_, fromTheTop);
    for (size_t k = held_[l].commands.size(); k-- > 0;) {
      --at;
      if (raster) {
        const DrawCommand& c = held_[l].commands[k];
        Describe(held_[l], c, fromTheTop, width_, height_, drawn[at].state, drawn[at].corners, drawn[at].box);
        // SDL draws a render target's pixels, and only inside the part we give it: redrawn whole.
        if (c.texture && c.texture->isRenderTarget()) partial = batched = false;
      }
      hidden[at] = after;
      SoftHidden own;
      AddCoversOf(held_[l], held_[l].commands[k], fromTheTop, width_, height_, own);
      for (int r = 0; r < own.count; ++r) {
        const SoftRect& c = own.rects[r];
        if (!covered && c.x0 == 0 && c.y0 == 0 && c.x1 == width_ && c.y1 == height_)
          fromList = l, fromCommand = k, covered = true;
        after.Add(c);
      }
    }
  }
  SoftRect part{0, 0, width_, height_};
  if (partial) {
    part = {width_, height_, 0, 0};
    auto grow = [&](const int (&box)[4]) {
      if (box[0] >= box[2] || box[1] >= box[3]) return;
      part = {std::min(part.x0, box[0]), std::min(part.y0, box[1]), std::max(part.x1, box[2]),
              std::max(part.y1, box[3])};
    };
    auto same = [&](size_t i, size_t j) {
      const DrawnCommand &a = drawn[i], &b = lastDrawn_[j];
      return a.state == b.state && a.corners.size() == b.corners.size() &&
             SameCorners(a.corners.data(), b.corners.data(), a.corners.size());
    };
    if (lastDrawn_.size() == commands) {
      for (size_t i = 0; i < commands; ++i)
        if (!same(i, i) && !GrowByChangedTriangles(drawn[i].state, drawn[i].corners, lastDrawn_[i].state,
                                                   lastDrawn_[i].corners, width_, height_, grow))
          grow(drawn[i].box), grow(lastDrawn_[i].box);
    } else {
      // Commands came or went.
      BetweenMatchingEnds(commands, lastDrawn_.size(), same, [&](size_t i, size_t j) {
        if (i < commands) grow(drawn[i].box);
        if (j < lastDrawn_.size()) grow(lastDrawn_[j].box);
      });
    }
    if (part.x0 >= part.x1 || part.y0 >= part.y1) part = {0, 0, 0, 0};  // nothing changed
  }
  if (raster) {
    lastDrawn_ = std::move(drawn);
    lastClear_ = heldClear_;
    lastDrawnKnown_ = true;  // unless something draws outside these commands (see Present)
    SoftRasterClip(&part);
  }
  redrawn_[0] = part.x0, redrawn_[1] = part.y0, redrawn_[2] = part.x1, redrawn_[3] = part.y1;
  if (!covered && raster) {
    // The rasteriser's own fill, counted with the rest of the frame's pixel work.
    SDL_RenderFlush(b.renderer);
    FillTarget({static_cast<uint32_t*>(b.surface->pixels), b.surface->w, b.surface->h, b.surface->pitch / 4},
               uint32_t(heldClear_.a) << 24 | uint32_t(heldClear_.r) << 16 | uint32_t(heldClear_.g) << 8 |
                   heldClear_.b);
  } else if (!covered) {
    SDL_SetRenderDrawColor(b.renderer, heldClear_.r, heldClear_.g, heldClear_.b, heldClear_.a);
    SDL_RenderClear(b.renderer);
  }
  if (batched) b.batch.clear();
  for (size_t l = 0; l < held_.size(); at += held_[l].commands.size(), ++l) {
    if (l < fromList) continue;
    const size_t first = l == fromList ? fromCommand : 0;
    b.batchList = l;
    drawNow(held_[l], false, first, hidden.data() + at + first, batched ? &b.batch : nullptr);
  }
  if (batched) {
    SDL_RenderFlush(b.renderer);
    RasterizeBatch({static_cast<uint32_t*>(b.surface->pixels), b.surface->w, b.surface->h, b.surface->pitch / 4},
                   b.batch.data(), b.batch.size(), part);
    b.batch.clear();
  }
  SoftRasterClip(nullptr);
  held_.clear();
  SetRenderTarget(previous);
}

void Display::ensureFrame() {
  if (!inFrame_) BeginFrame(clearColor);
}

void Display::Draw(const DrawList& list) {
  ensureFrame();
  if (!backend_->target) noteInKey(list);
  if (holdsScreenDrawing()) {
    // The GUI pass may switch blending off for a draw, which only holds while it draws.
    if (!inGui_) {
      holdScreenDrawing(list);
      return;
    }
    drawHeldScreen();
  }
  if (!backend_->target) drewOutsideHeld_ = true;  // on the screen, outside what is tracked
  drawNow(list, true);
}

void Display::drawNow(const DrawList& list, bool collectScene, size_t firstCommand, const SoftHidden* hidden,
                      std::vector<SoftDraw>* batch) {
  Backend& b = *backend_;
  if (list.vertices.empty() || list.indices.empty()) return;
  int targetHeight = height_;
  if (b.target) {
    if (!b.targetRef) {  // destroyed while active
      SetRenderTarget(nullptr);
    } else {
      targetHeight = b.target->height();
    }
  }
  if (collectScene && keepScene_ && !inGui_ && !b.target && &list != &scene_) scene_.append(list);
  // A batch's draws keep the vertices drawHeldScreen worked out until it is drawn.
  const std::vector<SDL_Vertex>& up = batch ? b.heldVertices[b.batchList] : b.verticesUp;
  if (!batch) {
    VerticesFromTheTop(list, targetHeight, b.verticesUp);
    b.vertices = b.verticesUp;
    for (size_t i = 0; i < list.vertices.size(); ++i) b.vertices[i].tex_coord.y = 1.0f - list.vertices[i].uv.y;
  }
  const int vertexCount = int(up.size());
  for (size_t k = firstCommand; k < list.commands.size(); ++k) {
    const DrawCommand& command = list.commands[k];
    if (command.indexCount == 0) continue;
    if (size_t(command.firstIndex) + command.indexCount > list.indices.size()) {
      Debug::LogError("Renderer: a draw command reaches past the index list; skipped");
      continue;
    }
    auto* t = const_cast<Texture*>(command.texture);
    if (t && t == b.target) continue;  // drawing a target into itself is undefined
    const int* indices = list.indices.data() + command.firstIndex;
    bool valid = true;
    for (uint32_t i = 0; i < command.indexCount && valid; ++i)
      valid = indices[i] >= 0 && indices[i] < vertexCount;
    if (!valid) {
      Debug::LogError("Renderer: a draw command refers to a missing vertex; skipped");
      continue;
    }
    // Headless drawing to the screen goes through our own rasteriser (see soft_raster.h),
    // which samples a texture's own pixels; render targets, whose pixels SDL holds, and
    // drawing into them take SDL's path.
    if ((headless_ || rasterWindow_) && !b.target && b.surface && (!t || !t->isRenderTarget())) {
      SoftTexture source;
      if (t) {
        if (t->appliedRevision() == 0) t->Apply();  // as a first draw uploads it
        source = {reinterpret_cast<const uint8_t*>(AppliedPixels(*t)), t->width(), t->height(),
                  t->filterMode() != FilterMode::Point, AppliedOpaque(*t), t->instanceId(), t->appliedRevision()};
      }
      // Rows lie bottom first in the texture: v runs up.
      const SoftHidden* under = hidden ? &hidden[k - firstCommand] : nullptr;
      const auto* corners = reinterpret_cast<const SoftVertex*>(up.data());
      if (batch) {
        batch->push_back({source, t != nullptr, corners, indices, int(command.indexCount), under});
        continue;
      }
      SDL_RenderFlush(b.renderer);  // what SDL queued so far lands first
      SoftTarget screen{static_cast<uint32_t*>(b.surface->pixels), b.surface->w, b.surface->h, b.surface->pitch / 4};
      RasterizeTrianglesUnder(screen, t ? &source : nullptr, corners, indices, int(command.indexCount), under);
      continue;
    }
    if (batch) {
      Debug::LogError("Renderer: a draw the rasteriser cannot take was batched; skipped");
      continue;
    }
    SDL_Texture* texture = t ? gpuTextureFor(*t, b.renderer) : nullptr;
    if (t && !texture) continue;
    const std::vector<SDL_Vertex>& vertices = t && t->gpu()->bottomUp ? b.verticesUp : b.vertices;
    b.indices.assign(indices, indices + command.indexCount);
    if (texture) splitQuadsAlongTheMainDiagonal(b.indices, vertices);
    SDL_RenderGeometry(b.renderer, texture, vertices.data(), vertexCount, b.indices.data(),
                       int(b.indices.size()));
  }
}

void Display::Present() {
  ensureFrame();
  Backend& b = *backend_;
  // A window's frame texture is drawn afresh at least once a second all the same: some
  // drivers lose the contents of render targets (a device reset) without a word.
  const bool stale = !headless_ && presented_ - lastDrawnFrame_ >= 60;
  const bool unchanged = !screenDrawn_ && heldKey_ == lastKey_ && !stale;
  if (unchanged) {
    held_.clear();
    screenDrawn_ = true;
    ++unchanged_;
  } else {
    if (stale) lastDrawnKnown_ = false;  // drawn whole
    drawHeldScreen();
    lastDrawnFrame_ = presented_;
  }
  // What the GUI pass or a late draw put on the screen is in no command of the next frame's
  // comparison: that frame is drawn whole.
  if (drewOutsideHeld_) lastDrawnKnown_ = false;
  drewOutsideHeld_ = false;
  lastKey_.swap(heldKey_);
  SetRenderTarget(nullptr);
  if (rasterWindow_) {
    SDL_RenderPresent(b.renderer);  // what SDL's software renderer queued lands in the surface
    if (b.stream) {
      // The window's frame texture holds an unchanged frame already: uploading the whole
      // screen again would be most of the work of a frame at rest.
      // Nor the parts of a frame that were not drawn again.
      const SDL_Rect part{redrawn_[0], redrawn_[1], redrawn_[2] - redrawn_[0], redrawn_[3] - redrawn_[1]};
      if (!unchanged && part.w > 0 && part.h > 0)
        SDL_UpdateTexture(b.stream, &part,
                          static_cast<const uint8_t*>(b.surface->pixels) + size_t(part.y) * size_t(b.surface->pitch) +
                              size_t(part.x) * 4,
                          b.surface->pitch);
      SDL_RenderCopy(b.windowRenderer, b.stream, nullptr, nullptr);
    }
    SDL_RenderPresent(b.windowRenderer);
  } else if (!headless_) {
    SDL_SetRenderTarget(b.renderer, nullptr);
    SDL_RenderCopy(b.renderer, b.screen, nullptr, nullptr);
    SDL_RenderPresent(b.renderer);
    SDL_SetRenderTarget(b.renderer, b.screen);
  } else {
    SDL_RenderPresent(b.renderer);
  }
  // One texture waiting for its upload goes up a frame: pages decoded together are spread
  // over the frames that follow instead of all landing on the one that first draws them.
  if (!b.uploads.empty()) {
    Texture* next = b.uploads.front();
    b.uploads.pop_front();
    gpuTextureFor(*next, b.renderer);
  }
  inFrame_ = false;
  ++presented_;
  // A window resized by the user is picked up now, so the next frame's layout sees it.
  checkWindowSize();
}

// Targets ----------------------------------------------------------------------------------------------

void Display::SetRenderTarget(RenderTexture* target) {
  Backend& b = *backend_;
  if (target) {
    SDL_Texture* texture = gpuTextureFor(*target, b.renderer);
    if (!texture) return;
    SDL_SetRenderTarget(b.renderer, texture);
    b.target = target;
    b.targetRef = target;
  } else {
    SDL_SetRenderTarget(b.renderer, b.screen);  // the surface itself when headless (screen is null)
    b.target = nullptr;
    b.targetRef.reset();
  }
}

int Display::pendingUploads() const { return int(backend_->uploads.size()); }

RenderTexture* Display::renderTarget() const { return backend_->targetRef ? backend_->target : nullptr; }

void Display::DrawInto(RenderTexture* target, const DrawList& list, Color32 clear) {
  if (!target) return;
  ensureFrame();
  RenderTexture* previous = renderTarget();
  SetRenderTarget(target);
  if (renderTarget() != target) return;
  SDL_SetRenderDrawColor(backend_->renderer, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(backend_->renderer);
  Draw(list);
  SetRenderTarget(previous);
}

// Read-back -------------------------------------------------------------------------------------------

bool Display::ReadTargetPixels(int x, int yTop, int width, int height, std::vector<Color32>& out) {
  if (!renderTarget() && inFrame_) drawHeldScreen();  // what the frame has drawn so far
  int targetW = width_, targetH = height_;
  if (RenderTexture* rt = renderTarget()) {
    targetW = rt->width();
    targetH = rt->height();
  }
  if (width < 1 || height < 1 || x < 0 || yTop < 0 || x + width > targetW || yTop + height > targetH)
    return false;
  out.resize(size_t(width) * size_t(height));
  SDL_Rect rect{x, yTop, width, height};
  return SDL_RenderReadPixels(backend_->renderer, &rect, SDL_PIXELFORMAT_RGBA32, out.data(), width * 4) == 0;
}

bool Display::Screenshot(const std::string& path) {
  RenderTexture* previous = renderTarget();
  SetRenderTarget(nullptr);
  std::vector<Color32> rows;
  bool read = ReadTargetPixels(0, 0, width_, height_, rows);
  SetRenderTarget(previous);
  if (!read) {
    Debug::LogError("Screenshot: cannot read the screen: " + std::string(SDL_GetError()));
    return false;
  }
  Texture frame(width_, height_, TextureFormat::RGB24, false, "Screenshot");
  for (int row = 0; row < height_; ++row)
    frame.SetPixels32(0, height_ - 1 - row, width_, 1, rows.data() + size_t(row) * size_t(width_));
  auto png = frame.EncodeToPNG();
  if (png.empty()) return false;
  std::string error;
  if (!FileIO::WriteFileAtomically(
          path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error)) {
    Debug::LogError("Screenshot: " + error);
    return false;
  }
  return true;
}

void Display::AttachToEngine() {
  auto& hooks = Engine::Get().hooks();
  // While frames draw one after another (a turn, a drag), the rasteriser's threads are woken
  // as a frame begins rather than when its rows are ready: they wake while the scene updates.
  auto previousBegin = hooks.begin;
  hooks.begin = [previousBegin] {
    if (previousBegin) previousBegin();
    if (Display::IsOpen()) SoftRasterWakeAhead();
  };
  auto previous = hooks.present;
  hooks.present = [previous] {
    if (previous) previous();
    if (Display::IsOpen()) Display::Get().Present();
  };
  // Cameras draw the frame again into their targets once the UI has drawn it.
  auto previousDraw = hooks.draw;
  hooks.draw = [previousDraw] {
    if (previousDraw) previousDraw();
    Camera::RenderAll();
  };
}

// GUI pass ---------------------------------------------------------------------------------------------

Color32 GUI::color{255, 255, 255, 255};

void GUI::DrawTexture(float x, float y, float width, float height, const Texture* texture,
                      ScaleMode scaleMode, bool alphaBlend) {
  if (!texture || !Display::IsOpen() || width <= 0 || height <= 0) return;
  Display& d = Display::Get();
  int targetHeight = d.renderTarget() ? d.renderTarget()->height() : d.height();
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  const float aspect = float(texture->width()) / float(texture->height());
  const float rectAspect = width / height;
  if (scaleMode == ScaleMode::ScaleToFit) {
    if (aspect > rectAspect) {
      float h = width / aspect;
      y += (height - h) * 0.5f;
      height = h;
    } else {
      float w = height * aspect;
      x += (width - w) * 0.5f;
      width = w;
    }
  } else if (scaleMode == ScaleMode::ScaleAndCrop) {
    if (aspect > rectAspect) {
      float visible = rectAspect / aspect;
      u0 = (1 - visible) * 0.5f;
      u1 = u0 + visible;
    } else {
      float visible = aspect / rectAspect;
      v0 = (1 - visible) * 0.5f;
      v1 = v0 + visible;
    }
  }
  // Top-left rectangle to the bottom-left drawing space.
  const float bottom = float(targetHeight) - (y + height), top = float(targetHeight) - y;
  static DrawList list;
  list.clear();
  const Color32 c = color;
  DrawVertex quad[4] = {{{x, bottom}, {u0, v0}, c},
                        {{x, top}, {u0, v1}, c},
                        {{x + width, top}, {u1, v1}, c},
                        {{x + width, bottom}, {u1, v0}, c}};
  list.addPolygon(quad, 4, texture, nullptr);
  SDL_Texture* sdl = texture->gpu() ? texture->gpu()->texture : nullptr;
  // The rasteriser draws an opaque texture as a copy and has no other use for the flag.
  if (!alphaBlend && ((!d.headless() && !d.backend().surface) || d.renderTarget())) {
    // Make sure the GPU copy exists, then draw it once without blending.
    d.ensureFrame();
    sdl = gpuTextureFor(const_cast<Texture&>(*texture), d.backend().renderer);
    if (sdl) SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_NONE);
  }
  d.inGui_ = true;
  d.Draw(list);
  d.inGui_ = false;
  if (!alphaBlend && sdl) SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

}  // namespace engine
