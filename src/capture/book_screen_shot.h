#pragma once
// BookScreenShot: the page-turn capture transition. It clones the "BookScreenShot"
// template (a screen-covering overlay with a sprite page-curl book and its auto flipper),
// freezes game time, photographs the whole screen in the next GUI repaint pass, puts the
// picture on every page of the book, raises OnScreenShotTaken (the caller changes the
// theme underneath now) and turns one page away to reveal the new interface. When the turn
// is over it destroys itself.
//
//   auto* t = BookScreenShot::Create(/*rightToLeft=*/true);
//   if (t) t->OnScreenShotTaken.AddListener([] { SwitchTheme(); });
//
// rightToLeft turns the right page (the book's panel is moved to the other side so that
// its right page covers the screen, and the back of the turning sheet is mirrored);
// otherwise the left page turns. The theme change passes true when leaving the default
// theme.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "src/reader/auto_flip_book_go.h"
#include "src/reader/book_go.h"

namespace hikaya {

class BookScreenShot : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "Templates/BookScreenShot";
  static constexpr int kCapturePage = 2;  // the book opens on the second spread
  static constexpr int kPageCount = 4;    // every page shows the picture

  // Set in the template ---------------------------------------------------------------------
  engine::Ref<SpriteBookGO> book;                // shows the picture
  engine::Ref<engine::CanvasGroup> canvasGroup;  // fader of the whole overlay
  engine::Ref<AutoFlipBookGO> autoFlip;          // turns the page on request

  engine::Ref<engine::Texture> screenshot;  // none until the capture
  float timeScale = 1;                      // the time scale found at creation
  bool rightToLeft = false;                 // direction of the turn, given at creation
  int oldAntiAliasingSettings = 0;          // the anti-aliasing setting found at creation
  engine::UIEvent<> OnScreenShotTaken;      // once, at the capture

  // Clones the template and starts the transition. None, with an error logged and the time
  // scale untouched, when the template is missing or lacks its book, flipper or fader.
  static BookScreenShot* Create(bool rightToLeft);

 protected:
  void OnGUI() override;
  void Update() override;
  // Destroyed before the capture: the time scale it stopped is put back.
  void OnDestroy() override;

 private:
  void Init(bool rightToLeft);
  // Sizes the book to the overlay's canvas: each page as large as the screen, the panel
  // placed so that its left page covers it.
  void FitToScreen();
  bool captured_ = false;
};

}  // namespace hikaya
