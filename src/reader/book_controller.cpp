#include "src/reader/book_controller.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "src/reader/book_page.h"
#include "src/reader/page_prefetcher.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

constexpr glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

bool ActiveSelf(const engine::Ref<engine::RectTransform>& piece) {
  return piece && piece->gameObject()->activeSelf();
}

void SetActive(const engine::Ref<engine::RectTransform>& piece, bool on) {
  if (piece) piece->gameObject()->SetActive(on);
}

engine::RectTransform* AsRect(engine::Transform* t) { return dynamic_cast<engine::RectTransform*>(t); }

}  // namespace

// PageElements ======================================================================================

bool PageElements::enablePage() const { return ActiveSelf(transform); }
void PageElements::setEnablePage(bool on) { SetActive(transform, on); }
bool PageElements::interactable() const { return ActiveSelf(HotSpot); }
void PageElements::setInteractable(bool on) { SetActive(HotSpot, on); }
bool PageElements::enableShadow() const { return ActiveSelf(Shadow); }
void PageElements::setEnableShadow(bool on) {
  SetActive(Shadow, on);
  SetActive(CastShadow, on);
}

// Construction and pages ===============================================================================

BookController::BookController() = default;
BookController::~BookController() = default;

engine::CallbackList<const BookItem&, int>& BookController::OnCurrentPageChanged() {
  static engine::CallbackList<const BookItem&, int> list;
  return list;
}

int BookController::currentPage() const {
  if (_currentPage == -1) _currentPage = engine::SettingsStore::Get().GetInt(kStoredPageKey, 0);
  return _currentPage;
}

void BookController::setCurrentPage(int value) {
  if (value == _currentPage) return;
  _currentPage = value;
  if (book) OnCurrentPageChanged().Invoke(*book, value);
}

int BookController::TotalPageCount() const { return book ? book->pagesCount : 0; }

std::vector<int> BookController::ShownStoryPages(int turnsAhead) const {
  if (!book) return {};
  const int p = currentPage() + turnsAhead * (Portrait() ? 1 : 2);
  std::vector<int> pages;
  if (Portrait())
    pages = {RightToLeftDirection() ? p - 1 : p};
  else
    pages = {p - 1, p};
  std::erase_if(pages, [this](int page) { return page < 1 || page >= TotalPageCount(); });
  return pages;
}

bool BookController::RightToLeftDirection() const { return book && book->Language == Languages::Arabic; }

BookPageDirection BookController::bookDirection() const {
  return RightToLeftDirection() ? BookPageDirection::RightToLeft : BookPageDirection::LeftToRight;
}

bool BookController::Portrait() {
  return engine::Engine::IsRunning() && engine::Engine::Get().activeScene().name() == kPortraitScene;
}

bool BookController::TurnGoesForward(BookPageDirection side) const {
  return RightToLeftDirection() ? side == BookPageDirection::LeftToRight : side == BookPageDirection::RightToLeft;
}

bool BookController::HasPageTowards(bool forward) const {
  if (!book) return false;
  const int p = currentPage();
  const int n = book->pagesCount;
  // Portrait Arabic counts the page on screen as currentPage − 1, so its range is 2 … n.
  const bool shifted = Portrait() && RightToLeftDirection();
  return forward ? p < (shifted ? n : n - 1) : p > (shifted ? 2 : 1);
}

// Geometry ==============================================================================================

PageCurlRig BookController::rig() const {
  PageCurlRig r;
  r.canvas = canvas.get();
  r.BookPanel = BookPanel.get();
  r.ClippingPlane = ClippingPlane ? ClippingPlane->rectTransform() : nullptr;
  r.NextPageClip = NextPageClip ? NextPageClip->rectTransform() : nullptr;
  r.leftTransform = _LeftPage.transform.get();
  r.leftPageNext = _LeftPage.PageNext.get();
  r.leftShadow = _LeftPage.Shadow.get();
  r.rightTransform = _RightPage.transform.get();
  r.rightPageNext = _RightPage.PageNext.get();
  r.rightShadow = _RightPage.Shadow.get();
  r.leftCastShadow = _LeftPage.CastShadow.get();
  r.rightCastShadow = _RightPage.CastShadow.get();
  return r;
}

// Spread layout ===========================================================================================

