#pragma once
// BookController: the reader. Shows one book as an open spread on a UI panel, keeps the
// current page, turns pages by dragging a bottom outer corner with the page curl, finishes
// or cancels a turn with a short tween, and raises the events the flipper and the scene
// listen to.
//
// Reading direction comes from the book: English runs left to right, Arabic right to left.
// Page indices run 0 .. pagesCount − 1 (0 is the cover image); the reader shows 1 and up as
// page views cloned from `bookPagePrefab` and shows the two cover objects wherever a spread
// reaches outside that range. At rest the left side shows currentPage − 1 and the right side
// currentPage for English books, the other way round for Arabic ones; in landscape
// currentPage stays odd, in portrait pages change one at a time (`Fade`).
//
// The geometry of the curl (reference points, corner, fold, mask placement) is the PageCurl
// base: `mode`, `c`, `f`, `ebr`, `ebl`, `sb`, `st`, `radius1`, `radius2` are its fields and
// are read and written on the controller directly.
//
// Scene wiring: the hot spots' pointer-down/drag events call OnMouseDragRightPage or
// OnMouseDragLeftPage, their pointer-up events OnMouseRelease.
//
// Page textures of the spread before and after the current one are decoded ahead of time on
// a worker thread (PagePrefetcher), so a drag start finds them in the resource cache.

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/routine/routine.h"
#include "src/books/book_item.h"
#include "src/books/book_text.h"
#include "src/reader/page_curl.h"

namespace engine {
class Canvas;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace hikaya {

class BookPage;
class PagePrefetcher;

// The pieces of one side of the open book (filled in the scene).
struct PageElements {
  engine::Ref<engine::RectTransform> root;       // holder of the content shown on `transform`
  engine::Ref<engine::RectTransform> transform;  // moving face; shown only during a turn
  engine::Ref<engine::RectTransform> HotSpot;    // drag handle
  engine::Ref<engine::RectTransform> nextRoot;   // holder of the content shown on `PageNext`
  engine::Ref<engine::RectTransform> PageNext;   // static page, visible at rest
  engine::Ref<engine::RectTransform> Shadow;     // curl shadow on the turning page
  // Optional: the shadow the turning sheet casts on the page it uncovers on this side (a
  // child of PageNext); shown and hidden with `Shadow`.
  engine::Ref<engine::RectTransform> CastShadow;

  // Active states of the scene objects of `transform`, `HotSpot` and `Shadow`. Reading a
  // missing piece gives false; setting one does nothing.
  bool enablePage() const;
  void setEnablePage(bool on);
  bool interactable() const;
  void setInteractable(bool on);
  bool enableShadow() const;
  void setEnableShadow(bool on);
};

using BookEvent = engine::UIEvent<int, int>;  // (current page, page count)
using SelectionChangeEvent = engine::UIEvent<bool>;

class BookController : public engine::Behaviour, public PageCurl {
 public:
  BookController();
  ~BookController() override;

  // Settings-store key of the page used while no page was set: read, never written.
  static constexpr const char* kStoredPageKey = "ColorBookCurrentPage";
  static constexpr const char* kPortraitScene = "MainScene-Portrait";
  static constexpr float kTurnSeconds = 0.15f;  // release tween
  static constexpr float kTweenStep = 0.025f;   // seconds of real time per tween step

  // Scene-set fields ------------------------------------------------------------------------
  engine::Ref<engine::Canvas> canvas;                 // only its scale factor is read; may be none
  engine::Ref<engine::RectTransform> BookPanel;       // panel space; parent of the pieces at rest
  engine::Ref<engine::RectTransform> firstCoverPage;  // left-side stand-in outside the book
  engine::Ref<engine::RectTransform> lastCoverPage;   // right-side stand-in outside the book
  engine::Ref<BookPage> bookPagePrefab;               // template cloned for every page shown
  engine::Ref<engine::Text> page;                     // "5/24"
  bool interactable = true;                           // dragging allowed
  bool enableShadowEffect = true;                     // curl shadow during a turn
  PageElements _LeftPage;
  PageElements _RightPage;
  engine::Ref<engine::Image> ClippingPlane;  // spine-side mask
  engine::Ref<engine::Image> NextPageClip;   // outer-side mask
  BookEvent OnInitilize;                     // end of enabling, (currentPage, pagesCount)
  BookEvent OnFlip;                          // after every completed page change
  SelectionChangeEvent OnSelectChanged;      // false at the end of enabling

  // The book shown: set (by the shelf) before the reader is enabled. Without one the
  // controller does nothing.
  std::optional<BookItem> book;

  // The book's text layer (captions, translations, narration), loaded with the book each
  // time the reader opens it; empty for a book without one.
  const BookText& bookText() const { return bookText_; }

  // Run-time state ----------------------------------------------------------------------------
  bool pageDragging = false;               // a pointer drag is in progress
  engine::RoutineHandle currentCoroutine;  // the tween last started

  // Every change of the current page made through setCurrentPage, with the book and the new
  // page. The player profile subscribes here to record reading progress; it is the only
  // place where a page change leaves the reader. Normalisation on enabling bypasses it.
  static engine::CallbackList<const BookItem&, int>& OnCurrentPageChanged();

