// The bundled library's catalogue rules, the catalogue text and the caption line breaking.

#include <cairo.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "png_file.h"
#include "text.h"

namespace content {
namespace {

// Builds a book that passes the library check as long as its arguments do. The last argument is
// the counted number of pages, which is one more than the pages put in the list.
Book SmallBook(const std::string& name, const std::string& folder, bool arabic, int series, int index, int pages) {
  Book b;
  b.name = name;
  b.resourceName = folder;
  b.arabic = arabic;
  b.seriesIndex = series;
  b.bookIndex = index;
  // Starting at 1 leaves out the one page that is counted but not listed: for 12 pages the loop
  // adds 11, and pagesCount() gives 12.
  for (int i = 1; i < pages; ++i) {
    // The Arabic is fully vowelled because the check refuses bare words, in captions and in
    // translations alike. The two strings swap roles with the book's language.
    const std::string english = "Page " + std::to_string(i) + ".", arabicText = "صَفْحَةٌ.";
    b.pages.push_back(P(arabic ? arabicText : english, arabic ? english : arabicText, Sky::Day, H(390)));
  }
  return b;
}

// The starting point for the cases below, which must itself be free of errors. Its page counts of
// 10 and 30 sit on the two limits, and the Arabic book shows that numbering starts again at 1 in
// another language.
std::vector<Book> SmallLibrary() {
  return {SmallBook("One", "One", false, 1, 1, 12), SmallBook("Two", "Two", false, 1, 2, 10),
          SmallBook("واحد", "Wahid", true, 1, 1, 30)};
}

// Spoils one thing at a time in a good library and expects exactly one complaint about it, so a
// check that reports the same mistake twice fails here as well.
TEST(CheckLibrary, FindsWhatWouldBreakTheShelfOrTheProgress) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Book>&)> spoil;
    const char* error;  // part of the expected message; nullptr when none is expected
  };
  // Listed pages are named from 1 in the messages, so pages[4] is reported as page 5. Counts
  // include the unlisted page: cutting the list to 8 gives "has 9 pages", and adding one to the
  // 30-page book gives 31.
  const Case cases[] = {
      {"a sound library", [](std::vector<Book>&) {}, nullptr},
      {"a title used twice, across languages", [](std::vector<Book>& l) { l[2].name = "One"; },
       "two books are called \"One\""},
      {"one folder for two books", [](std::vector<Book>& l) { l[1].resourceName = "One"; },
       "share the folder english/series1/One"},
      {"the same folder name in another language is fine", [](std::vector<Book>& l) { l[2].resourceName = "One"; },
       nullptr},
      {"a folder name that climbs out", [](std::vector<Book>& l) { l[1].resourceName = "../Two"; },
       "letters and digits only"},
      {"a gap in the numbers", [](std::vector<Book>& l) { l[1].bookIndex = 3; }, "do not run 1, 2, 3"},
      {"numbers starting at 2", [](std::vector<Book>& l) { l[2].bookIndex = 2; }, "Arabic series 1"},
      {"a number used twice", [](std::vector<Book>& l) { l[1].bookIndex = 1; }, "repeats book number 1"},
      {"series 0", [](std::vector<Book>& l) { l[2].seriesIndex = 0; }, "numbered from 1"},
      {"nine pages", [](std::vector<Book>& l) { l[0].pages.resize(8); }, "has 9 pages"},
      {"thirty-one pages", [](std::vector<Book>& l) { l[2].pages.push_back(l[2].pages.back()); }, "has 31 pages"},
      {"a page without words", [](std::vector<Book>& l) { l[0].pages[4].text.clear(); }, "\"One\" page 5 has no text"},
      {"a page without its translation", [](std::vector<Book>& l) { l[1].pages[2].translation.clear(); },
       "\"Two\" page 3 has no translation"},
      {"an Arabic caption left bare", [](std::vector<Book>& l) { l[2].pages[0].text = "صَفْحَةٌ جديدة."; },
       "\"جديدة.\" is not vowelled"},
      {"an Arabic translation of an English page left half bare",
       [](std::vector<Book>& l) { l[0].pages[0].translation = "الْمُسْتَشفيات"; }, "is not vowelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh library for each case keeps one case's damage out of the next.
    std::vector<Book> library = SmallLibrary();
    c.spoil(library);
    const std::vector<std::string> errors = CheckLibrary(library);
    if (!c.error) {
      // The message is evaluated on failure alone, so front() is not called on an empty list.
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    // Stops the whole test on a wrong count, since the next line reads errors[0]. When the list is
    // not empty here it has at least two entries, so errors[1] exists.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error" : errors[1]);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
}

// Tests, benchmarks and `--reader` name these two books, and the first English book is the
// one the reader opens when it is given none.
TEST(BundledLibrary, PassesTheChecksAndKeepsTheBooksOthersName) {
  const std::vector<Book> library = Library();
  const std::vector<std::string> errors = CheckLibrary(library);
  EXPECT_TRUE(errors.empty()) << errors.front();
  ASSERT_FALSE(library.empty());
  EXPECT_EQ(library.front().name, "The Little Red Kite");
  EXPECT_EQ(BookFolder(library.front()), "english/series1/RedKite");
  EXPECT_EQ(library.front().pagesCount(), 16);
  // Points into library, which outlives it. Titles are unique, so at most one book can match.
  const Book* cat = nullptr;
  for (const Book& b : library)
    if (b.name == "القطة الصغيرة") cat = &b;
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(BookFolder(*cat), "arabic/series1/LittleCat");
  EXPECT_EQ(cat->bookIndex, 1);
  EXPECT_EQ(cat->pagesCount(), 14);
}

// The width depends on how many pages the book has, not on the page's own number: page 5 is 05 in
// a book of 99 pages and 005 in one of 100. That keeps the names of one book equally long, so they
// sort in page order.
TEST(PageName, PadsToTwoDigitsUnderAHundredPagesAndThreeFromThere) {
  const struct {
    int pages, page;
    const char* name;
  } cases[] = {{12, 0, "1_Page_00"}, {12, 7, "1_Page_07"}, {99, 5, "1_Page_05"}, {100, 5, "1_Page_005"},
               {120, 100, "1_Page_100"}};
  for (const auto& c : cases) EXPECT_EQ(PageName(SmallBook("B", "B", false, 1, 1, c.pages), c.page), c.name) << c.pages;
}

TEST(CatalogueJson, ListsTheBooksInOrderAsValidJsonWhateverTheirTitles) {
  std::vector<Book> books = SmallLibrary();
  // Quotes and a backslash would break the JSON if they were written unescaped; parsing the text
  // and comparing the title shows that they survive.
  books[0].name = "Say \"hi\" \\ wave";
  rapidjson::Document doc;
  doc.Parse(CatalogueJson(books).c_str());
  // Has to stop the test, because looking up members in a document that failed to parse is an
  // error in rapidjson.
  ASSERT_FALSE(doc.HasParseError());
  EXPECT_STREQ(doc["kind"].GetString(), "BooksCollection");
  const auto& list = doc["fields"]["books"];
  ASSERT_EQ(list.Size(), 3u);
  EXPECT_STREQ(list[0]["Name"].GetString(), "Say \"hi\" \\ wave");
  EXPECT_EQ(list[0]["pagesCount"].GetInt(), 12);
  EXPECT_STREQ(list[1]["Name"].GetString(), "Two");
  EXPECT_EQ(list[1]["bookIndex"].GetInt(), 2);
  EXPECT_STREQ(list[2]["Name"].GetString(), "واحد");
  EXPECT_STREQ(list[2]["ResourceName"].GetString(), "Wahid");
  EXPECT_STREQ(list[2]["Language"].GetString(), "Arabic");
  EXPECT_EQ(list[2]["seriesIndex"].GetInt(), 1);
}

// Opens the fonts anew for each test. If that fails, the fatal assertion in SetUp keeps the test
// body from running with a typesetter that has no fonts.
class Captions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(type_.Open(CONTENT_FONT_DIR, error)) << error;
  }
  Typesetter type_;
};

