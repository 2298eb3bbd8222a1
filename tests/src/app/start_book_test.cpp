/*
 * Looks books up by folder, title or path in a shared constant catalogue, and checks the message
 * given for a name that matches none. Here a miss is an empty result with no fallback book, and an
 * empty name is a miss too. The check reports acceptance as an empty string and a refusal as text
 * naming the wish.
 */
#include "src/app/start_book.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hikaya::BookItem;
using hikaya::Languages;
using hikaya::StartBook;

BookItem Book(const std::string& name, const std::string& folder, Languages language, int series) {
  BookItem book;
  book.Name = name;
  book.ResourceName = folder;
  book.Language = language;
  book.seriesIndex = series;
  book.pagesCount = 12;
  return book;
}

const std::vector<BookItem> kBooks = {Book("The Little Red Kite", "RedKite", Languages::English, 1),
                                      Book("القطة الصغيرة", "LittleCat", Languages::Arabic, 1),
                                      Book("Garden", "Garden", Languages::Arabic, 2)};

TEST(StartBook, FindsTheBookByFolderTitleOrPathAndNothingElse) {
  struct Case {
    std::string wanted;
    std::string found;  // empty: no book
  };
  const std::vector<Case> cases = {
      {"LittleCat", "LittleCat"},
      {"القطة الصغيرة", "LittleCat"},
      {"arabic/series2/Garden", "Garden"},
      {"english/series2/Garden", ""},  // the right folder name in the wrong place
      {"littlecat", ""},
      {"Nothing", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto found = StartBook::FindBook(kBooks, c.wanted);
    // A miss has no book to read a folder from, so it is turned into the empty string that the
    // table uses.
    EXPECT_EQ(found ? found->ResourceName : std::string(), c.found) << c.wanted;
  }
}

TEST(StartBook, ANameOfNoBookIsRefusedWithTheNamesOfTheBooks) {
  EXPECT_EQ(StartBook::Check(kBooks, "RedKite"), "");
  std::string why = StartBook::Check(kBooks, "../../etc/passwd");
  EXPECT_NE(why.find("no book \"../../etc/passwd\" in the catalogue"), std::string::npos) << why;
  // The message lists books in the forms a lookup takes: folder, title and path.
  for (const char* listed : {"RedKite", "The Little Red Kite", "arabic/series1/LittleCat", "Garden"})
    EXPECT_NE(why.find(listed), std::string::npos) << listed;
  EXPECT_EQ(StartBook::Check({}, "RedKite"), "no book \"RedKite\": the catalogue has no books");
}

}  // namespace