engine::Transform* BookController::getPagePrefab(engine::Transform* defValue, int offset) {
  const int index = currentPage() + offset;
  if (!book || index < 1 || index >= book->pagesCount)
    return engine::alive(defValue) ? defValue : firstCoverPage.get();
  if (!bookPagePrefab) {
    engine::Debug::LogError("BookController: no page view template; the page shows a cover", this);
    return firstCoverPage.get();
  }
  BookPage* view = UTILES::Clone(bookPagePrefab.get());
  if (!view) return firstCoverPage.get();
  engine::Texture* texture = book->getPage(index);
  if (texture) prefetcher().Hold(book->PagePath(index), texture);
  view->setup(texture, RightToLeftDirection(), index, book->pagesCount);
  view->ShowText(bookText_.Page(index), book->Language);
  return view->transform();
}

void BookController::clonePage(engine::RectTransform* pageRoot, engine::Transform* pageTrans) {
  const bool isCover = pageTrans && (pageTrans == firstCoverPage.get() || pageTrans == lastCoverPage.get());
  if (!pageRoot) {
    engine::Debug::LogError("BookController: a page holder is missing", this);
    // A fresh page view would be left lying at the scene root.
    if (pageTrans && !isCover) engine::Object::Destroy(pageTrans->gameObject());
    return;
  }
  if (pageTrans && pageTrans->parent() == pageRoot) pageTrans->SetParent(nullptr, true);
  UTILES::ClearChildren(pageRoot);
  if (!pageTrans) return;
  // The scene's covers never move: a cover can show on several sides at once.
  if (isCover) {
    engine::SceneObject* copy = UTILES::Clone(pageTrans->gameObject());
    if (!copy) return;
    pageTrans = copy->transform();
  }
  pageTrans->gameObject()->SetActive(true);
  pageTrans->SetParent(pageRoot, false);
  if (engine::RectTransform* rect = AsRect(pageTrans)) {
    rect->setPivot({0.0f, 0.0f});
    rect->setAnchorMin({0.0f, 0.0f});
    rect->setSizeDelta({0.0f, 0.0f});
    rect->setAnchoredPosition({0.0f, 0.0f});
    rect->setLocalRotation(kNoRotation);
    rect->setLocalScale({1.0f, 1.0f, 1.0f});
    rect->setAnchorMax({1.0f, 1.0f});
  }
}

void BookController::UpdateSprites() {
  const bool english = !RightToLeftDirection();
  clonePage(_LeftPage.nextRoot.get(), getPagePrefab(firstCoverPage.get(), english ? -1 : 0));
  clonePage(_RightPage.nextRoot.get(), getPagePrefab(lastCoverPage.get(), english ? 0 : -1));
}

// Enabling ================================================================================================

void BookController::OnEnable() {
  // Right away, not after the frame the layout waits: a drag cut short by hiding the reader
  // would otherwise follow the pointer for that frame, half-turned sheet and all.
  SettleInterruptedTurn();
  // The text layer comes with the book, at once: the reader's buttons, enabled with it,
  // ask it what the book can do before the first layout.
  bookText_ = book ? BookText::Load(*book) : BookText{};
  StartRoutine(EnableRoutine());
}

void BookController::SettleInterruptedTurn() {
  // Hiding the reader in the middle of a drag or a tween stops the turn where it was: the
  // drag flag stays up and the pieces hang under the masks, turned. Nothing will finish that
  // turn now (its tween stopped with the object, or is dropped here if it outlived a disabled
  // component), so the book goes back to rest on the current page. The pieces go back under
  // the panel as a completed turn puts them; they keep their world placement, which the
  // next drag start sets anew.
  currentCoroutine.Stop();
  pageDragging = false;
  pointerHeld_ = false;
  pointerDrag_ = false;
  AllToPanel(rig());
  _LeftPage.setEnablePage(false);
  _RightPage.setEnablePage(false);
  _RightPage.setEnableShadow(false);
  _LeftPage.setEnableShadow(false);
}

void BookController::OnDisable() {
  // The reader is closed: its neighbour pages may go.
  if (prefetcher_) prefetcher_->Clear();
}

void BookController::OnDestroy() { prefetcher_.reset(); }

