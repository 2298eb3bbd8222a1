/*
 * Looks books up in a small catalogue by resource folder, by title and by whole path, and checks
 * which book comes back and whether an error is logged. A wish that matches nothing still yields
 * the first book, with one error; an empty wish yields it silently. An empty catalogue gives no
 * book at all.
 */
#include "src/app/start_book_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/log.h"

namespace {

using hikaya::BookItem;
using hikaya::Languages;
using hikaya::StartBookOpener;

BookItem Book(const std::string& name, const std::string& folder, Languages language, int series) {
  BookItem book;
  book.Name = name;
  book.ResourceName = folder;
  book.Language = language;
  book.seriesIndex = series;
  book.pagesCount = 12;
  return book;
}

TEST(StartBookOpener, FindsTheBookByFolderTitleOrPathAndFallsBackToTheFirst) {
  // RedKite stands first, so a case that expects it without asking for it shows the fallback.
  const std::vector<BookItem> books = {Book("The Little Red Kite", "RedKite", Languages::English, 1),
                                       Book("القطة الصغيرة", "LittleCat", Languages::Arabic, 1),
                                       Book("Garden", "Garden", Languages::Arabic, 2)};
  struct Case {
    std::string wanted;
    std::string found;
    bool logged;
  };
  // Matching is exact: littlecat does not find LittleCat.
  const std::vector<Case> cases = {
      {"", "RedKite", false},
      {"LittleCat", "LittleCat", false},
      {"القطة الصغيرة", "LittleCat", false},
      {"arabic/series2/Garden", "Garden", false},
      {"english/series2/Garden", "RedKite", true},  // the right folder name in the wrong place
      {"littlecat", "RedKite", true},
      {"Nothing", "RedKite", true},
  };
  for (const Case& c : cases) {
    // A new capture per case keeps the messages of earlier lookups out of the count below.
    engine::LogCapture log;
    auto found = StartBookOpener::FindBook(books, c.wanted);
    ASSERT_TRUE(found) << c.wanted;
    EXPECT_EQ(found->ResourceName, c.found) << c.wanted;
    EXPECT_EQ(log.messages(engine::LogLevel::Error).size(), c.logged ? 1u : 0u) << c.wanted;
  }
  engine::LogCapture log;
  StartBookOpener::FindBook(books, "Nothing");
  EXPECT_TRUE(log.contains("StartBookOpener: no book \"Nothing\" in the catalogue; opening \"RedKite\""));
}

TEST(StartBookOpener, EmptyCatalogueGivesNothing) {
  EXPECT_FALSE(StartBookOpener::FindBook({}, ""));
  EXPECT_FALSE(StartBookOpener::FindBook({}, "RedKite"));
}

}  // namespace
