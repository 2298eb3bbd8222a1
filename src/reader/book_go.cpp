/*
 * Turns a two-page book in stages: a drag call loads the moving faces and the page beneath,
 * updates bend the corner, and a release starts a tween that ends in Flip or CancelTurn. Start
 * must have laid out the pieces first, since both drag methods return at once while laidOut_ is
 * false. The stages share the inherited mode and f as well as currentPage. No stage before Flip
 * changes currentPage, so a cancelled turn can redraw the static pages from it.
 */
#include "src/reader/book_go.h"

#include <glm/gtc/quaternion.hpp>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/reflect/resources.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "src/util/string_utiles.h"
#include "engine/ui/rect_transform.h"

namespace hikaya {
namespace {

// glm takes w first here, so this is the identity rotation.
constexpr glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Null for an unassigned image, which lets the helpers below skip that piece instead of testing
// for it themselves.
engine::RectTransform* RectOf(const engine::Ref<engine::Image>& image) {
  return image ? image->rectTransform() : nullptr;
}

void SetActive(const engine::Ref<engine::Image>& image, bool on) {
  if (image) image->gameObject()->SetActive(on);
}

void FirstChild(const engine::Ref<engine::Image>& image) {
  if (engine::RectTransform* rect = RectOf(image)) rect->SetAsFirstSibling();
}

// The moving face starts flat on the static page it lifts from.
void PlaceOn(const engine::Ref<engine::Image>& face, const engine::Ref<engine::Image>& page) {
  engine::RectTransform* faceRect = RectOf(face);
  engine::RectTransform* pageRect = RectOf(page);
  if (!faceRect || !pageRect) return;
  faceRect->setPosition(pageRect->position());
  faceRect->setRotation(kNoRotation);
}

void SetPivot(const engine::Ref<engine::Image>& image, glm::vec2 pivot) {
  if (engine::RectTransform* rect = RectOf(image)) rect->setPivot(pivot);
}

}  // namespace

// Pages ==========================================================================================

std::string BookGO::FormatPageName(const std::string& format, int number) {
  return STRINGUTILES::FormatNumber(format, number);
}

engine::Sprite* BookGO::getPage(int PageIndex) {
  // With the default pageFormat, index 0 asks for "1_Page_01" and index 9 for "1_Page_10". Nothing
  // is inserted after resPath, so it must end with its own slash.
  return engine::Resources::Load<engine::Sprite>(resPath + FormatPageName(pageFormat, PageIndex + 1));
}

engine::Sprite* SpriteBookGO::getPage(int PageIndex) {
  // PageOrBackground has already checked the range, but getPage is public and may be called
  // directly with any index.
  if (PageIndex < 0 || PageIndex >= int(bookPages.size())) return nullptr;
  return bookPages[size_t(PageIndex)].get();
}

// In a book of 10 pages, -1 and 10 give the background and 0 to 9 go to getPage. PageCount and
// getPage are both virtual and must agree on the range.
engine::Sprite* BookGO::PageOrBackground(int index) {
  if (index < 0 || index >= PageCount()) return background.get();
  return getPage(index);
}

void BookGO::Show(const engine::Ref<engine::Image>& image, engine::Sprite* sprite) {
  if (!image) return;
  image->setSprite(sprite);
  // An image without a sprite would draw a plain white sheet over whatever lies beneath.
  image->setEnabled(sprite != nullptr);
}

// At currentPage 4 the left side shows index 3 and the right side index 4. At 0 the left side
// falls to index -1, the background.
void BookGO::UpdateSprites() {
  Show(LeftNext, PageOrBackground(currentPage - 1));
  Show(RightNext, PageOrBackground(currentPage));
}

// Geometry ========================================================================================

PageCurlRig BookGO::rig() const {
  // Rebuilt from the current references on each call, so a reassigned piece is picked up.
  // Unassigned images become null entries.
  PageCurlRig r;
  r.canvas = canvas.get();
  r.BookPanel = BookPanel.get();
  r.ClippingPlane = RectOf(ClippingPlane);
  r.NextPageClip = RectOf(NextPageClip);
  r.leftTransform = RectOf(Left);
  r.leftPageNext = RectOf(LeftNext);
  r.leftShadow = RectOf(ShadowLTR);
  r.rightTransform = RectOf(Right);
  r.rightPageNext = RectOf(RightNext);
  r.rightShadow = RectOf(Shadow);
  return r;
}

// Lifecycle =======================================================================================

void BookGO::Start() {
  SetActive(Left, false);
  SetActive(Right, false);
  UpdateSprites();
  laidOut_ = Setup(rig());
  setUpDone_ = true;
}

void BookGO::Update() {
  // Switching interactable off during a drag holds the curl where it is; ReleasePage called from
  // code can still end the turn.
  if (pageDragging && interactable && pointerDrag_) UpdateBook();
}

// Turning =========================================================================================

void BookGO::DragRightPageToPoint(const glm::vec3& point) {
  if (!laidOut_ || currentPage >= PageCount()) return;
  mode = BookPageDirection::RightToLeft;
  pageDragging = true;
  // Cleared even for pointer drags; OnMouseDragRightPage sets it again once this method has
  // returned.
  pointerDrag_ = false;
  f = point;
  SetMaskPivots(rig(), BookPageDirection::RightToLeft);

  SetActive(Left, true);  // front face: the right page now visible
  // Left is the front face here but the back face in a left-page turn, which pivots it at the
  // other bottom corner, so each drag has to set the pivot again.
  SetPivot(Left, {0.0f, 0.0f});
  PlaceOn(Left, RightNext);
  Show(Left, PageOrBackground(currentPage));
  FirstChild(Left);

  SetActive(Right, true);  // back face: the page the left side shows after the turn
  PlaceOn(Right, RightNext);
  Show(Right, PageOrBackground(currentPage + 1));

  // From currentPage 4, Left shows 4, Right 5 and RightNext 6, while LeftNext keeps 3. Flip then
  // sets currentPage to 6 and draws 5 and 6 on the static pages, so the pictures match when the
  // faces vanish.
  Show(RightNext, PageOrBackground(currentPage + 2));  // uncovered beneath
  FirstChild(LeftNext);
  if (enableShadowEffect) SetActive(Shadow, true);
  UpdateBookRTLToPoint(f);
}

void BookGO::DragLeftPageToPoint(const glm::vec3& point) {
  // At page 0 the left side holds no page of the book, so there is nothing to turn back.
  if (!laidOut_ || currentPage <= 0) return;
  mode = BookPageDirection::LeftToRight;
  pageDragging = true;
  pointerDrag_ = false;
  f = point;
  SetMaskPivots(rig(), BookPageDirection::LeftToRight);

  SetActive(Right, true);  // front face: the left page now visible
  PlaceOn(Right, LeftNext);
  Show(Right, PageOrBackground(currentPage - 1));
  FirstChild(Right);

  SetActive(Left, true);  // back face: the page the right side shows after the turn
  SetPivot(Left, {1.0f, 0.0f});
  PlaceOn(Left, LeftNext);
  Show(Left, PageOrBackground(currentPage - 2));

  // From currentPage 4, Right shows 3, Left 2 and LeftNext 1, while RightNext keeps 4. After Flip
  // currentPage is 2 and the static pages show 1 and 2.
  Show(LeftNext, PageOrBackground(currentPage - 3));  // uncovered beneath
  FirstChild(RightNext);
  if (enableShadowEffect) SetActive(ShadowLTR, true);
  UpdateBookLTRToPoint(f);
}

void BookGO::OnMouseDragRightPage() {
  if (!interactable) return;
  DragRightPageToPoint(transformPoint(engine::Input::mousePosition()));
  // Copies pageDragging rather than setting true, because the drag may have been refused, for
  // example past the last page.
  pointerDrag_ = pageDragging;
}

void BookGO::OnMouseDragLeftPage() {
  if (!interactable) return;
  DragLeftPageToPoint(transformPoint(engine::Input::mousePosition()));
  pointerDrag_ = pageDragging;
}

void BookGO::OnMouseRelease() {
  if (interactable) ReleasePage();
}

void BookGO::ReleasePage() {
  // A pointer-up that follows a refused drag ends here and starts no tween.
  if (!pageDragging) return;
  pageDragging = false;
  pointerDrag_ = false;
  if (ReleaseGoesBack())
    TweenBack();
  else
    TweenForward();
}

void BookGO::TweenForward() {
  // 0.15 s in steps of 0.025 s makes six steps, the last of which runs Flip.
  currentCoroutine = StartRoutine(TweenTo(ForwardTarget(), kTurnSeconds, [this] { Flip(); }));
}

void BookGO::TweenBack() {
  currentCoroutine = StartRoutine(TweenTo(BackTarget(), kTurnSeconds, [this] { CancelTurn(); }));
}

engine::Routine BookGO::TweenTo(glm::vec3 to, float duration, std::function<void()> onFinish) {
  // Game time: the turn stands still while the game is paused.
  return TweenCorner(to, duration, kTweenStep, /*realTime=*/false, std::move(onFinish));
}

void BookGO::CancelTurn() {
  // The drag put a page from further on or further back on the uncovered static side; this
  // restores it from the unchanged currentPage.
  UpdateSprites();
  SideToPanel(rig(), mode);
  SetActive(Left, false);
  SetActive(Right, false);
  pageDragging = false;
}

void BookGO::Flip() {
  // Has to precede UpdateSprites, which derives both static pages from currentPage.
  currentPage += mode == BookPageDirection::RightToLeft ? 2 : -2;
  AllToPanel(rig());
  SetActive(Left, false);
  SetActive(Right, false);
  UpdateSprites();
  SetActive(Shadow, false);
  SetActive(ShadowLTR, false);
  // Raised last, so listeners read the new currentPage and find the moving faces already hidden.
  OnFlip.Invoke();
}

// Reflection =======================================================================================

HIKAYA_REFLECT(BookGO, engine::Behaviour) {
  kind.field("canvas", &BookGO::canvas)
      .field("BookPanel", &BookGO::BookPanel)
      .field("background", &BookGO::background)
      .field("interactable", &BookGO::interactable)
      .field("enableShadowEffect", &BookGO::enableShadowEffect)
      .field("currentPage", &BookGO::currentPage)
      .field("pageFormat", &BookGO::pageFormat)
      .field("resPath", &BookGO::resPath)
      .field("TotalPageCount", &BookGO::TotalPageCount)
      .field("ClippingPlane", &BookGO::ClippingPlane)
      .field("NextPageClip", &BookGO::NextPageClip)
      .field("Shadow", &BookGO::Shadow)
      .field("ShadowLTR", &BookGO::ShadowLTR)
      .field("Left", &BookGO::Left)
      .field("LeftNext", &BookGO::LeftNext)
      .field("Right", &BookGO::Right)
      .field("RightNext", &BookGO::RightNext)
      .field("OnFlip", &BookGO::OnFlip)
      .field("bookDirection", &BookGO::bookDirection)
      .property("RightToLeftDirection", &BookGO::RightToLeftDirection)
      .property("PageCount", &BookGO::PageCount)
      .method("OnMouseDragRightPage", &BookGO::OnMouseDragRightPage)
      .method("OnMouseDragLeftPage", &BookGO::OnMouseDragLeftPage)
      .method("OnMouseRelease", &BookGO::OnMouseRelease)
      .method("ReleasePage", &BookGO::ReleasePage)
      .method("TweenForward", &BookGO::TweenForward)
      .method("TweenBack", &BookGO::TweenBack)
      .method("UpdateSprites", &BookGO::UpdateSprites)
      .method("Flip", &BookGO::Flip);
}

HIKAYA_REFLECT(SpriteBookGO, BookGO) { kind.field("bookPages", &SpriteBookGO::bookPages); }

}  // namespace hikaya