void BookController::NormalizeCurrentPage() {
  const int n = book->pagesCount;
  const bool english = !RightToLeftDirection();
  int p = currentPage();
  if (Portrait()) {
    if (p <= 0) p = english ? 1 : 2;
    if (english && p >= n) p = n - 1;
  } else {
    // A negative stored page is damaged data: it reads as the start of the book.
    if (p < 0) p = 0;
    if (p >= n) p = n / 2;
    if (p % 2 == 0) {
      p += 1;
      if (p >= n) p -= 2;
    }
  }
  // A book with fewer than two pages would land on −1, which reads as "not set" and would
  // bring back the stored page; it shows its covers at page 1 instead.
  if (p < 1) p = 1;
  _currentPage = p;  // bypasses the setter: normalising is not reading progress
}

void BookController::SetLabel(bool portraitCounting) {
  if (!page || !book) return;
  const int p = currentPage();
  if (portraitCounting)
    page->setText(std::to_string(RightToLeftDirection() ? p - 1 : p) + "/" +
                  std::to_string(book->pagesCount - 1));
  else
    page->setText(std::to_string(p) + "/" + std::to_string(book->pagesCount));
}

engine::Routine BookController::EnableRoutine() {
  co_await engine::NextFrame{};
  if (!book) {
    engine::Debug::LogError("BookController: enabled without a book; nothing to show", this);
    co_return;
  }
  NormalizeCurrentPage();
  SetLabel(Portrait());
  _LeftPage.setEnablePage(false);
  _RightPage.setEnablePage(false);
  UpdateSprites();
  PageCurl::Setup(rig());
  _RightPage.setInteractable(interactable);
  _LeftPage.setInteractable(interactable);
  PrefetchAroundCurrentPage();
  OnInitilize.Invoke(currentPage(), book->pagesCount);
  OnSelectChanged.Invoke(false);
}

void BookController::PrefetchAroundCurrentPage() {
  if (book) prefetcher().SetWindow(*book, currentPage());
}

PagePrefetcher& BookController::prefetcher() {
  if (!prefetcher_) prefetcher_ = std::make_unique<PagePrefetcher>();
  return *prefetcher_;
}

// Turning ===================================================================================================

void BookController::DragRightPageToPoint(const glm::vec3& point) {
  if (!book) return;
  const bool english = !RightToLeftDirection();
  // At the ends of the book there is nothing to turn to: a sheet lifted there would land on
  // the endpapers, past the last page or before the first.
  if (!HasPageTowards(TurnGoesForward(BookPageDirection::RightToLeft))) return;
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;  // nowhere to lift the corner to
  const PageCurlRig r = rig();
  if (!r.complete() || !_LeftPage.root || !_RightPage.root || !_RightPage.nextRoot) {
    engine::Debug::LogError("BookController: the book is missing a piece; the page cannot turn", this);
    return;
  }
  mode = BookPageDirection::RightToLeft;
  pageDragging = true;
  f = point;
  SetMaskPivots(r, BookPageDirection::RightToLeft);

  // Front face of the lifted sheet: the page now on the right.
  _LeftPage.setEnablePage(true);
  r.leftTransform->setPivot({0.0f, 0.0f});
  r.leftTransform->setPosition(r.rightPageNext->position());
  r.leftTransform->setRotation(kNoRotation);
  clonePage(_LeftPage.root.get(), getPagePrefab(english ? nullptr : lastCoverPage.get(), english ? 0 : -1));
  r.leftTransform->SetAsFirstSibling();

  // Back face: the page the left side shows once the turn is done.
  _RightPage.setEnablePage(true);
  r.rightTransform->setPosition(r.rightPageNext->position());
  r.rightTransform->setRotation(kNoRotation);
  clonePage(_RightPage.root.get(), getPagePrefab(lastCoverPage.get(), english ? 1 : -2));

  // Uncovered beneath: the page the right side shows then.
  clonePage(_RightPage.nextRoot.get(), getPagePrefab(lastCoverPage.get(), english ? 2 : -3));
  r.leftPageNext->SetAsFirstSibling();
  if (enableShadowEffect) _RightPage.setEnableShadow(true);
  UpdateBookRTLToPoint(f);
}