  // Pages ---------------------------------------------------------------------------------------
  // −1 (not set) reads "ColorBookCurrentPage" (default 0) first.
  int currentPage() const;
  // Same value: nothing. Otherwise stores it and raises OnCurrentPageChanged.
  void setCurrentPage(int value);
  int TotalPageCount() const;               // book's pagesCount, 0 without a book
  BookPageDirection bookDirection() const;  // LeftToRight for English
  bool RightToLeftDirection() const;        // true for Arabic
  // True while the portrait scene runs (the active scene is "MainScene-Portrait"), as
  // the application controller reports it.
  static bool Portrait();
  // Whether a page change forward (`forward`, in reading order) or back leaves the reader
  // on pages of the book: never past the last spread or before the first. Landscape moves
  // a spread, portrait one page, whose numbering differs for Arabic books (the right-hand
  // page is currentPage − 1 there).
  bool HasPageTowards(bool forward) const;
  // The story pages on screen `turnsAhead` turns forward (0: now), in reading order, the
  // cover left out: a spread's two pages in landscape (p − 1 then p, reading order in both
  // directions, the Arabic spread showing p − 1 on the right), the right-hand page alone in
  // portrait. Empty without a book.
  std::vector<int> ShownStoryPages(int turnsAhead = 0) const;
  // Whether turning `side` over goes forward in this book's reading order.
  bool TurnGoesForward(BookPageDirection side) const;

  // Sides and geometry ------------------------------------------------------------------------
  PageElements& LeftPage() { return _LeftPage; }
  PageElements& RightPage() { return _RightPage; }
  glm::vec3 EndBottomLeft() const { return ebl; }
  glm::vec3 EndBottomRight() const { return ebr; }
  // Height, transformPoint, the point updates and UpdateBook (one frame of pointer
  // following) are the curl's, on these pieces.
  PageCurlRig rig() const override;

  // Spread layout -----------------------------------------------------------------------------
  // The node for page currentPage + offset: a fresh page view inside the book, else
  // `defValue` when alive, else `firstCoverPage`.
  engine::Transform* getPagePrefab(engine::Transform* defValue, int offset);
  // Empties `pageRoot` at once and makes `pageTrans` (a clone, for the cover objects) fill it.
  void clonePage(engine::RectTransform* pageRoot, engine::Transform* pageTrans);
  void UpdateSprites();  // both static pages from currentPage

  // Turning -------------------------------------------------------------------------------------
  void DragRightPageToPoint(const glm::vec3& point);  // panel space
  void DragLeftPageToPoint(const glm::vec3& point);
  void OnMouseDragRightPage();  // if interactable: drag at the pointer
  void OnMouseDragLeftPage();
  void OnMouseRelease();  // if interactable: ReleasePage
  void ReleasePage();     // tween forward or back
  void TweenForward();
  void TweenBack();
  // Steps of 0.025 s of real time towards `to`; duration ÷ 0.025 steps, the last of which
  // calls onFinish instead of moving.
  engine::Routine TweenTo(glm::vec3 to, float duration, std::function<void()> onFinish);
  void Flip();  // a completed turn: currentPage ± 2
  void Fade();  // a single-page change without a curl: currentPage ± 1 (portrait)

  // Turns carried from code --------------------------------------------------------------------
  // Code that carries the corner itself (the flipper's curl) holds the pointer off the book
  // for the length of its turn: the controller then neither follows the pointer nor answers
  // the hot spots, whose press would restart and whose release would drop the turn being
  // carried. `interactable` stays the scene's to set. The caller lets go before releasing
  // the page; ReleasePage and enabling let go too, so a caller that goes away mid-turn
  // cannot leave the reader deaf to the pointer.
  bool pointerHeld() const { return pointerHeld_; }

  // Drags and swipes ----------------------------------------------------------------------------
  // A quick drag of a corner is also a swipe to the recogniser. The drag decides the turn
  // (a flick towards the far side turns the page, one away from it takes the page back,
  // whatever the lagging corner says), and the swipe of the same touch is no second turn:
  // the flipper asks here whether a swipe is the end of a corner drag.
  bool SwipeIsCornerDrag() const;
  // A drag let go counts as a flick when the finger was moving at least kFlickSpeed pixels
  // per real second over its last kFlickWindow seconds, and covered kFlickDistance pixels
  // in all (the swipe recogniser's least distance). A slow drag a child lets go of, fast
  // enough on average to pass for a swipe, is no flick: the finger had stopped.
  static constexpr float kFlickSpeed = 500;
  static constexpr double kFlickWindow = 0.1;
  static constexpr float kFlickDistance = 50;
  void setPointerHeld(bool held) { pointerHeld_ = held; }

  // The neighbour decoding (made on first use), for tests and the benchmark.
  PagePrefetcher& prefetcher();

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  HIKAYA_REFLECT_FRIEND(BookController);
  engine::Routine EnableRoutine();
  void NormalizeCurrentPage();
  void SetLabel(bool portraitCounting);
  void AfterPageChange(int delta, bool portraitLabel);
  void CancelTurn();
  void SettleInterruptedTurn();
  void PrefetchAroundCurrentPage();
  void NotePointerDrag();
  void SamplePointer();

  mutable int _currentPage = -1;  // filled from the settings store on first read
  bool pointerHeld_ = false;
  // The pointer drag in progress: where and when (real time) the pointer took the corner.
  bool pointerDrag_ = false;
  glm::vec3 pointerDragStart_{0.0f};
  struct PointerSample {
    glm::vec3 position{0.0f};
    double time = 0;
  };
  PointerSample flickFrom_, lastSample_;  // from about kFlickWindow ago; the last frame's
  int64_t pointerDragEndFrame_ = -10;  // frame a pointer drag was let go of
  std::unique_ptr<PagePrefetcher> prefetcher_;
  BookText bookText_;
};

}  // namespace hikaya