// Puts single spaces between the lines, so the result equals the original text only if that text
// had single spaces and no word was lost, split or moved.
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += (s.empty() ? "" : " ") + line;
  return s;
}

// Arabic lines are broken in reading order: the first words of the sentence open the first
// line (drawn at the right), and no word is lost or split.
TEST_F(Captions, BreakLinesInReadingOrderInBothScripts) {
  const struct {
    bool arabic;
    const char* text;
    const char* firstWord;
  } cases[] = {{false, "Up on the windy hill, Mia let go of her little red kite.", "Up"},
               {true, "في بيت صغير عاشت قطة صغيرة اسمها مشمش.", "في"}};
  for (const auto& c : cases) {
    const std::vector<std::string> lines = type_.Wrap(c.text, c.arabic, false, 40, 300);
    ASSERT_GE(lines.size(), 2u) << c.text;
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // test for how the line begins.
    EXPECT_EQ(lines[0].rfind(c.firstWord, 0), 0u) << lines[0];
    EXPECT_EQ(Join(lines), c.text);
  }
}

// Arabic-Indic digits read left to right: the thin one (١) is the leftmost glyph of 12 as it
// is of 11, and the wider two (٢) the leftmost of 21.
TEST_F(Captions, SetArabicPageNumbersLeftToRight) {
  // Draws a number in black on white and returns the width in pixels of its leftmost glyph, taken
  // as the first unbroken run of columns with ink. This relies on a blank column between the
  // digits; touching digits would be measured as one.
  auto leftGlyphWidth = [&](int number) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 160, 80);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this lambda
    // returns an int.
    EXPECT_TRUE(type_.DrawNumber(cr, number, true, {0, 0, 160, 80}, 48, 0, 0, 0));
    cairo_destroy(cr);
    // cairo requires a flush before the pixels are read directly, so that pending drawing has
    // reached them.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // One channel is enough to find ink, since the drawing is black on white; below 128 counts as
    // ink, which ignores the faint edges of glyphs.
    auto inked = [&](int x) {
      for (int y = 0; y < 80; ++y)
        if ((reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFF) < 128) return true;
      return false;
    };
    int x = 0;
    while (x < 160 && !inked(x)) ++x;
    const int start = x;
    while (x < 160 && inked(x)) ++x;
    cairo_surface_destroy(surface);
    return x - start;
  };
  const int one = leftGlyphWidth(11);
  // A width of 0 means that nothing was drawn, and two empty pictures would pass the equality
  // below.
  ASSERT_GT(one, 0);
  EXPECT_EQ(leftGlyphWidth(12), one);
  EXPECT_GT(leftGlyphWidth(21), one);
}

