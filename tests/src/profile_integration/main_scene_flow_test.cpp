// The main scenes as they ship, driven through their own buttons on the manual clock: the
// logo gives way to the categories, a category opens its shelf, a book opens in the reader
// at its saved page, and going back writes the profile. Input stays locked while the shelf
// builds and while the shelf and the reader swap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "src/books/books_collection.h"
#include "src/books/config.h"
#include "src/books/player_profile.h"
#include "src/books/rating_handler.h"
#include "src/localization/localization.h"
#include "src/menu/book_button.h"
#include "src/menu/books_buttons.h"
#include "src/menu/category_button.h"
#include "src/menu/main_menu_controller.h"
#include "src/reader/book_controller.h"
#include "src/reader/book_flipper.h"
#include "tests/src/profile_integration/scene_run.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

namespace fs = std::filesystem;

class MainSceneFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!BuiltScenesPresent()) GTEST_SKIP() << "no built resource folder with the sample books at " << kBuiltResources;
    UseTestDevice("main-scene-device");
  }
  void TearDown() override {
    run.reset();
    ForgetTestDevice();
  }

  void Start(const char* scene, Languages language = Languages::English) {
    run.reset();
    run = std::make_unique<SceneRun>(data.path(), scene, "", int(language));
    ASSERT_TRUE(run->opened && run->loaded);
    menu = MainMenuController::Instance();
    ASSERT_NE(menu, nullptr);
    auto shelves = engine::Engine::Get().FindObjectsOfType<BooksButtons>(true);
    ASSERT_EQ(shelves.size(), 1u);
    shelf = shelves[0];
  }

  // The category page, once the logo's pause and the cross-fade are over.
  void ToCategories() {
    ASSERT_TRUE(SceneRun::StepUntil([&] { return menu->categories && menu->categories->activeSelf() &&
                                                 !menu->logoPage->activeSelf(); }));
  }
  CategoryButton* Category(int id) {
    for (CategoryButton* button : engine::Engine::Get().FindObjectsOfType<CategoryButton>(true))
      if (button->categoryId == id) return button;
    return nullptr;
  }
  // A tap on a widget's button, as the event system delivers it.
  static void Click(engine::SceneObject* object) {
    auto* button = object->GetComponentInChildren<engine::Button>(false);
    ASSERT_NE(button, nullptr) << object->name();
    button->onClick().Invoke();
  }
  std::vector<BookButton*> ShelfButtons() const {
    std::vector<BookButton*> out;
    engine::RectTransform* row = shelf->root.get();
    for (int i = 0; row && i < row->childCount(); ++i)
      if (auto* b = row->GetChild(i)->gameObject()->GetComponent<BookButton>()) out.push_back(b);
    return out;
  }
  std::vector<BookItem> ShelfBooks(Languages language, int category) const {
    std::vector<BookItem> out;
    for (const BookItem& book : BooksCollection::Instance()->books)
      if (book.Language == language && book.seriesIndex == category) out.push_back(book);
    return out;
  }
  void OpenShelf(int category) {
    ToCategories();
    CategoryButton* button = Category(category);
    ASSERT_NE(button, nullptr);
    Click(button->gameObject());
    ASSERT_TRUE(SceneRun::StepUntil([&] { return shelf->gameObject()->activeSelf() && !shelf->creatingBtns; }));
    SceneRun::Step(1);  // the menu lifts the lock on its next frame
    ASSERT_FALSE(menu->LockInput());
  }

  testing_support::ScratchDir data{"main-scene-flow"};
  std::unique_ptr<SceneRun> run;
  MainMenuController* menu = nullptr;
  BooksButtons* shelf = nullptr;
};

TEST_F(MainSceneFlow, TheLogoGivesWayToTheCategoriesAfterItsPauseAndTheCrossFade) {
  Start(kLandscapeScene);
  EXPECT_TRUE(menu->logoPage->activeSelf());
  EXPECT_FALSE(menu->categories->activeSelf());
  EXPECT_FALSE(menu->profile->activeSelf());
  // One frame, 1.25 s of logo, then 0.5 s of cross-fade at 60 frames a second.
  SceneRun::Step(1 + 75 - 2);
  EXPECT_FALSE(menu->categories->activeSelf());
  SceneRun::Step(4);
  EXPECT_TRUE(menu->categories->activeSelf());
  EXPECT_TRUE(menu->logoPage->activeSelf());
  SceneRun::Step(30);
  EXPECT_FALSE(menu->logoPage->activeSelf());
  EXPECT_TRUE(menu->profile->activeSelf());
}

TEST_F(MainSceneFlow, ACategoryOpensItsShelfInReadingOrderWithInputLockedWhileItBuilds) {
  Start(kLandscapeScene);
  ToCategories();
  Click(Category(1)->gameObject());
  EXPECT_EQ(menu->categoryId, 1);
  EXPECT_EQ(menu->categoryTextKey, "Animal friends");
  ASSERT_TRUE(SceneRun::StepUntil([&] { return bool(shelf->creatingBtns); }));
  SceneRun::Step(1);
  EXPECT_TRUE(menu->LockInput());
  ASSERT_TRUE(SceneRun::StepUntil([&] { return !shelf->creatingBtns; }));
  SceneRun::Step(1);
  EXPECT_FALSE(menu->LockInput());

  const auto books = ShelfBooks(Languages::English, 1);
  ASSERT_GE(books.size(), 2u);
  auto buttons = ShelfButtons();
  ASSERT_EQ(buttons.size(), books.size());  // every book gets a button; the slots show four
  for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->book.Name, books[i].Name);
  // The first book on the left in English.
  auto* first = buttons[0]->gameObject()->GetComponent<engine::RectTransform>();
  float offset = BooksButtons::RowOffset(int(books.size()));
  EXPECT_FLOAT_EQ(first->anchorMin().x, 1.0f - (offset + 1.0f));
  EXPECT_EQ(buttons[1]->bookNumber->text(), "Book 2");
  // The next arrow shows only when there are more books than slots.
  EXPECT_EQ(shelf->btnRight()->gameObject()->activeSelf(), books.size() > 4);
  EXPECT_FALSE(shelf->btnLeft()->gameObject()->activeSelf());
}

