#pragma once
// ScreenshotUtils: captures the screen area of a UI rectangle at the end of a frame and
// hands the texture to a callback.
//
//   ScreenshotUtils::TakeScreenShot(panelRect, true, [](engine::Texture* picture) { ... });
//
// The work runs as a frame routine on a helper component, created on first use on a scene
// object of its own named "ScreenshotUtils".

#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/render/texture.h"
#include "engine/routine/routine.h"
#include "engine/ui/rect.h"
#include "engine/ui/rect_transform.h"

namespace hikaya {

class ScreenshotUtils : public engine::Behaviour {
 public:
  using Callback = std::function<void(engine::Texture*)>;

  // The component that runs the capture routines; none until first needed.
  static engine::Ref<ScreenshotUtils> instance;

  // The live helper, made on a new "ScreenshotUtils" scene object when there is none.
  static ScreenshotUtils* Instance();

  // The screen area of a UI rectangle, in pixels with the origin bottom-left: its own
  // width and height times the world scale of its node, centred on the node's world
  // position. Assumes a centred pivot and a UI drawn in screen pixels. A null rectangle
  // gives an empty one.
  static engine::Rect RectToScreenSpace(const engine::RectTransform* rect);

  // Starts `_TakeScreenShot` and returns at once: the callback runs at the end of this
  // frame (never synchronously) with a 24-bit texture of the area, uploaded only with
  // `apply`. The callback owns the texture. When the rectangle is gone by then, or the
  // capture cannot be made, the error is logged and the callback is not called.
  static void TakeScreenShot(engine::RectTransform* rect, bool apply, Callback callback);

  // The routine itself: waits for the end of the frame, then captures.
  engine::Routine _TakeScreenShot(engine::Ref<engine::RectTransform> rect, bool apply, Callback callback);
};

}  // namespace hikaya
