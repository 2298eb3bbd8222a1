#pragma once
// BooksButtons: the shelf of one category. It shows the category's books in the interface
// language as book buttons in reading order, pages through them one book at a time with
// two arrow buttons (landscape), and builds its row again when the language changes.
//
// The row is built by a frame routine that clears the buttons and adds one button every
// 0.1 s with a pop-in, so covers load one by one; the main menu locks input while it runs.
// In landscape four slots of a quarter of the container show the books from `StartIndex`
// on; in portrait the container carries a grid layout (in a scrolling view) that arranges
// every button itself, and the arrows stay hidden.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/routine/routine.h"
#include "engine/tween/animation_curve.h"
#include "engine/ui/selectable.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "src/books/book_item.h"
#include "src/localization/localization.h"

namespace hikaya {

class BookButton;
class BookController;
class UITextLocalizer;

class BooksButtons : public engine::Behaviour {
 public:
  static constexpr int kColumns = 4;           // slots of the landscape row
  static constexpr float kPopInSeconds = 0.5f;  // scale 0 → 1 of a new button
  static constexpr float kButtonInterval = 0.1f;  // game seconds between two buttons

  // Scene-set ---------------------------------------------------------------------------
  engine::Ref<BookController> bookCtrl;        // the reader, handed to every button
  engine::Ref<engine::RectTransform> bookRoot;  // root of the reader view; switched off on creation
  engine::Ref<engine::RectTransform> root;     // container of the book buttons
  engine::Ref<BookButton> buttonTemplate;      // cloned for each book
  engine::Ref<engine::Button> defaultBtnLeft;   // the physical left arrow
  engine::Ref<engine::Button> defaultBtnRight;  // the physical right arrow
  engine::Ref<UITextLocalizer> categoryLabel;  // the shelf's heading
  engine::AnimationCurve animationCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);  // pop-in shape
  engine::Ref<engine::CanvasGroup> canvas;     // kept for the scene; the shelf does not read it
  engine::Ref<engine::SceneObject> emptyNote;  // shown while the shelf has no book; may be absent

  // The build routine while it runs; none otherwise. The main menu locks input on it.
  engine::RoutineHandle creatingBtns;

  // Paging -------------------------------------------------------------------------------
  int StartIndex() const { return startIndex_; }
  void setStartIndex(int value);  // a new value rebuilds the row
  // The shelf's books over the whole catalogue: interface language and category match.
  int elementsCount() const;
  // Moves the first shown book by `shiftValue`, within 0 … max(0, elementsCount − 4).
  void shiftIndex(int shiftValue);
  engine::Button* btnLeft() const { return btnLeft_.get(); }    // logical previous
  engine::Button* btnRight() const { return btnRight_.get(); }  // logical next

  // Building -------------------------------------------------------------------------------
  // Restarts the build routine; nothing while the shelf is not active in the hierarchy.
  void CreateBtns();
  engine::Routine iCreateBtns();
  // Rebuilds the row and wires the arrows for the interface language's direction.
  void onLanguageChanged();

  // The horizontal offset of the row, as a share of the container, for a shelf of `count`
  // books: a short shelf is centred.
  static float RowOffset(int count);
  // The anchors of slot value `s` (4 for the first button, counting down) for the
  // language: English mirrors them so the first book is on the left.
  // Shows a text that is no localization key (a title, a heading made of localized parts)
  // in the font of its own script: a template carries the English font of a pair, and
  // Arabic text takes the pair's Arabic font.
  static void ShowText(engine::Text* text, const std::string& value);
  static void SlotAnchors(int slot, float rowOffset, bool arabic, glm::vec2& anchorMin, glm::vec2& anchorMax);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void UpdateArrows();
  bool Arabic() const;
  bool Matches(const BookItem& book) const;

  int startIndex_ = 0;
  engine::Ref<engine::Button> btnLeft_;
  engine::Ref<engine::Button> btnRight_;
  LanguageListener languageListener_;
};

}  // namespace hikaya
