#pragma once
// ScreenShotTaker: a one-shot capture of a screen rectangle. It freezes game time when
// created, captures the rectangle in the next GUI repaint pass, announces the texture and
// removes itself on the frame after.
//
//   auto* taker = ScreenShotTaker::Create({0, 0, 200, 100});
//   taker->OnScreenShotTaken.AddListener([](engine::Texture* t) { keep = t; });
//
// After it has gone the time scale is 1, whatever it was before: a pause that was in
// force when the capture was asked for is not brought back.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/render/texture.h"
#include "engine/ui/rect.h"

namespace hikaya {

class ScreenShotTaker : public engine::Behaviour {
 public:
  engine::Ref<engine::Texture> screenshot;              // none until the capture
  int oldAntiAliasingSettings = 0;                      // read at creation, written back at the capture
  static int screenShotIndex;                           // ScreenShotTaker objects made in this process
  engine::UIEvent<engine::Texture*> OnScreenShotTaken;  // once, with the captured texture
  engine::Rect rect;                                    // screen pixels, origin bottom-left

  // A new "ScreenShotTaker" scene object (last among its siblings, kept across scene loads)
  // with game time stopped until the capture is over.
  static ScreenShotTaker* Create(engine::Rect rect);

 protected:
  void OnGUI() override;
  void Update() override;
  // Destroyed before it could finish (its object taken down from outside): time runs again
  // and the anti-aliasing setting is put back, so a lost capture never freezes the game.
  void OnDestroy() override;

 private:
  bool captured_ = false;
  bool finished_ = false;
};

}  // namespace hikaya
