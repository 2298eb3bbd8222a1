// The catalogue as a data asset, and page images found by the path scheme.
#include "src/books/books_collection.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/reflect/resources.h"
#include "engine/render/texture.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

// Each test gets its own scratch resources folder and a freshly started engine. A test writes
// Books.json or page images with Write() and then asks the catalogue for them, so what is on disk
// at the lookup decides the result.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::SetResourcesOverride(resources.str());
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
  }
  // The cache is dropped while the engine is still up, so that a catalogue read from this folder
  // is not carried into the next test; the redirect goes last.
  void TearDown() override {
    engine::Resources::ClearCache();
    engine::Engine::Shutdown();
    engine::Paths::SetResourcesOverride("");
  }
  // Replaces what was at the path, which lets one test go through several versions of Books.json.
  // The stream is a temporary, so the file is flushed and closed when the statement ends. Binary
  // mode keeps the bytes as given, which the PNG data needs.
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((resources.path() / relative).parent_path());
    std::ofstream(resources.path() / relative, std::ios::binary) << text;
  }

  testing_support::ScratchDir resources{"catalogue"};
};

TEST_F(Catalogue, LoadsTheBooksAssetOnceAndKeepsIt) {
  Write("Books.json", R"({ "kind": "BooksCollection",
    // shelf order
    "fields": { "books": [
      { "Name": "The Park", "pagesCount": 24, "seriesIndex": 2, "bookIndex": 1, "ResourceName": "Park",
        "Language": "English" },
      { "Name": "\u0628\u064A\u062A", "pagesCount": 120, "seriesIndex": 1, "bookIndex": 3, "ResourceName": "Home",
        "Language": "Arabic" } ] } })");
  BooksCollection* books = BooksCollection::Instance();
  ASSERT_NE(books, nullptr);
  EXPECT_EQ(BooksCollection::DATA_NAME(), "Books");
  ASSERT_EQ(books->books.size(), 2u);
  const BookItem& park = books->books[0];
  EXPECT_EQ(park.Name, "The Park");
  EXPECT_EQ(park.pagesCount, 24);
  EXPECT_EQ(park.seriesIndex, 2);
  EXPECT_EQ(park.bookIndex, 1);
  EXPECT_EQ(park.ResourceName, "Park");
  EXPECT_EQ(park.Language, Languages::English);
  // The escapes U+0628, U+064A and U+062A come out as UTF-8, two bytes each: D8 A8, D9 8A, D8 AA.
  EXPECT_EQ(books->books[1].Name, "\xD8\xA8\xD9\x8A\xD8\xAA");
  EXPECT_EQ(books->books[1].Language, Languages::Arabic);
  EXPECT_EQ(BooksCollection::Instance(), books);
  engine::Engine::Get().UnloadUnusedAssets();  // the catalogue is in use for good
  EXPECT_EQ(BooksCollection::Instance(), books);
}

TEST_F(Catalogue, AMissingOrMalformedAssetGivesNoneAndIsTriedAgain) {
  engine::LogCapture log;
  EXPECT_EQ(BooksCollection::Instance(), nullptr);
  // Two closing braces are missing, so this fails as JSON before the number given for Name can
  // matter.
  Write("Books.json", R"({ "kind": "BooksCollection", "fields": { "books": [ { "Name": 5 } ] )");
  engine::Resources::ClearCache();
  EXPECT_EQ(BooksCollection::Instance(), nullptr);
  EXPECT_TRUE(log.containsText("Books"));
  // Well-formed JSON of the wrong shape. Without a list there are no entries to judge one by one,
  // so the whole asset is refused.
  Write("Books.json", R"({ "kind": "BooksCollection", "fields": { "books": { "Name": "not a list" } } })");
  engine::Resources::ClearCache();
  EXPECT_EQ(BooksCollection::Instance(), nullptr);
  EXPECT_TRUE(log.contains(
      "Resources: Books.json: BooksCollection: field \"books\": expected a list of books, not an object"));
  // An empty list is a valid catalogue: the result is an object without books, which a caller can
  // tell from the null of a failed load.
  Write("Books.json", R"({ "kind": "BooksCollection", "fields": { "books": [] } })");
  engine::Resources::ClearCache();
  ASSERT_NE(BooksCollection::Instance(), nullptr);
  EXPECT_TRUE(BooksCollection::Instance()->books.empty());
}

