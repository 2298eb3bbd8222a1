#pragma once
// The capture steps every full-screen transition shares, and the clean-up after one.
//
// A transition freezes game time when it is made, photographs the screen in the next GUI
// repaint pass (after the whole interface has been drawn, so the picture is exactly what
// the reader saw), and frees the picture when its animation is over.

#include "engine/render/texture.h"
#include "engine/ui/rect.h"

namespace hikaya {

class ScreenCapture {
 public:
  ScreenCapture() = delete;

  // Texture sizes round to nearest with halves to even (20.5 → 20, 21.5 → 22), so a
  // rectangle a layout put on half pixels still gives the pixel count the eye expects.
  static int RoundToPixels(float value);

  // Reads `rect` (screen pixels, origin bottom-left) into a new texture of the rounded
  // size at (0, 0), without recomputing mip levels; uploads it when `apply` is set. None,
  // with an error logged, when no display is open or the size rounds below one pixel.
  // The caller owns the texture.
  static engine::Texture* Capture(const engine::Rect& rect, engine::TextureFormat format, bool apply);

  // The whole screen, 32-bit with alpha, uploaded: the transitions' capture.
  static engine::Texture* CaptureFullScreen();

  // The display's anti-aliasing setting (0 without a display) and its write-back.
  static int AntiAliasing();
  static void SetAntiAliasing(int samples);

  // The screen size in pixels (the display's; the input layer's screen size without one).
  static float ScreenWidth();
  static float ScreenHeight();

  // After a transition: the runtime collects garbage and unused assets are unloaded.
  static void FreeMemory();
};

}  // namespace hikaya
