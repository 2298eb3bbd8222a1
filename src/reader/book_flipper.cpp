#include "src/reader/book_flipper.h"

#include <utility>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/ui/selectable.h"
#include "src/reader/book_controller.h"
#include "src/reader/book_page.h"

namespace hikaya {

namespace {
engine::Ref<BookFlipper>& InstanceSlot() {
  static engine::Ref<BookFlipper> instance;
  return instance;
}
}  // namespace

BookFlipper::BookFlipper() {
  InstanceSlot() = this;
  // The preview and a running turn exclude each other: the page view asks the flipper.
  BookPage::TapBlocked() = [] {
    BookFlipper* flipper = BookFlipper::Instance();
    return flipper && flipper->IsFlipping();
  };
}

BookFlipper* BookFlipper::Instance() { return InstanceSlot().get(); }

std::function<bool()>& BookFlipper::InputLocked() {
  static std::function<bool()> locked;
  return locked;
}

// Sides and buttons ----------------------------------------------------------------------------

bool BookFlipper::Arabic() const {
  BookController* book = ControledBook.get();
  return book && book->RightToLeftDirection();
}

engine::Button* BookFlipper::nextButton() const { return Arabic() ? _prevButton.get() : _nextButton.get(); }
engine::Button* BookFlipper::prevButton() const { return Arabic() ? _nextButton.get() : _prevButton.get(); }

bool BookFlipper::BookBusy() const {
  BookController* book = ControledBook.get();
  return book && (book->pageDragging || book->currentCoroutine.running());
}

CurlPath BookFlipper::Path() const {
  BookController* book = ControledBook.get();
  if (!book) return {};
  return CurlPath::ForBook(book->EndBottomRight(), book->EndBottomLeft(), PageFlipTime, AnimationFramesCount);
}

// Lifecycle -----------------------------------------------------------------------------------

void BookFlipper::OnEnable() {
  if (!ControledBook) ControledBook = GetComponent<BookController>();
  BookController* book = ControledBook.get();

  // Registered exactly once, on the book in use now.
  if (BookController* old = listenedBook_.get()) {
    old->OnInitilize.RemoveListener(initListener_);
    old->OnFlip.RemoveListener(flipListener_);
  }
  listenedBook_ = book;
  if (book) {
    auto flipped = [this](int pageIndex, int total) { PageFlipped(pageIndex, total); };
    initListener_ = book->OnInitilize.AddListener(flipped, this);
    flipListener_ = book->OnFlip.AddListener(flipped, this);
  } else {
    engine::Debug::LogError("BookFlipper: no BookController to turn", this);
  }

  // The roles depend on the book's language, so they are wired now that the book is known.
  if (engine::Button* next = nextButton()) {
    next->onClick().RemoveAllListeners();
    next->onClick().AddListener([this] { nextPage(); }, this);
  }
  if (engine::Button* prev = prevButton()) {
    prev->onClick().RemoveAllListeners();
    prev->onClick().AddListener([this] { prevPage(); }, this);
  }

  if (!swipeRegistered_) {
    swipeListener_ = engine::SwipeRecognizer::OnSwipe().Add(
        [self = engine::Ref<BookFlipper>(this)](int finger, glm::vec2 start, engine::SwipeDirection direction,
                                                float velocity) {
          if (self) self->OnSwipe(finger, start, direction, velocity);
        });
    swipeRegistered_ = true;
  }
}

void BookFlipper::OnDisable() {
  if (swipeRegistered_) {
    engine::SwipeRecognizer::OnSwipe().Remove(swipeListener_);
    swipeRegistered_ = false;
  }
  // Deactivating the object stops the curl routine half way. The drag was ours, so it ends
  // here: a book left dragging would follow the pointer on its own once shown again, and
  // would count as busy to every later request.
  if (!gameObject()->activeInHierarchy() && isFlipping) {
    if (BookController* book = ControledBook.get(); book && book->pointerHeld()) {
      book->pageDragging = false;
      book->setPointerHeld(false);
    }
    isFlipping = false;
  }
}

void BookFlipper::Update() {
  HandleKeys();
  if (isFlipping || autoFlip == 0 || BookBusy()) return;
  // A queued turn waits for the book's first layout rather than being dropped for it.
  if (!BookController::Portrait() && !Path().usable()) return;
  if (autoFlip > 0) {
    --autoFlip;
    FlipRightPage();
  } else {
    ++autoFlip;
    FlipLeftPage();
  }
}

void BookFlipper::HandleKeys() {
  // Page Down and space go on, Page Up back; the arrows point the way the page moves on the
  // screen, so for an Arabic book the left arrow goes forward. Held keys repeat through
  // the queue like presses of the buttons.
  const bool arabic = Arabic();
  const bool forward = engine::Input::GetKeyDown("pagedown") || engine::Input::GetKeyDown("space") ||
                       engine::Input::GetKeyDown(arabic ? "left" : "right");
  const bool back = engine::Input::GetKeyDown("pageup") || engine::Input::GetKeyDown(arabic ? "right" : "left");
  if (forward == back) return;
  BookPagePreview* preview = BookPagePreview::Instance();
  if (preview && preview->gameObject()->activeInHierarchy()) return;
  if (forward) nextPage();
  else prevPage();
}

// Requests ------------------------------------------------------------------------------------

void BookFlipper::nextPage() {
  if (InputLocked() && InputLocked()()) return;
  if (Arabic()) FlipLeftPage();
  else FlipRightPage();
}

void BookFlipper::prevPage() {
  if (InputLocked() && InputLocked()()) return;
  if (Arabic()) FlipRightPage();
  else FlipLeftPage();
}

void BookFlipper::OnSwipe(int /*fingerIndex*/, glm::vec2 /*startPosition*/, engine::SwipeDirection direction,
                          float /*velocity*/) {
  BookPagePreview* preview = BookPagePreview::Instance();
  if (preview && preview->gameObject()->activeInHierarchy()) return;
  if (InputLocked() && InputLocked()()) return;
  // A quick drag of a corner is a swipe too, but the drag has decided that turn already
  // (flicks included): taking it again would turn a page the child let fall back, or skip
  // one. Any other swipe during a turn is queued behind it.
  if (BookController* book = ControledBook.get(); book && book->SwipeIsCornerDrag()) return;
  const bool arabic = Arabic();
  if (direction == engine::SwipeDirection::Left) {
    if (arabic) prevPage();
    else nextPage();
  } else if (direction == engine::SwipeDirection::Right) {
    if (arabic) nextPage();
    else prevPage();
  }
}

void BookFlipper::FlipRightPage() {
  BookController* book = ControledBook.get();
  if (!book) {
    engine::Debug::LogError("BookFlipper: no BookController to turn", this);
    return;
  }
  if (BookController::Portrait()) {
    FadeRightPage();
    return;
  }
  if (!book->HasPageTowards(book->TurnGoesForward(BookPageDirection::RightToLeft))) return;
  StartTurn(BookPageDirection::RightToLeft, +1);
}

void BookFlipper::FlipLeftPage() {
  BookController* book = ControledBook.get();
  if (!book) {
    engine::Debug::LogError("BookFlipper: no BookController to turn", this);
    return;
  }
  if (BookController::Portrait()) {
    FadeLeftPage();
    return;
  }
  if (!book->HasPageTowards(book->TurnGoesForward(BookPageDirection::LeftToRight))) return;
  StartTurn(BookPageDirection::LeftToRight, -1);
}

bool BookFlipper::StartTurn(BookPageDirection side, int queueStep) {
  if (isFlipping || BookBusy()) {
    autoFlip += queueStep;
    return false;
  }
  const CurlPath path = Path();
  if (!path.usable()) {
    // Before the book's first layout its corners coincide and the path would divide by zero.
    engine::Debug::LogError("BookFlipper: the book is not laid out yet; the turn is dropped", this);
    return false;
  }
  OnFlip.Invoke();
  isFlipping = true;
  turn_.Stop();  // a finished turn may still be waiting out the book's tween
  turn_ = StartRoutine(side == BookPageDirection::RightToLeft ? FlipRTL(path) : FlipLTR(path));
  if (!turn_ && isFlipping) {  // not started (inactive object) or over at once
    if (BookController* book = ControledBook.get()) book->setPointerHeld(false);
    isFlipping = false;
  }
  return true;
}

engine::Routine BookFlipper::FlipRTL(CurlPath path) { return Turn(path, BookPageDirection::RightToLeft); }
engine::Routine BookFlipper::FlipLTR(CurlPath path) { return Turn(path, BookPageDirection::LeftToRight); }

engine::Routine BookFlipper::Turn(CurlPath path, BookPageDirection side) {
  // Named first: GCC 12 may destroy temporaries of a co_await operand twice.
  // The curl carries the corner: the book leaves the pointer alone meanwhile.
  engine::Routine curl = CurlTurn(engine::Ref<BookController>(ControledBook), path, side, /*realTime=*/true,
                                  [book = engine::Ref<BookController>(ControledBook)](bool hold) {
                                    if (book) book->setPointerHeld(hold);
                                  });
  co_await std::move(curl);
  // The book completed the turn (PageFlipped cleared the flag) — or it refused or cancelled
  // it, and then nothing else would ever clear the flag.
  isFlipping = false;
}

void BookFlipper::FadeRightPage() {
  BookController* book = ControledBook.get();
  if (!book) return;
  // Never past the last page or before the first: the same ends as the buttons show.
  if (!book->HasPageTowards(book->TurnGoesForward(BookPageDirection::RightToLeft))) return;
  book->mode = BookPageDirection::RightToLeft;
  book->Fade();
  OnFlip.Invoke();
}

void BookFlipper::FadeLeftPage() {
  BookController* book = ControledBook.get();
  if (!book) return;
  if (!book->HasPageTowards(book->TurnGoesForward(BookPageDirection::LeftToRight))) return;
  book->mode = BookPageDirection::LeftToRight;
  book->Fade();
  OnFlip.Invoke();
}

void BookFlipper::PageFlipped(int pageIndex, int totalPagesCount) {
  isFlipping = false;
  const bool portraitArabic = BookController::Portrait() && Arabic();
  if (engine::Button* next = nextButton())
    next->gameObject()->SetActive(portraitArabic ? pageIndex < totalPagesCount : pageIndex < totalPagesCount - 1);
  if (engine::Button* prev = prevButton())
    prev->gameObject()->SetActive(portraitArabic ? pageIndex > 2 : pageIndex > 1);
}

HIKAYA_REFLECT(BookFlipper, engine::Behaviour) {
  kind.field("PageFlipTime", &BookFlipper::PageFlipTime)
      .field("TimeBetweenPages", &BookFlipper::TimeBetweenPages)
      .field("DelayBeforeStarting", &BookFlipper::DelayBeforeStarting)
      .field("autoFlip", &BookFlipper::autoFlip)
      .field("ControledBook", &BookFlipper::ControledBook)
      .field("AnimationFramesCount", &BookFlipper::AnimationFramesCount)
      .field("OnFlip", &BookFlipper::OnFlip)
      .field("_nextButton", &BookFlipper::_nextButton)
      .field("_prevButton", &BookFlipper::_prevButton)
      .field("isFlipping", &BookFlipper::isFlipping, false)
      .property("IsFlipping", &BookFlipper::IsFlipping)
      .method("nextPage", &BookFlipper::nextPage)
      .method("prevPage", &BookFlipper::prevPage)
      .method("FlipRightPage", &BookFlipper::FlipRightPage)
      .method("FlipLeftPage", &BookFlipper::FlipLeftPage)
      .method("FadeRightPage", &BookFlipper::FadeRightPage)
      .method("FadeLeftPage", &BookFlipper::FadeLeftPage);
}

}  // namespace hikaya