// Each entry is judged on its own: a bad one is left out with an error naming it and its
// field, and the good ones around it still reach the shelf.
TEST_F(Catalogue, ABadEntryIsLeftOutWithItsFieldAndTheOthersLoad) {
  // The fields both neighbours share; braces and name are added where the file is put together.
  // First and Last thus have the same ResourceName and indices and still both load.
  const std::string good =
      R"("pagesCount": 16, "seriesIndex": 1, "bookIndex": 1, "ResourceName": "Kite", "Language": "English")";
  // One faulty entry as raw JSON, which need not even be an object, and the one error it must
  // cause. Entries are numbered from zero, so the one between First and Last is book 1. None of
  // them has a bookIndex and no error asks for it, so that field may be missing. The pagesCount
  // cases separate two checks: 1e10 does not fit an int and fails as a type, while 2147483647 fits
  // and fails the range 1..999.
  struct Case {
    std::string entry;
    std::string error;  // after "Resources: " is not there: the catalogue logs it itself
  } cases[] = {
      {R"({"Name": "K", "pagesCount": 16, "seriesIndex": 1, "ResourceName": "Kite", "Language": "Klingon"})",
       "Books.json: book 1 \"K\": field \"Language\": \"Klingon\" is not a value of Languages"},
      {R"({"Name": "K", "pagesCount": "16", "seriesIndex": 1, "ResourceName": "Kite", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"pagesCount\": expected int, not a string"},
      {R"({"Name": "K", "pagesCount": 16.5, "seriesIndex": 1, "ResourceName": "Kite", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"pagesCount\": expected a whole int, not 16.5"},
      {R"({"Name": "K", "pagesCount": 1e10, "seriesIndex": 1, "ResourceName": "Kite", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"pagesCount\": expected a whole int, not 10000000000.0"},
      {R"({"pagesCount": 16, "seriesIndex": 1, "ResourceName": "Kite", "Language": "English"})",
       "Books.json: book 1: field \"Name\" is missing"},
      {R"({"Name": "K", "seriesIndex": 1, "ResourceName": "Kite", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"pagesCount\" is missing"},
      {R"({"Name": "K", "pagesCount": 16, "seriesIndex": 1, "Language": "English"})",
       "Books.json: book 1 \"K\": field \"ResourceName\" is missing"},
      {R"({"Name": "", "pagesCount": 16, "seriesIndex": 1, "ResourceName": "Kite", "Language": "English"})",
       "Books.json: book 1 \"\": field \"Name\": a book needs a name"},
      {R"({"Name": "K", "pagesCount": 0, "seriesIndex": 1, "ResourceName": "Kite", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"pagesCount\": 0 is outside 1..999"},
      {R"({"Name": "K", "pagesCount": -5, "seriesIndex": 1, "ResourceName": "Kite", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"pagesCount\": -5 is outside 1..999"},
      {R"({"Name": "K", "pagesCount": 2147483647, "seriesIndex": 1, "ResourceName": "Kite", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"pagesCount\": 2147483647 is outside 1..999"},
      {R"({"Name": "K", "pagesCount": 16, "seriesIndex": -1, "ResourceName": "Kite", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"seriesIndex\": -1 is below 0"},
      {R"({"Name": "First", "pagesCount": 8, "seriesIndex": 2, "ResourceName": "Other", "Language": "Arabic"})",
       "Books.json: book 1 \"First\": field \"Name\": another book is already called \"First\" (names key "
       "the "
       "reading progress)"},
      {R"({"Name": "K", "pagesCount": 16, "seriesIndex": 1, "ResourceName": "../../etc", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"ResourceName\": \"../../etc\" is not one folder name (no \"/\", "
       "\"\\\", \".\" or \"..\")"},
      {R"({"Name": "K", "pagesCount": 16, "seriesIndex": 1, "ResourceName": "/etc", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"ResourceName\": \"/etc\" is not one folder name (no \"/\", "
       "\"\\\", \".\" or \"..\")"},
      {R"({"Name": "K", "pagesCount": 16, "seriesIndex": 1, "ResourceName": "..", "Language": "English"})",
       "Books.json: book 1 \"K\": field \"ResourceName\": \"..\" is not one folder name (no \"/\", "
       "\"\\\", \".\" or \"..\")"},
      {R"({"Name": "K", "pagesCount": 16, "seriesIndex": 1, "ResourceName": "Kite", "Language": "English", "Colour": 1})",
       "Books.json: book 1 \"K\": BookItem has no field \"Colour\""},
      {R"("just a title")", "Books.json: book 1: expected a book (an object), not a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Write("Books.json", R"({ "kind": "BooksCollection", "fields": { "books": [
        {"Name": "First", )" +
                            good + R"(}, )" + c.entry + R"(, {"Name": "Last", )" + good + R"(} ] } })");
    engine::Resources::ClearCache();
    engine::LogCapture log;
    BooksCollection* books = BooksCollection::Instance();
    ASSERT_NE(books, nullptr);
    ASSERT_EQ(books->books.size(), 2u);
    EXPECT_EQ(books->books[0].Name, "First");
    EXPECT_EQ(books->books[1].Name, "Last");
    // The full list is compared, so an entry that logs a second error fails too. The ending common
    // to all cases is added here and kept out of the table.
    EXPECT_EQ(log.messages(engine::LogLevel::Error),
              std::vector<std::string>{c.error + "; the book is left out"});
    // A loaded catalogue is kept, as the first test shows, so it is destroyed here to make the
    // next round read its own file.
    engine::Object::DestroyImmediate(books);
  }
}

TEST_F(Catalogue, PagesLoadByThePathSchemeAndMissingOnesQuietlyGiveNone) {
  auto* picture = engine::Object::Create<engine::Texture>(3, 2);
  const std::vector<uint8_t> png = picture->EncodeToPNG();
  ASSERT_FALSE(png.empty());
  // The path follows from the entry below: series2 from seriesIndex, Park from ResourceName, 07
  // from page 7 padded to two digits; Language and bookIndex stay at their defaults. The string is
  // built from iterators because PNG data contains zero bytes, at which a C string would end.
  Write("english/series2/Park/1_Page_07.png", std::string(png.begin(), png.end()));

  BookItem park;
  park.pagesCount = 24;
  park.seriesIndex = 2;
  park.ResourceName = "Park";
  engine::Texture* page = park.getPage(7);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->width(), 3);
  EXPECT_EQ(page->height(), 2);

  engine::LogCapture log;
  EXPECT_EQ(park.getPage(8), nullptr);
  park.ResourceName = "../Park";  // a catalogue entry must not reach outside the resources
  EXPECT_EQ(park.getPage(7), nullptr);
  EXPECT_TRUE(log.entries().empty());
}

}  // namespace
}  // namespace hikaya

namespace hikaya {
namespace {

// The bundled catalogue and page images, as the content generator writes them into the
// build tree: every listed page must be where the path scheme looks.
TEST(BundledCatalogue, EveryListedPageExistsUnderThePathScheme) {
  const std::string resources = std::string(HIKAYA_BINARY_DIR) + "/resources";
  // The skip comes before the engine starts, so nothing has to be taken down on this way out.
  if (!std::filesystem::exists(resources + "/Books.json"))
    GTEST_SKIP() << "the sample content is not generated";
  engine::Paths::SetResourcesOverride(resources);
  engine::Engine::Init();
  BooksCollection* books = BooksCollection::Instance();
  ASSERT_NE(books, nullptr);
  EXPECT_FALSE(books->books.empty());
  // Pages count from 0, so a book with pagesCount 24 needs 0 to 23. Only the presence of the files
  // is checked, not that they decode, and EXPECT carries on after a miss, so one run lists them
  // all.
  for (const BookItem& book : books->books)
    for (int page = 0; page < book.pagesCount; ++page)
      EXPECT_TRUE(std::filesystem::exists(engine::Resources::FilePath(book.PagePath(page), ".png")))
          << book.Name << " page " << page;
  engine::Resources::ClearCache();
  engine::Engine::Shutdown();
  engine::Paths::SetResourcesOverride("");
}

}  // namespace
}  // namespace hikaya
