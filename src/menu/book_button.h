#pragma once
// BookButton: one book on the shelf. It shows the cover, the title, the category and the
// book's number, and the player's progress in it; a tap hands the book to the reader
// through the main menu. The shelf fills it in from a template that carries the scene
// references.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "src/books/book_item.h"

namespace hikaya {

class BookController;
class MainMenuController;
class RatingHandler;

class BookButton : public engine::Behaviour {
 public:
  BookItem book;
  engine::Ref<BookController> bookCtrl;
  engine::Ref<engine::RawImage> img;           // the cover
  engine::Ref<engine::Text> bookTitle;         // the reader's title, filled on a tap
  int bookIndex = 0;                           // 1-based position on the shelf
  engine::Ref<engine::Text> bookTitle1;        // the title on the button
  engine::Ref<engine::Text> categoryTitle;     // the reader's heading, filled on a tap
  engine::Ref<engine::Text> textSeries;        // the category's name on the button
  engine::Ref<engine::Text> bookNumber;        // "Book 3" on the button
  engine::Ref<MainMenuController> mainMenuController;
  engine::Ref<RatingHandler> ratingsHandler;
  engine::Ref<engine::Slider> progress;        // the book's progress, a percentage
  engine::Ref<engine::Image> titleBand;        // behind the title; dark under a white title

  // The tap, wired to the button's click in the template.
  void OnClick();
  // The progress slider from the profile, filling in the interface language's direction.
  void ShowProgress();

 protected:
  void OnEnable() override { ShowProgress(); }
};

}  // namespace hikaya
