#pragma once
// AutoFlipBookGO: turns the pages of a BookGO on its own — one turn every
// `TimeBetweenPages` seconds from the first frame until the book's end (or its start), or
// one turn on request. The turns are the reader flipper's curl animations (CurlPath),
// waiting in game time.
//
// The automatic run does not wait for a turn to complete: it starts a new one every
// `TimeBetweenPages` seconds, testing the page the book shows at that moment. A requested
// turn (FlipRightPage, FlipLeftPage) sets `isFlipping` until it is over; requests meanwhile
// are dropped, not queued.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/routine/routine.h"
#include "src/reader/book_go.h"
#include "src/reader/flipper_curl_path.h"

namespace hikaya {

class AutoFlipBookGO : public engine::Behaviour {
 public:
  // Scene-set -------------------------------------------------------------------------------
  FlipMode Mode = FlipMode::RightToLeft;  // the run turns right pages (forward) or left ones
  float PageFlipTime = 1;                 // seconds of one turn's curl animation
  float TimeBetweenPages = 1;             // seconds between the starts of two automatic turns
  float DelayBeforeStarting = 0;          // seconds before the first automatic turn
  bool AutoStartFlip = true;              // start the run on the first frame
  engine::Ref<BookGO> ControledBook;      // none: the BookGO of this object
  int AnimationFramesCount = 40;          // steps of one curl animation

  // A requested turn runs: true from the request until the turn is over (completed, or
  // cancelled or refused by the book).
  bool isFlipping = false;

  // Starts the automatic run (FlipToEnd).
  void StartFlipping();
  // One turn of the right page (forward) / the left page (backward), unless a requested
  // turn runs or the book has no page that way. A request made before the book's first
  // frame waits for its layout.
  void FlipRightPage();
  void FlipLeftPage();
  // Listener of the book's OnFlip.
  void PageFlipped();

  // The routines.
  engine::Routine FlipToEnd();
  engine::Routine FlipRTL(CurlPath path);
  engine::Routine FlipLTR(CurlPath path);

  // The path of a turn of the controlled book now.
  CurlPath Path() const;

 protected:
  void Start() override;

 private:
  HIKAYA_REFLECT_FRIEND(AutoFlipBookGO);
  engine::Routine Requested(BookPageDirection side);
  BookGO* Book();

  engine::Ref<BookGO> listenedBook_;
  engine::ListenerId flipListener_;
};

}  // namespace hikaya
