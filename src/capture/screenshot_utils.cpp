/*
 * Turns a UI rectangle into a pixel area and captures it from a routine on one shared helper
 * component. TakeScreenShot gets the helper from Instance and starts _TakeScreenShot, which waits
 * for the frame to end, measures the rectangle and passes the texture on.
 */
#include "src/capture/screenshot_utils.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/ui/rect_transform.h"
#include "src/capture/screen_capture.h"

namespace hikaya {

engine::Ref<ScreenshotUtils> ScreenshotUtils::instance;

ScreenshotUtils* ScreenshotUtils::Instance() {
  if (!instance) {
    auto* holder = engine::SceneObject::Create("ScreenshotUtils");
    instance = holder->AddComponent<ScreenshotUtils>();
  }
  return instance.get();
}

engine::Rect ScreenshotUtils::RectToScreenSpace(const engine::RectTransform* rect) {
  if (!engine::alive(rect)) return {};
  const engine::Rect own = rect->rect();
  const glm::vec3 scale = rect->lossyScale();
  const glm::vec2 size(own.width * scale.x, own.height * scale.y);
  const glm::vec3 position = rect->position();
  // Moves from the centre to the bottom-left corner: a 200 x 100 rectangle at scale 2 centred on
  // (500, 300) gives size 400 x 200 and corner (300, 200).
  return {position.x - size.x * 0.5f, position.y - size.y * 0.5f, size.x, size.y};
}

void ScreenshotUtils::TakeScreenShot(engine::RectTransform* rect, bool apply, Callback callback) {
  ScreenshotUtils* utils = Instance();
  if (!utils) return;
  utils->StartRoutine(utils->_TakeScreenShot(rect, apply, std::move(callback)));
}

engine::Routine ScreenshotUtils::_TakeScreenShot(engine::Ref<engine::RectTransform> rect, bool apply,
                                                 Callback callback) {
  // The parameters are held by value across this wait, but the rectangle's object may be destroyed
  // meanwhile, so it is tested again afterwards.
  co_await engine::WaitForEndOfFrame{};
  if (!rect) {
    engine::Debug::LogError("ScreenshotUtils: the rectangle to capture was destroyed before the frame ended",
                            this);
    co_return;
  }
  // Measured after the wait, so movement during the frame is counted.
  const engine::Rect area = RectToScreenSpace(rect.get());
  engine::Texture* texture = ScreenCapture::Capture(area, engine::TextureFormat::RGB24, apply);
  if (!texture) co_return;
  if (callback) callback(texture);
}

HIKAYA_REFLECT(ScreenshotUtils, engine::Behaviour) {
  kind.staticField("instance", &ScreenshotUtils::instance);
}

}  // namespace hikaya
