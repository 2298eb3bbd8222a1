#include "src/capture/screen_shot_tweener.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/display.h"
#include "engine/tween/tween_position.h"
#include "src/capture/screen_capture.h"

namespace hikaya {

ScreenShotTweener* ScreenShotTweener::Create(ExitPosition exit) {
  auto* holder = engine::SceneObject::Create("ScreenShotTweener");
  auto* tweener = holder->AddComponent<ScreenShotTweener>();
  if (!tweener) return nullptr;
  tweener->timeScale = engine::Time::timeScale();
  tweener->oldAntiAliasingSettings = ScreenCapture::AntiAliasing();
  const float width = ScreenCapture::ScreenWidth();
  const float height = ScreenCapture::ScreenHeight();
  switch (exit) {
    case ExitPosition::Up:
      tweener->outPosition = {0, -height, 0};
      break;
    case ExitPosition::Right:
      tweener->outPosition = {width, 0, 0};
      break;
    case ExitPosition::Down:
      tweener->outPosition = {0, height, 0};
      break;
    case ExitPosition::Left:
      tweener->outPosition = {-width, 0, 0};
      break;
    default:
      tweener->outPosition = {0, 0, 0};
      break;
  }
  engine::Time::setTimeScale(0);
  // A scene load between the request and the capture must not take the transition (and
  // with it the caller's change, made on the capture event) away.
  engine::Object::DontDestroyOnLoad(holder);
  return tweener;
}

void ScreenShotTweener::OnGUI() {
  if (!captured_) {
    captured_ = true;
    engine::Texture* texture = ScreenCapture::CaptureFullScreen();
    ScreenCapture::SetAntiAliasing(oldAntiAliasingSettings);
    engine::Time::setTimeScale(timeScale);
    screenshot = texture;
    // Raised even when the capture failed (logged): the caller's change must happen, there
    // is just no picture to hide it behind.
    engine::Ref<ScreenShotTweener> self(this);
    OnScreenShotTaken.Invoke(texture);
    if (!self) return;  // a listener took the transition down
    transform()->setLocalPosition({0, 0, 0});
    auto* tween = engine::TweenPosition::Begin(gameObject(), kSlideSeconds, outPosition);
    if (tween) {
      tween->from = {0, 0, 0};
      tween->method = engine::TweenMethod::BounceIn;
    }
    tweenPosition = tween;
    return;
  }
  if (screenshot) {
    const glm::vec3 at = transform()->localPosition();
    engine::GUI::DrawTexture(at.x, at.y, ScreenCapture::ScreenWidth(), ScreenCapture::ScreenHeight(),
                             screenshot.get());
  }
  if (!tweenPosition || !tweenPosition->enabled()) {
    // The picture belongs to the transition: nobody else was handed ownership of it.
    if (screenshot) engine::Object::DestroyImmediate(screenshot.get());
    screenshot.reset();
    engine::Object::DestroyImmediate(gameObject());
    ScreenCapture::FreeMemory();  // `this` is gone
  }
}

void ScreenShotTweener::OnDestroy() {
  if (!captured_) {
    engine::Time::setTimeScale(timeScale);
    ScreenCapture::SetAntiAliasing(oldAntiAliasingSettings);
  }
  if (screenshot) engine::Object::Destroy(screenshot.get());
}

namespace {
using Exit = ScreenShotTweener::ExitPosition;
[[maybe_unused]] const bool exitRegistered = engine::detail::RegisterEnum<Exit>(
    "ScreenShotTweener.ExitPosition",
    {{"Up", Exit::Up}, {"Right", Exit::Right}, {"Down", Exit::Down}, {"Left", Exit::Left}});
}  // namespace

HIKAYA_REFLECT(ScreenShotTweener, engine::Behaviour) {
  kind.field("screenshot", &ScreenShotTweener::screenshot)
      .field("timeScale", &ScreenShotTweener::timeScale)
      .field("oldAntiAliasingSettings", &ScreenShotTweener::oldAntiAliasingSettings)
      .field("outPosition", &ScreenShotTweener::outPosition)
      .field("tweenPosition", &ScreenShotTweener::tweenPosition)
      .field("OnScreenShotTaken", &ScreenShotTweener::OnScreenShotTaken);
}

}  // namespace hikaya
