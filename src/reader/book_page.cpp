#include "src/reader/book_page.h"

#include "engine/core/scene_object.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "src/reader/page_caption.h"

namespace hikaya {

// BookSheets ======================================================================================

void BookSheets::setup(bool pageIsRight, int sheetsCount) {
  engine::RectTransform* shown = pageIsRight ? rightSheets.get() : leftSheets.get();
  engine::RectTransform* hidden = pageIsRight ? leftSheets.get() : rightSheets.get();
  if (shown) shown->gameObject()->SetActive(true);
  if (hidden) hidden->gameObject()->SetActive(false);
  if (shown) coloringSheets(shown, sheetsCount);
}

void BookSheets::coloringSheets(engine::RectTransform* sheets, int sheetsCount) {
  if (!sheets) return;
  const int colours = int(pagecolors.size());
  for (int i = 0; i < sheets->childCount(); ++i) {
    engine::SceneObject* sheet = sheets->GetChild(i)->gameObject();
    if (i >= sheetsCount) {
      sheet->SetActive(false);
      continue;
    }
    // The first sheet takes the last colour. A table shorter than the stack leaves the
    // sheets it cannot reach as the template drew them.
    const int entry = colours - 1 - i;
    if (entry < 0) continue;
    std::vector<engine::Graphic*> graphics;
    sheet->GetComponentsInChildren<engine::Graphic>(graphics, false);
    for (engine::Graphic* g : graphics)
      if (g->isActiveAndEnabled()) g->setColor(pagecolors[size_t(entry)]);
  }
}

HIKAYA_REFLECT(BookSheets, engine::Behaviour) {
  kind.field("pagecolors", &BookSheets::pagecolors)
      .field("leftSheets", &BookSheets::leftSheets)
      .field("rightSheets", &BookSheets::rightSheets);
}

// BookPage ==========================================================================================

std::function<bool()>& BookPage::TapBlocked() {
  static std::function<bool()> blocked;
  return blocked;
}

bool BookPage::PageIsRight(bool rightToLeft, int pageIndex) {
  // English books have their odd pages right of the spine, Arabic books their even ones.
  const bool odd = pageIndex % 2 != 0;
  return rightToLeft ? !odd : odd;
}

int BookPage::SheetsCount(bool rightToLeft, int pageIndex, int pagesCount) {
  // A left page of an English book shows the sheets already read, a right page those
  // still to come; an Arabic book the other way round.
  return PageIsRight(rightToLeft, pageIndex) == rightToLeft ? pageIndex / 2 : (pagesCount - pageIndex) / 2;
}

void BookPage::setup(engine::Texture* _PageTexture, bool RightToLeftDirection, int pageIndex,
                     int pagesCount) {
  pageIndex_ = pageIndex;
  const bool pageIsRight = PageIsRight(RightToLeftDirection, pageIndex);
  if (rightImage) rightImage->SetActive(!pageIsRight);
  if (leftImage) leftImage->SetActive(pageIsRight);
  if (img) {
    img->setTexture(_PageTexture);
    // The template is laid out as a right-hand page; a left-hand one mirrors it. Runs once
    // per clone, so the mirroring applies to the template's layout exactly once.
    if (!pageIsRight)
      if (auto* parent = dynamic_cast<engine::RectTransform*>(img->transform()->parent()))
        FlipAnchorHorizontaly(parent);
  }
  if (bookSheets) bookSheets->setup(pageIsRight, SheetsCount(RightToLeftDirection, pageIndex, pagesCount));
}

void BookPage::ShowText(const PageText* text, Languages bookLanguage) {
  if (caption) caption->Show(text, bookLanguage);
}

void BookPage::FlipAnchorHorizontaly(engine::RectTransform* rect) {
  if (!rect) return;
  const glm::vec2 min = rect->anchorMin(), max = rect->anchorMax();
  rect->setAnchorMin({1.0f - max.x, min.y});
  rect->setAnchorMax({1.0f - min.x, max.y});
}

void BookPage::OpenPreview() {
  if (auto& blocked = TapBlocked(); blocked && blocked()) return;
  BookPagePreview* preview = bookPagePreview.get();
  if (!preview || !img) return;
  preview->setup(img->texture(), false);
  const PageCaption* shown = caption.get();
  const PageText* text = shown && shown->pageText() ? &*shown->pageText() : nullptr;
  preview->ShowText(text, shown ? shown->language() : Languages::English);
  preview->gameObject()->SetActive(true);
}

bool BookPage::MovedTooFarForATap(const engine::PointerEventData& e) {
  if (e.dragging) return true;
  // A page view takes no drags, so the event system hands it the click of a swipe that
  // began and ended on it. The threshold that would have made that press a drag for any
  // other handler makes it no tap here.
  // Without an event system (a click raised from code) the engine's default threshold holds.
  constexpr int kDefaultThreshold = 10;
  const engine::EventSystem* events = engine::EventSystem::current();
  const float threshold = float(events ? events->pixelDragThreshold : kDefaultThreshold);
  const glm::vec2 moved = e.position - e.pressPosition;
  return glm::dot(moved, moved) >= threshold * threshold;
}

void BookPage::OnPointerClick(engine::PointerEventData& e) {
  if (!MovedTooFarForATap(e)) OpenPreview();
}

HIKAYA_REFLECT(BookPage, engine::Behaviour) {
  kind.field("img", &BookPage::img)
      .field("leftImage", &BookPage::leftImage)
      .field("rightImage", &BookPage::rightImage)
      .field("pageImage", &BookPage::pageImage)
      .field("bookPagePreview", &BookPage::bookPagePreview)
      .field("bookSheets", &BookPage::bookSheets)
      .field("caption", &BookPage::caption)
      .method("OpenPreview", &BookPage::OpenPreview);
}

// BookPagePreview ======================================================================================

namespace {
engine::Ref<BookPagePreview>& PreviewSlot() {
  static engine::Ref<BookPagePreview> slot;
  return slot;
}
}  // namespace

BookPagePreview* BookPagePreview::Instance() { return PreviewSlot().get(); }

// The preview usually waits inactive in the scene, where Awake does not run before it is
// first shown; registering at creation keeps Instance answering from the start.
BookPagePreview::BookPagePreview() { PreviewSlot() = this; }

void BookPagePreview::Awake() { PreviewSlot() = this; }

void BookPagePreview::setup(engine::Texture* _PageTexture, bool) {
  if (img) img->setTexture(_PageTexture);
}

void BookPagePreview::ShowText(const PageText* text, Languages bookLanguage) {
  if (caption) caption->Show(text, bookLanguage);
}

void BookPagePreview::FlipAnchorHorizontaly(engine::RectTransform* rect) {
  BookPage::FlipAnchorHorizontaly(rect);
}

void BookPagePreview::Close() { gameObject()->SetActive(false); }

void BookPagePreview::OnPointerClick(engine::PointerEventData&) { Close(); }

HIKAYA_REFLECT(BookPagePreview, engine::Behaviour) {
  kind.field("img", &BookPagePreview::img)
      .field("pageImage", &BookPagePreview::pageImage)
      .field("caption", &BookPagePreview::caption)
      .method("Close", &BookPagePreview::Close);
}

}  // namespace hikaya
