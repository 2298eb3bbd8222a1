#pragma once
// BookFlipper: turns the pages of a BookController without a drag — from the next and
// previous buttons, from horizontal swipes and from a counter of pending automatic turns.
//
// In landscape a turn is an animated curl: the flipper starts a drag at a bottom corner,
// carries the corner along a parabola across the book (CurlPath) and releases it so the
// controller completes the turn. In portrait a turn is an immediate single-page change
// (BookController::Fade). The flipper also shows or hides the two buttons at the ends of
// the book, and a tap on a page view opens the page preview only while no turn runs.
//
// Reading direction comes from the book: the next page of an English book lies under the
// right page, that of an Arabic book under the left page, so the two buttons swap roles
// for Arabic books (`nextButton` is `_prevButton` then). The book must therefore be set
// before the flipper is enabled, which is when the buttons are wired.
//
// Scene wiring: the buttons are wired by the flipper itself; `OnFlip` listeners and the
// initial `autoFlip` come from the scene.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/input/swipe_recognizer.h"
#include "engine/reflect/registry.h"
#include "engine/routine/routine.h"
#include "src/reader/flipper_curl_path.h"

namespace engine {
class Button;
}

namespace hikaya {

class BookController;

class BookFlipper : public engine::Behaviour {
 public:
  // Every flipper registers itself when it is created; the last one created wins. None once
  // that one is destroyed.
  BookFlipper();
  static BookFlipper* Instance();

  // Whether input is locked right now (the main menu's input lock). Installed by the menu;
  // without it input is never locked.
  static std::function<bool()>& InputLocked();

  // Scene-set -------------------------------------------------------------------------------
  float PageFlipTime = 1;         // seconds of one landscape curl animation
  float TimeBetweenPages = 1;     // seconds; kept for the scene, nothing here reads it
  float DelayBeforeStarting = 0;  // seconds; kept for the scene, nothing here reads it
  // Pending automatic turns: n > 0 is n turns of the right page, n < 0 is −n of the left.
  int autoFlip = 0;
  // The book; none at enabling takes the BookController of this object.
  engine::Ref<BookController> ControledBook;
  int AnimationFramesCount = 40;  // steps of one landscape curl animation
  // Raised when a landscape turn starts and after a portrait page change.
  engine::UIEvent<> OnFlip;
  engine::Ref<engine::Button> _nextButton;  // next of an English book, previous of an Arabic one
  engine::Ref<engine::Button> _prevButton;  // previous of an English book, next of an Arabic one

  // State -------------------------------------------------------------------------------------
  bool IsFlipping() const { return isFlipping; }
  engine::Button* nextButton() const;
  engine::Button* prevButton() const;

  // Page turns -------------------------------------------------------------------------------
  // Ignored while input is locked; otherwise the next or previous page in reading order.
  void nextPage();
  void prevPage();
  // Turns the right page over to the left / the left page over to the right: a curl in
  // landscape (queued in autoFlip while another turn runs), a single-page change in
  // portrait. Nothing when the book has no page that way.
  void FlipRightPage();
  void FlipLeftPage();
  // Portrait single-page changes.
  void FadeRightPage();
  void FadeLeftPage();
  // The curl animations (see CurlTurn); they wait in real time, so they keep their speed
  // whatever the engine's time scale.
  engine::Routine FlipRTL(CurlPath path);
  engine::Routine FlipLTR(CurlPath path);
  // Listener of the book's OnInitilize and OnFlip: the turn is over; the end buttons show
  // only where there is a page to go to.
  void PageFlipped(int pageIndex, int totalPagesCount);
  // Listener of the swipe recogniser: left and right swipes turn pages in reading order.
  void OnSwipe(int fingerIndex, glm::vec2 startPosition, engine::SwipeDirection direction, float velocity);

  // The path a landscape turn of the controlled book takes now.
  CurlPath Path() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  HIKAYA_REFLECT_FRIEND(BookFlipper);
  bool Arabic() const;
  // The book is being dragged by the pointer or is tweening a released page on its own:
  // a turn now would fight it.
  bool BookBusy() const;
  // Arrow keys, Page Up/Down and space, in the book's reading direction.
  void HandleKeys();
  bool StartTurn(BookPageDirection side, int queueStep);
  engine::Routine Turn(CurlPath path, BookPageDirection side);

  bool isFlipping = false;
  engine::RoutineHandle turn_;
  engine::Ref<BookController> listenedBook_;  // the book PageFlipped is registered on
  engine::ListenerId initListener_, flipListener_;
  engine::ListenerId swipeListener_;
  bool swipeRegistered_ = false;
};

}  // namespace hikaya
