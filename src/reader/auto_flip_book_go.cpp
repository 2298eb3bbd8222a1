/*
 * Starts curl turns on a BookGO, either as a timed run or one at a time on request. Start launches
 * the run if AutoStartFlip is set and subscribes PageFlipped to the book's OnFlip. Both ways wait
 * until the book reports its set-up done, then take a CurlPath from its corners and hand it to
 * CurlTurn. Only requested turns set isFlipping; the timed run neither sets nor tests it.
 */
#include "src/reader/auto_flip_book_go.h"

#include <algorithm>
#include <utility>

#include "engine/platform/log.h"

namespace hikaya {

// Stores the book it finds in ControledBook, which Path and the routines read directly, so the
// entry points call this before starting a routine.
BookGO* AutoFlipBookGO::Book() {
  if (!ControledBook) ControledBook = GetComponent<BookGO>();
  return ControledBook.get();
}

CurlPath AutoFlipBookGO::Path() const {
  BookGO* book = ControledBook.get();
  if (!book) return {};
  return CurlPath::ForBook(book->EndBottomRight(), book->EndBottomLeft(), PageFlipTime, AnimationFramesCount);
}

void AutoFlipBookGO::Start() {
  BookGO* book = Book();
  if (!book) {
    engine::Debug::LogError("AutoFlipBookGO: no BookGO to turn", this);
    return;
  }
  if (AutoStartFlip) StartFlipping();
  // A repeated Start with the same book adds no second listener; with another book, the old
  // subscription is dropped first.
  if (listenedBook_.get() != book) {
    if (BookGO* old = listenedBook_.get()) old->OnFlip.RemoveListener(flipListener_);
    flipListener_ = book->OnFlip.AddListener([this] { PageFlipped(); }, this);
    listenedBook_ = book;
  }
}

void AutoFlipBookGO::StartFlipping() {
  if (!Book()) {
    engine::Debug::LogError("AutoFlipBookGO: no BookGO to turn", this);
    return;
  }
  StartRoutine(FlipToEnd());
}

void AutoFlipBookGO::PageFlipped() { isFlipping = false; }

void AutoFlipBookGO::FlipRightPage() {
  BookGO* book = Book();
  if (!book || isFlipping || book->currentPage >= book->PageCount()) return;
  // Raised before the routine starts: were it raised afterwards, a routine that had already ended
  // would leave it stuck at true and block later requests.
  isFlipping = true;
  // If no routine started, nothing would reach the line in Requested that lowers the flag, so it
  // is lowered here.
  if (!StartRoutine(Requested(BookPageDirection::RightToLeft))) isFlipping = false;
}

void AutoFlipBookGO::FlipLeftPage() {
  BookGO* book = Book();
  if (!book || isFlipping || book->currentPage <= 0) return;
  isFlipping = true;
  if (!StartRoutine(Requested(BookPageDirection::LeftToRight))) isFlipping = false;
}

engine::Routine AutoFlipBookGO::Requested(BookPageDirection side) {
  // The page-turn transition asks for its turn right after cloning the book, before the
  // book's first frame has laid out its geometry.
  engine::WaitUntil laidOut{[book = ControledBook] { return !book || book->setUpDone(); }};
  co_await std::move(laidOut);  // named: GCC 12 may destroy a co_await operand's temporaries twice
  // Taken only after the wait, because the corners come from the layout. The wait also ends when
  // the book is gone, and usable() is tested before the path is used.
  const CurlPath path = Path();
  if (!path.usable()) {
    engine::Debug::LogError("AutoFlipBookGO: the book has no geometry to turn a page on", this);
  } else {
    engine::Routine curl = CurlTurn(ControledBook, path, side, /*realTime=*/false);
    co_await std::move(curl);
  }
  // Completed (PageFlipped has cleared it already), cancelled or refused: over either way.
  isFlipping = false;
}

engine::Routine AutoFlipBookGO::FlipRTL(CurlPath path) {
  return CurlTurn(ControledBook, path, BookPageDirection::RightToLeft, /*realTime=*/false);
}

engine::Routine AutoFlipBookGO::FlipLTR(CurlPath path) {
  return CurlTurn(ControledBook, path, BookPageDirection::LeftToRight, /*realTime=*/false);
}

// The path is computed once and shared by all turns of the run, so changing PageFlipTime or
// AnimationFramesCount midway has no effect on it.
engine::Routine AutoFlipBookGO::FlipToEnd() {
  co_await engine::WaitForSeconds{DelayBeforeStarting};
  engine::WaitUntil laidOut{[book = ControledBook] { return !book || book->setUpDone(); }};
  co_await std::move(laidOut);
  const CurlPath path = Path();
  if (!path.usable()) {
    engine::Debug::LogError("AutoFlipBookGO: the book has no geometry to turn a page on", this);
    co_return;
  }
  const engine::Ref<BookGO> book = ControledBook;
  // The loop's else branch treats anything but RightToLeft as a left turn, so other modes must
  // leave here.
  if (Mode != FlipMode::RightToLeft && Mode != FlipMode::LeftToRight) co_return;
  while (book) {
    if (Mode == FlipMode::RightToLeft) {
      if (book->currentPage >= book->PageCount()) co_return;
      // Started but not awaited: with PageFlipTime 2 and TimeBetweenPages 1, the next turn is
      // asked for while this one is still curling.
      StartRoutine(FlipRTL(path));
    } else {
      if (book->currentPage <= 0) co_return;
      StartRoutine(FlipLTR(path));
    }
    // At least a frame apart, whatever the scene says.
    co_await engine::WaitForSeconds{std::max(TimeBetweenPages, 0.0f)};
  }
}

// The quoted names are what the registry knows the members by; a renamed C++ member can keep its
// string.
HIKAYA_REFLECT(AutoFlipBookGO, engine::Behaviour) {
  kind.field("Mode", &AutoFlipBookGO::Mode)
      .field("PageFlipTime", &AutoFlipBookGO::PageFlipTime)
      .field("TimeBetweenPages", &AutoFlipBookGO::TimeBetweenPages)
      .field("DelayBeforeStarting", &AutoFlipBookGO::DelayBeforeStarting)
      .field("AutoStartFlip", &AutoFlipBookGO::AutoStartFlip)
      .field("ControledBook", &AutoFlipBookGO::ControledBook)
      .field("AnimationFramesCount", &AutoFlipBookGO::AnimationFramesCount)
      .field("isFlipping", &AutoFlipBookGO::isFlipping)
      .method("StartFlipping", &AutoFlipBookGO::StartFlipping)
      .method("FlipRightPage", &AutoFlipBookGO::FlipRightPage)
      .method("FlipLeftPage", &AutoFlipBookGO::FlipLeftPage)
      .method("PageFlipped", &AutoFlipBookGO::PageFlipped);
}

}  // namespace hikaya