void BookController::DragLeftPageToPoint(const glm::vec3& point) {
  if (!book) return;
  const bool english = !RightToLeftDirection();
  if (!HasPageTowards(TurnGoesForward(BookPageDirection::LeftToRight))) return;
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;  // nowhere to lift the corner to
  const PageCurlRig r = rig();
  if (!r.complete() || !_LeftPage.root || !_RightPage.root || !_LeftPage.nextRoot) {
    engine::Debug::LogError("BookController: the book is missing a piece; the page cannot turn", this);
    return;
  }
  mode = BookPageDirection::LeftToRight;
  pageDragging = true;
  f = point;
  SetMaskPivots(r, BookPageDirection::LeftToRight);

  _RightPage.setEnablePage(true);
  r.rightTransform->setPosition(r.leftPageNext->position());
  clonePage(_RightPage.root.get(), getPagePrefab(lastCoverPage.get(), english ? -1 : 0));
  r.rightTransform->setRotation(kNoRotation);
  r.rightTransform->SetAsFirstSibling();

  _LeftPage.setEnablePage(true);
  r.leftTransform->setPivot({1.0f, 0.0f});
  r.leftTransform->setPosition(r.leftPageNext->position());
  r.leftTransform->setRotation(kNoRotation);
  clonePage(_LeftPage.root.get(), getPagePrefab(firstCoverPage.get(), english ? -2 : 1));

  clonePage(_LeftPage.nextRoot.get(), getPagePrefab(firstCoverPage.get(), english ? -3 : 2));
  r.rightPageNext->SetAsFirstSibling();
  if (enableShadowEffect) _LeftPage.setEnableShadow(true);
  UpdateBookLTRToPoint(f);
}

void BookController::OnMouseDragRightPage() {
  if (!interactable || pointerHeld_) return;
  DragRightPageToPoint(transformPoint(engine::Input::mousePosition()));
  NotePointerDrag();
}

void BookController::OnMouseDragLeftPage() {
  if (!interactable || pointerHeld_) return;
  DragLeftPageToPoint(transformPoint(engine::Input::mousePosition()));
  NotePointerDrag();
}

void BookController::NotePointerDrag() {
  // The hot spot's drag event comes on every move: the drag began at its first.
  if (!pageDragging || pointerDrag_) return;
  pointerDrag_ = true;
  pointerDragStart_ = engine::Input::mousePosition();
  flickFrom_ = lastSample_ = {pointerDragStart_, engine::Time::unscaledTime()};
}

void BookController::SamplePointer() {
  const PointerSample now{engine::Input::mousePosition(), engine::Time::unscaledTime()};
  if (now.time - flickFrom_.time > kFlickWindow) flickFrom_ = lastSample_;
  lastSample_ = now;
}

void BookController::OnMouseRelease() {
  if (!interactable || pointerHeld_) return;
  const bool byPointer = pointerDrag_ && pageDragging;
  pointerDrag_ = false;
  if (!byPointer) {
    ReleasePage();
    return;
  }
  pointerDragEndFrame_ = engine::Time::frameCount();
  // The corner covers a tenth of its way to the finger per 1/100 s, so after a flick it
  // lies far behind: the finger's own movement says what the child meant.
  SamplePointer();
  const glm::vec3 moved = lastSample_.position - pointerDragStart_;
  const glm::vec3 lately = lastSample_.position - flickFrom_.position;
  const double seconds = lastSample_.time - flickFrom_.time;
  const float speed = seconds > 0 ? std::abs(lately.x) / float(seconds) : 0.0f;
  const bool flick = glm::length(glm::vec2(moved)) >= kFlickDistance && speed >= kFlickSpeed &&
                     std::abs(lately.x) >= std::abs(lately.y);
  if (!flick) {
    ReleasePage();
    return;
  }
  // A right page goes over to the left: a flick to the left turns it.
  const bool towardsFarSide = (mode == BookPageDirection::RightToLeft) == (lately.x < 0);
  pageDragging = false;
  if (towardsFarSide)
    TweenForward();
  else
    TweenBack();
}

bool BookController::SwipeIsCornerDrag() const {
  // The recogniser sees the touch end in the frame the hot spot is let go of, or the next.
  return pointerDrag_ || engine::Time::frameCount() - pointerDragEndFrame_ <= 1;
}

void BookController::ReleasePage() {
  pointerHeld_ = false;  // whoever carried the turn is letting go of it
  if (!pageDragging) return;
  pageDragging = false;
  if (ReleaseGoesBack())
    TweenBack();
  else
    TweenForward();
}

void BookController::TweenForward() {
  currentCoroutine = StartRoutine(TweenTo(ForwardTarget(), kTurnSeconds, [this] { Flip(); }));
}

