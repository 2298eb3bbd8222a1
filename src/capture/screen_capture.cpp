/*
 * Gives the transitions one way to reach the display: reading its pixels into a texture, its size
 * and its anti-aliasing. Each display access first checks that one is open, so without a display a
 * capture returns null, a setting is ignored and sizes come from the canvas. CaptureFullScreen
 * builds on Capture and the size methods.
 */
#include "src/capture/screen_capture.h"

#include <cfenv>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/display.h"
#include "engine/ui/canvas.h"

namespace hikaya {

int ScreenCapture::RoundToPixels(float value) {
  // nearbyint follows the current rounding mode, which is round-to-nearest-even unless a
  // library changed it; say so explicitly rather than trust the global state.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const float rounded = std::nearbyint(value);
  // The caller's rounding mode is put back, so other floating-point code on this thread is
  // unaffected.
  std::fesetround(previous);
  return int(rounded);
}

engine::Texture* ScreenCapture::Capture(const engine::Rect& rect, engine::TextureFormat format, bool apply) {
  if (!engine::Display::IsOpen()) {
    engine::Debug::LogError("ScreenCapture: no display is open; nothing to capture");
    return nullptr;
  }
  const int width = RoundToPixels(rect.width);
  const int height = RoundToPixels(rect.height);
  // Tested after rounding: a width of 0.5 becomes 0 and is refused, while 1.5 becomes 2 and
  // passes. Negative sizes are refused here too.
  if (width < 1 || height < 1) {
    engine::Debug::LogError("ScreenCapture: a capture of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels is empty; nothing captured");
    return nullptr;
  }
  auto* texture = engine::Object::Create<engine::Texture>(width, height, format, false);
  texture->ReadPixels(rect.x, rect.y, rect.width, rect.height, 0, 0, false);
  if (apply) texture->Apply(false);
  return texture;
}

engine::Texture* ScreenCapture::CaptureFullScreen() {
  return Capture(engine::Rect(0, 0, ScreenWidth(), ScreenHeight()), engine::TextureFormat::RGBA32, true);
}

int ScreenCapture::AntiAliasing() {
  return engine::Display::IsOpen() ? engine::Display::Get().antiAliasing() : 0;
}

void ScreenCapture::SetAntiAliasing(int samples) {
  if (engine::Display::IsOpen()) engine::Display::Get().setAntiAliasing(samples);
}

float ScreenCapture::ScreenWidth() {
  return engine::Display::IsOpen() ? float(engine::Display::Get().width()) : engine::Canvas::screenSize().x;
}

float ScreenCapture::ScreenHeight() {
  return engine::Display::IsOpen() ? float(engine::Display::Get().height()) : engine::Canvas::screenSize().y;
}

void ScreenCapture::FreeMemory() {
  // The transitions call this after destroying themselves, so it must stay static and use nothing
  // of theirs.
  if (!engine::Engine::IsRunning()) return;
  engine::Engine::Get().CollectGarbage();
  engine::Engine::Get().UnloadUnusedAssets();
}

}  // namespace hikaya
