/*
 * Turns a tap into an open request that carries the book and the reader's references to the main
 * menu, and sets the progress slider from the player's profile whenever the button is enabled.
 */
#include "src/menu/book_button.h"

#include "engine/reflect/registry.h"
#include "src/books/player_profile.h"
#include "src/books/rating_handler.h"
#include "src/localization/localization.h"
#include "src/menu/main_menu_controller.h"
#include "src/reader/book_controller.h"

namespace hikaya {

void BookButton::OnClick() {
  MainMenuController* menu = mainMenuController.get();
  // The menu set on the button comes first and the shared instance is the fallback; with neither,
  // the tap does nothing.
  if (!menu) menu = MainMenuController::Instance();
  if (!menu) return;
  MainMenuController::OpenRequest request;
  request.book = book;
  request.bookIndex = bookIndex;
  request.bookCtrl = bookCtrl;
  request.bookTitle = bookTitle;
  request.categoryTitle = categoryTitle;
  request.ratingsHandler = ratingsHandler;
  menu->OpenBook(request);
}

void BookButton::ShowProgress() {
  engine::Slider* bar = progress.get();
  if (!bar) return;
  Localization* table = Localization::Instance();
  // Without a localization table the bar fills left to right, as for any language other than
  // Arabic.
  bool arabic = table && table->CurrentLanguage() == Languages::Arabic;
  bar->setDirection(arabic ? engine::Slider::Direction::RightToLeft : engine::Slider::Direction::LeftToRight);
  PlayerProfile* player = PlayerProfile::Instance();
  // Progress is looked up by the book's name, so book must be filled in before this runs; without
  // a profile the bar shows 0.
  bar->setValue(player ? player->GetBookProgress(book.Name) : 0.0f);
}

HIKAYA_REFLECT(BookButton, engine::Behaviour) {
  kind.field("bookCtrl", &BookButton::bookCtrl)
      .field("img", &BookButton::img)
      .field("bookTitle", &BookButton::bookTitle)
      .field("bookIndex", &BookButton::bookIndex)
      .field("bookTitle1", &BookButton::bookTitle1)
      .field("categoryTitle", &BookButton::categoryTitle)
      .field("textSeries", &BookButton::textSeries)
      .field("bookNumber", &BookButton::bookNumber)
      .field("mainMenuController", &BookButton::mainMenuController)
      .field("ratingsHandler", &BookButton::ratingsHandler)
      .field("progress", &BookButton::progress)
      .field("titleBand", &BookButton::titleBand)
      .method("OnClick", &BookButton::OnClick);
}

}  // namespace hikaya