void BookController::TweenBack() {
  currentCoroutine = StartRoutine(TweenTo(BackTarget(), kTurnSeconds, [this] { CancelTurn(); }));
}

void BookController::CancelTurn() {
  UpdateSprites();
  SideToPanel(rig(), mode);
  _LeftPage.setEnablePage(false);
  _RightPage.setEnablePage(false);
  // The cast shadow lies on a static page, which stays shown.
  _RightPage.setEnableShadow(false);
  _LeftPage.setEnableShadow(false);
  pageDragging = false;
}

engine::Routine BookController::TweenTo(glm::vec3 to, float duration, std::function<void()> onFinish) {
  // Real time: a turn finishes while the game is paused.
  return TweenCorner(to, duration, kTweenStep, /*realTime=*/true, std::move(onFinish));
}

void BookController::AfterPageChange(int delta, bool portraitLabel) {
  const bool english = !RightToLeftDirection();
  const bool forward = (english && mode == BookPageDirection::RightToLeft) ||
                       (!english && mode == BookPageDirection::LeftToRight);
  setCurrentPage(currentPage() + (forward ? delta : -delta));
  AllToPanel(rig());
  _LeftPage.setEnablePage(false);
  _RightPage.setEnablePage(false);
  UpdateSprites();
  _RightPage.setEnableShadow(false);
  _LeftPage.setEnableShadow(false);
  PrefetchAroundCurrentPage();
  OnFlip.Invoke(currentPage(), TotalPageCount());
  SetLabel(portraitLabel);
}

void BookController::Flip() {
  if (!book) return;
  AfterPageChange(2, false);
}

void BookController::Fade() {
  if (!book) return;
  AfterPageChange(1, Portrait());
}

void BookController::Update() {
  if (pointerDrag_) SamplePointer();
  if (pageDragging && interactable && !pointerHeld_) UpdateBook();
}

// Reflection
// ==================================================================================================

HIKAYA_REFLECT_ENUM(BookPageDirection, {"RightToLeft", BookPageDirection::RightToLeft},
                    {"LeftToRight", BookPageDirection::LeftToRight});

HIKAYA_REFLECT_RECORD(PageElements) {
  kind.field("root", &PageElements::root)
      .field("transform", &PageElements::transform)
      .field("HotSpot", &PageElements::HotSpot)
      .field("nextRoot", &PageElements::nextRoot)
      .field("PageNext", &PageElements::PageNext)
      .field("Shadow", &PageElements::Shadow)
      .field("CastShadow", &PageElements::CastShadow);
}

HIKAYA_REFLECT(BookController, engine::Behaviour) {
  kind.field("canvas", &BookController::canvas)
      .field("BookPanel", &BookController::BookPanel)
      .field("firstCoverPage", &BookController::firstCoverPage)
      .field("lastCoverPage", &BookController::lastCoverPage)
      .field("bookPagePrefab", &BookController::bookPagePrefab)
      .field("page", &BookController::page)
      .field("interactable", &BookController::interactable)
      .field("enableShadowEffect", &BookController::enableShadowEffect)
      .field("_LeftPage", &BookController::_LeftPage)
      .field("_RightPage", &BookController::_RightPage)
      .field("ClippingPlane", &BookController::ClippingPlane)
      .field("NextPageClip", &BookController::NextPageClip)
      .field("OnInitilize", &BookController::OnInitilize)
      .field("OnFlip", &BookController::OnFlip)
      .field("OnSelectChanged", &BookController::OnSelectChanged)
      .property("currentPage", &BookController::currentPage, &BookController::setCurrentPage)
      .property("TotalPageCount", &BookController::TotalPageCount)
      .property("RightToLeftDirection", &BookController::RightToLeftDirection)
      .method("OnMouseDragRightPage", &BookController::OnMouseDragRightPage)
      .method("OnMouseDragLeftPage", &BookController::OnMouseDragLeftPage)
      .method("OnMouseRelease", &BookController::OnMouseRelease)
      .method("ReleasePage", &BookController::ReleasePage)
      .method("TweenForward", &BookController::TweenForward)
      .method("TweenBack", &BookController::TweenBack)
      .method("UpdateSprites", &BookController::UpdateSprites)
      .method("Flip", &BookController::Flip)
      .method("Fade", &BookController::Fade);
}

}  // namespace hikaya
