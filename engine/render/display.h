#pragma once
// The screen: one window drawn with an accelerated SDL renderer (vsync), or headless — no
// window, SDL's software renderer drawing into a memory surface of the chosen size.
//
// Every frame draws into an off-screen target the size of the screen, which Present()
// copies to the window. That keeps the last frame readable at any time (ReadPixels at the
// end of the frame, Screenshot after Present) on both renderers.
//
//   Display::Open({1280, 800, true, "Hikaya"});
//   auto& d = Display::Get();
//   d.BeginFrame({0, 0, 0, 255});
//   d.Draw(list);              // DrawList positions: pixels, origin bottom-left
//   d.Present();
//
// A frame begins by itself with the first Draw, GUI draw or read-back after Present, so
// the layers that draw need not agree on who calls BeginFrame.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/soft_raster.h"

struct SDL_Renderer;

namespace engine {

class Texture;
class RenderTexture;

struct DisplayOptions {
  int width = 1280;  // pixels
  int height = 800;  // pixels
  bool headless = true;
  std::string title = "Hikaya";
  bool resizable = true;  // windowed only
  bool vsync = true;      // windowed only
};

class Display {
 public:
  // Opens the one display; closes any previous one first. Fails (false, error logged) when
  // SDL cannot give a window or renderer.
  static bool Open(const DisplayOptions& options);
  static void Close();
  static bool IsOpen();
  // The open display; asserts that one is open.
  static Display& Get();

  // Size -----------------------------------------------------------------------------------
  int width() const { return width_; }
  int height() const { return height_; }
  bool headless() const { return headless_; }
  // Changes the screen size (headless: the surface; windowed: the window). The window's own
  // size changes are picked up by BeginFrame.
  void Resize(int width, int height);
  // Called after every size change with the new size.
  std::function<void(int, int)> onResized;

  // Frame ------------------------------------------------------------------------------------
  void BeginFrame(Color32 clearColor);
  void BeginFrame() { BeginFrame(clearColor); }
  Color32 clearColor{0, 0, 0, 255};  // used by frames that begin by themselves
  bool inFrame() const { return inFrame_; }
  // Draws the list's commands in order into the current target, alpha blended.
  void Draw(const DrawList& list);
  // Shows the frame. The frame's pixels stay readable until the next frame begins.
  //
  // The screen's drawing is held until the frame is shown (or its pixels are read): a
  // frame that draws exactly what the last one drew (the same lists, the same textures at
  // the same revisions, the same clear colour) is not drawn again, and the last frame is
  // shown once more. Reading time is mostly rest; nothing changes then, and on a tablet
  // that is battery. A window redraws at least once a second all the same.
  void Present();
  int64_t presentedFrames() const { return presented_; }
  // Frames shown without drawing, being the same as the one before.
  int64_t unchangedFrames() const { return unchanged_; }
  // Textures applied with ApplySoon whose upload is still to come (one goes up each Present).
  int pendingUploads() const;

  // Targets ----------------------------------------------------------------------------------
  // Draws go to `target` until it is set back to none (the screen). A render texture
  // destroyed while active falls back to the screen.
  void SetRenderTarget(RenderTexture* target);
  RenderTexture* renderTarget() const;
  // Clears `target`, draws the list into it and returns to the previous target.
  void DrawInto(RenderTexture* target, const DrawList& list, Color32 clearColor);

  // Scene drawing ----------------------------------------------------------------------------
  // While kept (cameras ask for it), every Draw to the screen outside the GUI pass is also
  // collected here for the frame, so that cameras can draw the same frame again.
  void keepSceneDrawing(bool keep) { keepScene_ = keep; }
  const DrawList& sceneDrawing() const { return scene_; }

  // Read-back ----------------------------------------------------------------------------------
  // Pixels of the current target in a rectangle given top-left origin, RGBA 8-bit, row by
  // row from the top. False when the rectangle is not inside the target.
  bool ReadTargetPixels(int x, int yTop, int width, int height, std::vector<Color32>& out);
  // Writes the last frame drawn to a PNG file (folders created). False with an error logged.
  bool Screenshot(const std::string& path);

  // Quality settings ----------------------------------------------------------------------------
  // Anti-aliasing sample count the program asked for (0, 2, 4, 8). SDL's renderer does not
  // multisample; the value is kept so that code saving and restoring it round-trips.
  int antiAliasing() const { return antiAliasing_; }
  void setAntiAliasing(int samples) { antiAliasing_ = samples; }

