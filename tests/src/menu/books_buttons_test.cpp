#include "src/menu/books_buttons.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/menu/main_menu_controller.h"

namespace hikaya {
namespace {

// Where the shelf's buttons land: the first book on the reading side, a short shelf moved
// towards the middle.
TEST(BooksButtonsSlots, TheFirstBookTakesTheReadingSideAndShortShelvesMoveIn) {
  struct Case {
    int count;     // books on the shelf
    int button;    // 0 = the first button built
    bool arabic;
    float minX, maxX;
  };
  const std::vector<Case> cases = {
      {1, 0, true, 0.25f, 0.5f},  {1, 0, false, 0.5f, 0.75f},                                  // one book
      {2, 0, true, 0.5f, 0.75f},  {2, 1, true, 0.25f, 0.5f},   {2, 0, false, 0.25f, 0.5f},    // two books
      {3, 0, true, 0.625f, 0.875f}, {3, 2, false, 0.625f, 0.875f},                             // three, centred
      {6, 0, true, 0.75f, 1.0f},  {6, 3, true, 0.0f, 0.25f},   {6, 0, false, 0.0f, 0.25f},    // a full row
      {6, 4, true, -0.25f, 0.0f},                                                              // past the row
  };
  for (const Case& c : cases) {
    glm::vec2 min, max;
    BooksButtons::SlotAnchors(BooksButtons::kColumns - 1 - c.button, BooksButtons::RowOffset(c.count), c.arabic, min,
                              max);
    EXPECT_FLOAT_EQ(min.x, c.minX) << c.count << " books, button " << c.button << (c.arabic ? " Arabic" : " English");
    EXPECT_FLOAT_EQ(max.x, c.maxX) << c.count << " books, button " << c.button << (c.arabic ? " Arabic" : " English");
    EXPECT_FLOAT_EQ(min.y, 0.0f);
    EXPECT_FLOAT_EQ(max.y, 1.0f);
  }
}

TEST(MainMenuOpening, AnArabicBookWithNoSavedPageOpensAtPageTwoInPortraitOnly) {
  struct Case {
    int saved;
    bool portrait;
    Languages language;
    int opens;
  };
  const std::vector<Case> cases = {
      {0, true, Languages::Arabic, 2},  {1, true, Languages::Arabic, 2},   {5, true, Languages::Arabic, 5},
      {0, false, Languages::Arabic, 0}, {0, true, Languages::English, 0}, {7, false, Languages::English, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MainMenuController::OpeningPage(c.saved, c.portrait, c.language), c.opens)
        << c.saved << (c.portrait ? " portrait " : " landscape ") << int(c.language);
}

}  // namespace
}  // namespace hikaya