// Text that does not fit is reported, not cut: Wrap returns no lines and Draw returns false. The
// short line drawn into the same box shows that the box itself is usable.
TEST_F(Captions, RefuseTextThatCannotFit) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 100);
  cairo_t* cr = cairo_create(surface);
  EXPECT_TRUE(type_.Wrap("Extraordinarily", false, false, 40, 80).empty()) << "a word wider than the line";
  EXPECT_TRUE(type_.Draw(cr, "A short line.", false, false, {0, 0, 200, 100}, 30, 20, 2, 0, 0, 0));
  EXPECT_FALSE(type_.Draw(cr, "Far too many words to sit on two short lines of this little box, even small.", false,
                          false, {0, 0, 200, 100}, 30, 20, 2, 0, 0, 0));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// cairo keeps pixels as native-endian words; the file must hold them as red, green, blue.
TEST(WritePng, KeepsEveryChannelInItsPlace) {
  // The pure colours show where each channel ends up, and 0x123456 has three different values, so
  // swapping two of them or losing precision would show.
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 2);
  cairo_t* cr = cairo_create(image);
  for (int x = 0; x < 4; ++x) {
    const uint32_t c = colours[x];
    cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
    // The rectangles lie exactly on pixel edges, so no smoothing mixes neighbouring colours.
    cairo_rectangle(cr, x, 0, 1, 2);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "content_books_write_png_test.png";
  std::string error;
  ASSERT_TRUE(WritePng(image, file, error)) << error;
  cairo_surface_destroy(image);
  // Read back with cairo's own PNG reader, so a mistake in WritePng cannot be cancelled out by a
  // matching one in the reading.
  cairo_surface_t* back = cairo_image_surface_create_from_png(file.string().c_str());
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(back), 4);
  ASSERT_EQ(cairo_image_surface_get_height(back), 2);
  const unsigned char* data = cairo_image_surface_get_data(back);
  const int stride = cairo_image_surface_get_stride(back);
  // Both rows are compared, which also covers the step from one row to the next. The mask drops
  // the top byte, which RGB24 leaves unused.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF, colours[x]) << x << "," << y;
  cairo_surface_destroy(back);
  std::filesystem::remove(file);

}

// The error text has to contain the full path, so that a failed run tells which picture could not
// be written.
TEST(WritePng, NamesTheFileItCannotWrite) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2);
  std::string error;
  EXPECT_FALSE(WritePng(image, "/nonexistent/folder/x.png", error));
  EXPECT_NE(error.find("/nonexistent/folder/x.png"), std::string::npos) << error;
  cairo_surface_destroy(image);
}

}  // namespace
}  // namespace content
