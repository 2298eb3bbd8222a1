/*
 * Checks how a book's page names and resource paths are built from its fields, and how books are
 * put in order. The path is the language folder, the series, the book's folder and the page name,
 * so the zero padding chosen by page count shows up in the path as well. Sorting the collection
 * follows the same order as the pairwise comparison.
 */
#include "src/books/book_item.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "src/books/books_collection.h"

namespace hikaya {
namespace {

BookItem Book(Languages language, int series, int number, int pages = 24, std::string folder = "Park",
              std::string name = "A book") {
  BookItem b;
  b.Name = std::move(name);
  b.pagesCount = pages;
  b.seriesIndex = series;
  b.bookIndex = number;
  b.ResourceName = std::move(folder);
  b.Language = language;
  return b;
}

TEST(BookItem, PageNamesPadToTwoOrThreeDigitsByPageCount) {
  struct Case {
    int pagesCount, page;
    const char* name;
  } cases[] = {
      {24, 0, "1_Page_00"},   {24, 7, "1_Page_07"},    {24, 9, "1_Page_09"},     {24, 10, "1_Page_10"},
      {99, 5, "1_Page_05"},   {99, 99, "1_Page_99"},   {99, 100, "1_Page_100"},  // a minimum width, not a cut
      {100, 5, "1_Page_005"}, {100, 99, "1_Page_099"}, {120, 100, "1_Page_100"}, {1200, 1000, "1_Page_1000"},
      {24, -1, "1_Page_-01"},
  };
  // The width comes from the page count, not from the page asked for: page 5 is 05 in a book of 99
  // pages and 005 in one of 100. A minus sign stands outside the padding, as in -01.
  for (const Case& c : cases) {
    const BookItem b = Book(Languages::English, 2, 1, c.pagesCount);
    EXPECT_EQ(b.PageName(c.page), c.name) << c.pagesCount << " pages, page " << c.page;
  }
  EXPECT_EQ(Book(Languages::English, 1, 1, 99).pageFormat(), "1_Page_{0:00}");
  EXPECT_EQ(Book(Languages::English, 1, 1, 100).pageFormat(), "1_Page_{0:000}");
}

TEST(BookItem, PagePathsStartWithTheLanguageFolderAndSeries) {
  // The series number is written without padding, so 2 gives series2 and 12 gives series12, unlike
  // the page number.
  EXPECT_EQ(Book(Languages::English, 2, 1, 24, "Park").PagePath(7), "english/series2/Park/1_Page_07");
  EXPECT_EQ(Book(Languages::English, 2, 1, 24, "Park").PagePath(0), "english/series2/Park/1_Page_00");
  EXPECT_EQ(Book(Languages::English, 2, 1, 120, "Park").PagePath(7), "english/series2/Park/1_Page_007");
  EXPECT_EQ(Book(Languages::Arabic, 1, 1, 10, "Home").PagePath(0), "arabic/series1/Home/1_Page_00");
  EXPECT_EQ(Book(Languages::English, 12, 1, 10, "X").PagePath(3), "english/series12/X/1_Page_03");
  // Anything that is not English is filed with the Arabic books.
  EXPECT_EQ(Book(Languages(5), 1, 1, 10, "Odd").PagePath(1), "arabic/series1/Odd/1_Page_01");
}

TEST(BookItem, CompareToOrdersByLanguageThenSeriesThenNumber) {
  struct Case {
    BookItem a, b;
    int expected;
  } cases[] = {
      {Book(Languages::English, 9, 9), Book(Languages::Arabic, 0, 0),
       -1},  // English first, whatever the rest
      {Book(Languages::Arabic, 0, 0), Book(Languages::English, 9, 9), 1},
      {Book(Languages::English, 1, 9), Book(Languages::English, 2, 0), -1},
      {Book(Languages::English, 2, 1), Book(Languages::English, 2, 3), -1},
      {Book(Languages::English, 2, 3), Book(Languages::English, 2, 1), 1},
      {Book(Languages::Arabic, 2, 3, 10, "A", "One"), Book(Languages::Arabic, 2, 3, 50, "B", "Two"), 0},
  };
  // The result must be exactly -1, 0 or 1, not just of the right sign. Folder, title and page
  // count take no part: the last pair differs in all three and still gives 0.
  for (const Case& c : cases) EXPECT_EQ(c.a.CompareTo(c.b), c.expected) << c.a.Name << " / " << c.b.Name;
}

TEST(BooksCollection, SortPutsEnglishFirstThenSeriesThenNumberKeepingTies) {
  // The collection is an engine object, so the engine is started before it is created and shut
  // down after its last use.
  engine::Engine::Init();
  BooksCollection* books = engine::Object::Create<BooksCollection>();
  // The two English books with series 1 and number 2 tie, so the sort must leave them in the order
  // they came in.
  books->books = {Book(Languages::Arabic, 1, 1, 10, "a", "ar-1-1"),
                  Book(Languages::English, 2, 1, 10, "b", "en-2-1"),
                  Book(Languages::English, 1, 2, 10, "c", "en-1-2-first"),
                  Book(Languages::English, 1, 2, 10, "d", "en-1-2-second"),
                  Book(Languages::English, 1, 1, 10, "e", "en-1-1")};
  books->Sort();
  std::vector<std::string> names;
  for (const BookItem& b : books->books) names.push_back(b.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"en-1-1", "en-1-2-first", "en-1-2-second", "en-2-1", "ar-1-1"}));
  engine::Engine::Shutdown();
}

}  // namespace
}  // namespace hikaya
