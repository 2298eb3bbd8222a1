#pragma once
// Page views: the content of one page of the open book.
//
// BookPage: the page image, a decoration that depends on the page's side of the spine and
// the stack of sheet edges (BookSheets) that makes the book look thicker on the side that
// holds more pages. The controller clones the template for every page shown and calls
// `setup` once per clone.
//
// BookPagePreview: the full-size view of a page, opened by a tap on a page view (unless a
// turn is running, which the flipper reports through BookPage::TapBlocked) and closed by a
// tap on itself.

#include <functional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/event_system.h"
#include "src/books/languages.h"

namespace engine {
class Image;
class RawImage;
class RectTransform;
class SceneObject;
class Texture;
}  // namespace engine

namespace hikaya {

class BookPagePreview;
class PageCaption;
struct PageText;

class BookSheets : public engine::Behaviour {
 public:
  // Sheet i (child order) takes pagecolors[length − 1 − i]; the scene gives at least as
  // many colours as a container has children. Sheets beyond the table keep their colour.
  std::vector<engine::Color> pagecolors;
  engine::Ref<engine::RectTransform> leftSheets;   // sheet edges of a left-hand page
  engine::Ref<engine::RectTransform> rightSheets;  // sheet edges of a right-hand page

  // Shows the container of the page's side, hides the other, colours the shown one.
  void setup(bool pageIsRight, int sheetsCount);
  // Children from sheetsCount on are hidden; the others (active state unchanged) get their
  // colour on every active graphic of their subtree.
  void coloringSheets(engine::RectTransform* sheets, int sheetsCount);
};

class BookPage : public engine::Behaviour, public engine::IPointerClickHandler {
 public:
  engine::Ref<engine::RawImage> img;            // the page texture; its parent is mirrored for left pages
  engine::Ref<engine::SceneObject> leftImage;   // decoration of right-hand pages
  engine::Ref<engine::SceneObject> rightImage;  // decoration of left-hand pages
  engine::Ref<engine::Image> pageImage;         // layout only
  engine::Ref<BookPagePreview> bookPagePreview;
  engine::Ref<BookSheets> bookSheets;
  engine::Ref<PageCaption> caption;  // optional: the band the page's text is drawn in

  // Whether a tap must be ignored right now (a page turn is running). The flipper installs
  // it; without one every tap opens the preview.
  static std::function<bool()>& TapBlocked();

  // Side, decoration, texture (none leaves the image empty), mirrored layout for left-hand
  // pages, and the sheets still to come or already read on the page's side.
  void setup(engine::Texture* _PageTexture, bool RightToLeftDirection, int pageIndex, int pagesCount);
  // The page's text from the book's text layer; none leaves the page as its image alone.
  void ShowText(const PageText* text, Languages bookLanguage);
  // The book page this view shows (−1 before setup).
  int pageIndex() const { return pageIndex_; }
  // Mirrors the anchors about the parent's vertical centre line.
  static void FlipAnchorHorizontaly(engine::RectTransform* rect);
  // pageIndex odd (left-to-right book) or even (right-to-left book) lies right of the spine.
  static bool PageIsRight(bool rightToLeft, int pageIndex);
  // Sheets under the page on its side.
  static int SheetsCount(bool rightToLeft, int pageIndex, int pagesCount);

  // Opens the preview with this page's texture unless TapBlocked says otherwise.
  void OpenPreview();
  // A click opens the preview only when the pointer stayed within the event system's drag
  // threshold of where it was pressed: a swipe across the page turns it and opens nothing.
  void OnPointerClick(engine::PointerEventData& e) override;
  static bool MovedTooFarForATap(const engine::PointerEventData& e);

 private:
  int pageIndex_ = -1;
};

class BookPagePreview : public engine::Behaviour, public engine::IPointerClickHandler {
 public:
  // The preview; the last one created wins. None once it is destroyed.
  static BookPagePreview* Instance();
  BookPagePreview();

  engine::Ref<engine::RawImage> img;
  engine::Ref<engine::Image> pageImage;  // layout only
  engine::Ref<PageCaption> caption;      // optional: the page's text under the picture

  // Shows the texture; pageIsLeft changes nothing (the preview is always drawn upright).
  void setup(engine::Texture* _PageTexture, bool pageIsLeft);
  // The page's text (none hides the band), in a book of `bookLanguage`.
  void ShowText(const PageText* text, Languages bookLanguage);
  static void FlipAnchorHorizontaly(engine::RectTransform* rect);
  void Close();  // hides the preview's object
  void OnPointerClick(engine::PointerEventData& e) override;

 protected:
  void Awake() override;
};

}  // namespace hikaya
