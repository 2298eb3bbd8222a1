/*
 * Carries one capture through three steps: Create stops time, the first GUI pass takes the
 * picture, and the Update after it restarts time and destroys the object. captured_ hands control
 * from OnGUI to Update, and finished_ tells OnDestroy that the normal ending has already run.
 * Listeners must be attached between Create and that GUI pass, because the event is raised there
 * once.
 */
#include "src/capture/screen_shot_taker.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "src/capture/screen_capture.h"

namespace hikaya {

int ScreenShotTaker::screenShotIndex = 0;

ScreenShotTaker* ScreenShotTaker::Create(engine::Rect rect) {
  auto* holder = engine::SceneObject::Create("ScreenShotTaker");
  auto* taker = holder->AddComponent<ScreenShotTaker>();
  if (!taker) return nullptr;
  ++screenShotIndex;
  taker->oldAntiAliasingSettings = ScreenCapture::AntiAliasing();
  engine::Time::setTimeScale(0);
  taker->rect = rect;
  holder->transform()->SetAsLastSibling();
  engine::Object::DontDestroyOnLoad(holder);
  return taker;
}

void ScreenShotTaker::OnGUI() {
  // Further GUI passes can come before the next Update; they must not capture or announce again.
  if (captured_) return;
  captured_ = true;
  engine::Texture* texture = ScreenCapture::Capture(rect, engine::TextureFormat::RGBA32, true);
  ScreenCapture::SetAntiAliasing(oldAntiAliasingSettings);
  if (!texture) return;  // logged; nothing to announce, the object still goes next frame
  screenshot = texture;
  OnScreenShotTaken.Invoke(texture);
}

void ScreenShotTaker::Update() {
  if (!captured_) return;
  transform()->SetAsLastSibling();
  engine::Time::setTimeScale(1);
  screenshot.reset();
  // Set before the destroy call, since OnDestroy reads it.
  finished_ = true;
  engine::Object::DestroyImmediate(gameObject());
  // `this` is gone: only static calls from here on.
  ScreenCapture::FreeMemory();
}

void ScreenShotTaker::OnDestroy() {
  if (finished_) return;
  engine::Time::setTimeScale(1);
  // Once captured_ is set, OnGUI has already written the setting back.
  if (!captured_) ScreenCapture::SetAntiAliasing(oldAntiAliasingSettings);
}

HIKAYA_REFLECT(ScreenShotTaker, engine::Behaviour) {
  kind.field("screenshot", &ScreenShotTaker::screenshot)
      .field("oldAntiAliasingSettings", &ScreenShotTaker::oldAntiAliasingSettings)
      .staticField("screenShotIndex", &ScreenShotTaker::screenShotIndex)
      .field("OnScreenShotTaken", &ScreenShotTaker::OnScreenShotTaken)
      .field("rect", &ScreenShotTaker::rect);
}

}  // namespace hikaya