  // Engine wiring -------------------------------------------------------------------------------
  // Adds Present to the engine's present hook and the cameras' drawing to its draw hook
  // (each after whatever is there already: attach after the UI).
  static void AttachToEngine();

  // Internal: the SDL side, defined in display.cpp.
  struct Backend;
  Backend& backend() { return *backend_; }
  ~Display();

 private:
  friend class GUI;
  Display();
  void ensureFrame();
  void checkWindowSize();
  // Headless screen drawing held for the frame (see Present).
  bool holdsScreenDrawing() const;
  void holdScreenDrawing(const DrawList& list);
  void noteInKey(const DrawList& list);
  void drawHeldScreen();  // clears and draws what is held, now
  // Whether the window's frames are better drawn by our rasteriser than by `renderer`.
  static bool DrawsWindowItself(SDL_Renderer* renderer);
  void openRasterWindow();
  // `hidden`: for each command from `firstCommand` on, what the draws after it cover.
  // `batch`: the rasteriser's draws are added to it, to be drawn together, rather than
  // drawn now (every command must then be one the rasteriser draws).
  void drawNow(const DrawList& list, bool collectScene, size_t firstCommand = 0,
               const SoftHidden* hidden = nullptr, std::vector<SoftDraw>* batch = nullptr);

  std::unique_ptr<Backend> backend_;
  int width_ = 0;
  int height_ = 0;
  bool headless_ = true;
  bool rasterWindow_ = false;  // a window drawn by our rasteriser (see DrawsWindowItself)
  bool inFrame_ = false;
  int64_t presented_ = 0;
  int antiAliasing_ = 0;
  bool keepScene_ = false;
  bool inGui_ = false;  // GUI::DrawTexture is drawing
  DrawList scene_;
  // Held screen drawing: the lists, a key of everything they draw with, the clear colour.
  std::vector<DrawList> held_;
  std::string heldKey_, lastKey_;
  Color32 heldClear_{0, 0, 0, 255};
  bool screenDrawn_ = false;  // this frame's screen is drawn (held lists no longer wait)
  int64_t unchanged_ = 0;
  int64_t lastDrawnFrame_ = 0;  // presented_ when the screen was last drawn
  // Partial redraw (the engine's rasteriser): each held command as last drawn, whether the
  // screen holds just what they drew, and the part drawn this frame (the whole screen
  // unless only some commands changed).
  struct DrawnCommand {
    uint64_t state = 0;  // what it draws with, but for its vertices
    // Its triangles' corners in order, screen rows from the top: where a batched command
    // changed, only the triangles that moved or changed are drawn again.
    std::vector<SoftVertex> corners;
    int box[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 of the pixels they can touch
  };
  std::vector<DrawnCommand> lastDrawn_;
  Color32 lastClear_{0, 0, 0, 0};
  bool lastDrawnKnown_ = false;
  bool drewOutsideHeld_ = false;  // the GUI pass or a late draw wrote to the screen this frame
  int redrawn_[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 of the part drawn this frame
  static bool partialRedraw_;

 public:
  // Whether a frame of the engine's rasteriser redraws only the part of the screen whose
  // commands changed (the default) or all of it; for tests that compare the two.
  static void SetPartialRedraw(bool on) { partialRedraw_ = on; }
};

// The GUI repaint pass: immediate drawing on top of everything drawn so far, in call order.
// Rectangles here are screen pixels with the origin at the TOP-left and y down, as GUI
// code is used to; the calls draw only inside the GUI pass's frame (any time a display is
// open, really) and are ignored without a display.
class GUI {
 public:
  enum class ScaleMode {
    StretchToFill,  // the texture fills the rectangle
    ScaleAndCrop,   // fills the rectangle keeping its aspect, cropping the overflow
    ScaleToFit,     // fits inside the rectangle keeping its aspect
  };

  static void DrawTexture(float x, float y, float width, float height, const Texture* texture,
                          ScaleMode scaleMode = ScaleMode::StretchToFill, bool alphaBlend = true);
  template <class R>
  static void DrawTexture(const R& rect, const Texture* texture,
                          ScaleMode scaleMode = ScaleMode::StretchToFill, bool alphaBlend = true) {
    DrawTexture(rect.x, rect.y, rect.width, rect.height, texture, scaleMode, alphaBlend);
  }
  // Tint multiplied into every GUI draw (default white).
  static Color32 color;
};

}  // namespace engine