TEST_F(MainSceneFlow, ABookOpensAtItsSavedPageASecondTapIsIgnoredAndBackWritesTheProfile) {
  Start(kLandscapeScene);
  OpenShelf(1);
  auto buttons = ShelfButtons();
  ASSERT_GE(buttons.size(), 2u);
  const BookItem book = buttons[1]->book;
  PlayerProfile::Instance()->SaveBookProgress(book.Name, 5, book.pagesCount, book.Language);

  buttons[1]->OnClick();
  buttons[0]->OnClick();  // the same frame's second tap: the switch already runs
  BookController* reader = shelf->bookCtrl.get();
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->book.has_value());
  EXPECT_EQ(reader->book->Name, book.Name);
  EXPECT_EQ(reader->currentPage(), 5);
  EXPECT_EQ(buttons[1]->categoryTitle->text(), "Animal Friends - Book  2");
  EXPECT_EQ(buttons[1]->bookTitle->text(), book.Name);
  SceneRun::Step(1);
  EXPECT_TRUE(menu->LockInput());
  buttons[0]->OnClick();  // a tap while the pages swap does nothing
  EXPECT_EQ(reader->book->Name, book.Name);
  // The shelf is switched off blendDuration after the tap.
  SceneRun::Step(28);
  EXPECT_TRUE(shelf->gameObject()->activeSelf());
  SceneRun::Step(4);
  EXPECT_FALSE(shelf->gameObject()->activeSelf());
  EXPECT_TRUE(reader->gameObject()->activeInHierarchy());
  SceneRun::Step(1);
  EXPECT_FALSE(menu->LockInput());

  // Turn a page and rate the book in the reader page.
  BookFlipper* flipper = BookFlipper::Instance();
  ASSERT_TRUE(SceneRun::StepUntil([&] { return !reader->pageDragging; }));
  flipper->nextPage();
  ASSERT_TRUE(SceneRun::StepUntil([&] { return reader->currentPage() == 7 && !flipper->IsFlipping(); }));
  auto rows = engine::Engine::Get().FindObjectsOfType<RatingHandler>();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->currentBook, book.Name);
  rows[0]->OnStarsClicked(4);

  const std::string file = PlayerProfile::Instance()->filePath();
  fs::remove(file);
  menu->ShowBooks(true);
  EXPECT_TRUE(fs::exists(file)) << "leaving the reader writes the profile";
  ASSERT_TRUE(SceneRun::StepUntil([&] { return shelf->gameObject()->activeSelf() && !menu->cShowBooks; }));
  fs::remove(file);
  menu->ShowCategories();
  EXPECT_TRUE(fs::exists(file)) << "back to the categories writes the profile";

  // The next start reads it back, once the start-up has signed in (nobody, here).
  Start(kLandscapeScene);
  SceneRun::Step(3);
  EXPECT_EQ(PlayerProfile::Instance()->GetCurrentPage(book.Name), 7);
  EXPECT_EQ(PlayerProfile::Instance()->GetBookStars(book.Name), 4);
}

TEST_F(MainSceneFlow, BackFromTheReaderWhileItTurnsByItselfOnlyStopsTheTurning) {
  Start(kLandscapeScene);
  OpenShelf(1);
  ShelfButtons()[0]->OnClick();
  ASSERT_TRUE(SceneRun::StepUntil([&] { return !menu->cShowBooks; }));
  BookFlipper* flipper = BookFlipper::Instance();
  flipper->autoFlip = 3;
  ASSERT_TRUE(SceneRun::StepUntil([&] { return flipper->IsFlipping(); }));
  menu->ShowBooks(true);
  EXPECT_EQ(flipper->autoFlip, 0);
  EXPECT_FALSE(menu->cShowBooks);
  EXPECT_TRUE(shelf->bookCtrl->gameObject()->activeInHierarchy());
}

TEST_F(MainSceneFlow, AnArabicBookWithNoSavedPageOpensAtPageTwoInPortrait) {
  struct Case {
    const char* scene;
    int expected;
  };
  for (const Case& c : {Case{kPortraitScene, 2}, Case{kLandscapeScene, 0}}) {
    Start(c.scene, Languages::Arabic);
    OpenShelf(1);
    auto buttons = ShelfButtons();
    ASSERT_FALSE(buttons.empty()) << c.scene;
    EXPECT_EQ(buttons[0]->book.Language, Languages::Arabic);
    EXPECT_FALSE(shelf->btnLeft()->gameObject()->activeSelf() && std::string(c.scene) == kPortraitScene);
    buttons[0]->OnClick();
    EXPECT_EQ(shelf->bookCtrl->currentPage(), c.expected) << c.scene;
    // Arabic mirrors the marked objects once, whatever asks again.
    EXPECT_TRUE(menu->alignRTL());
    menu->SetAlignment();
    EXPECT_TRUE(menu->alignRTL());
  }
}

}  // namespace
}  // namespace hikaya
