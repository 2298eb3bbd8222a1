// The text layer in the open book: page views show their page's caption (or none), and the
// caption setting buttons show only where they change something for the book.
#include "src/reader/caption_toggles.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/settings_store.h"
#include "engine/ui/image.h"
#include "src/reader/caption_settings.h"
#include "src/reader/page_caption.h"
#include "tests/src/books/book_text_test_files.h"
#include "tests/src/reader/caption_scene.h"
#include "tests/src/reader/reader_test.h"

namespace {

using hikaya::CaptionSettings;
using hikaya::Languages;

// Opens real books from files written for the test and checks what their text layer puts on
// screen. Open writes the pages and the text layer, gives the page prefab and the preview a
// caption, wires the toggles to three buttons and then opens the book. The tests read the result
// through Shown, for the buttons, and RightCaption, for the page view. The caption settings are
// kept in the shared settings store rather than in the scene, so they are deleted before and after
// each test.
class CaptionTogglesTest : public reader_test::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    ResetSettings();
    // Skipping here ends SetUp and keeps the test body from running, but TearDown still runs.
    if (!fonts.Find()) GTEST_SKIP() << "the fonts are not installed";
  }
  void TearDown() override {
    ResetSettings();
    ReaderTest::TearDown();
  }
  static void ResetSettings() {
    // Deleting the keys, rather than writing values, puts the settings back to their defaults.
    for (const char* key : {CaptionSettings::kLargeTypeKey, CaptionSettings::kBothLanguagesKey,
                            CaptionSettings::kVowelMarksKey})
      engine::SettingsStore::Get().DeleteKey(key);
  }
  // Opens a book of `language` whose text layer is `layer` ("" for none) at page 1.
  void Open(Languages language, const std::string& layer) {
    EnterScene("MainScene-Landscape");
    // The counter gives each book a name of its own, Book0 and then Book1, so a book opened
    // without a text layer cannot pick up the one written for the book before it.
    const hikaya::BookItem item = reader_test::MakeBook(language, 6, "Book" + std::to_string(opened++));
    reader_test::WritePages(resources.str(), item, 4, 4);
    if (!layer.empty()) book_text_test::WriteTextLayer(resources.str(), item, layer);
    scene = reader_test::BuildBookScene();
    // The captions must be in place before scene.Open below, since the page views on screen are
    // made from this prefab.
    scene.pagePrefab->caption = reader_test::MakeCaption(scene.pagePrefab->img->transform()->parent(), fonts);
    scene.preview->caption = reader_test::MakeCaption(scene.preview->img->transform(), fonts);
    auto* chrome = reader_test::Fill("Chrome", scene.canvasObject->transform());
    // Inactive while being wired, so that the toggles first become active with their book, buttons
    // and faces all set.
    chrome->SetActive(false);
    toggles = chrome->AddComponent<hikaya::CaptionToggles>();
    toggles->book = scene.book;
    // The pairs hold the addresses of the fields, so the loop body fills in the toggles
    // themselves.
    for (auto [button, face] : {std::pair{&toggles->largeType, &toggles->largeTypeFace},
                                std::pair{&toggles->bothLanguages, &toggles->bothLanguagesFace},
                                std::pair{&toggles->vowelMarks, &toggles->vowelMarksFace}}) {
      engine::SceneObject* o = reader_test::Fill("Button", chrome->transform());
      *button = o;
      *face = o->AddComponent<engine::Image>();
    }
    chrome->SetActive(true);
    scene.Open(item, 1);
    Step();
    Step();
  }
  // Names the showing buttons in a fixed order; the first two names end in a space, so size alone
  // gives "size " and the cases must spell it that way.
  std::string Shown() const {
    return std::string(toggles->largeType->activeSelf() ? "size " : "") +
           (toggles->bothLanguages->activeSelf() ? "languages " : "") + (toggles->vowelMarks->activeSelf() ? "marks" : "");
  }
  // The caption band of the right-hand page view at rest (page 1 of the first spread).
  hikaya::PageCaption* RightCaption() const {
    auto* view = scene.right.nextRoot->GetChild(0)->gameObject()->GetComponent<hikaya::BookPage>();
    return view ? view->caption.get() : nullptr;
  }

  reader_test::CaptionFonts fonts;
  reader_test::BookScene scene;
  hikaya::CaptionToggles* toggles = nullptr;
  int opened = 0;
};

// The translated case has Arabic text but no marks button, because the captions themselves are
// English. The refused entry names page 9 of a book of 6 pages.
TEST_F(CaptionTogglesTest, TheButtonsThatShowAreThoseThatChangeSomethingForTheBook) {
  struct Case {
    const char* name;
    Languages language;
    const char* layer;
    const char* shown;
  } cases[] = {
      {"no text layer", Languages::English, "", ""},
      {"English captions", Languages::English, R"({"pages": [{"page": 1, "caption": "Pip."}]})", "size "},
      {"English with a translation", Languages::English,
       R"({"pages": [{"page": 1, "caption": "Pip."}, {"page": 2, "caption": "Up.", "translation": "بيب."}]})",
       "size languages "},
      {"Arabic captions", Languages::Arabic, R"({"pages": [{"page": 1, "caption": "بِيب."}]})", "size marks"},
      {"a layer whose entries were all refused", Languages::English, R"({"pages": [{"page": 9, "caption": "x"}]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.language, c.layer);
    EXPECT_EQ(Shown(), c.shown);
  }
}

TEST_F(CaptionTogglesTest, APageViewAndItsPreviewShowThePagesCaptionAndABookWithoutTextShowsNone) {
  Open(Languages::English, R"({"pages": [{"page": 1, "caption": "Pip woke up.", "translation": "اِسْتَيْقَظَ."}]})");
  hikaya::PageCaption* caption = RightCaption();
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->gameObject()->activeSelf());
  EXPECT_EQ(caption->caption->text(), "Pip woke up.");

  // The setting buttons act on the captions on screen and are tinted while on.
  toggles->ToggleBothLanguages();
  EXPECT_TRUE(CaptionSettings::BothLanguages());
  EXPECT_TRUE(caption->translation->gameObject()->activeSelf());
  EXPECT_EQ(toggles->bothLanguagesFace->color(), toggles->onColor);
  toggles->ToggleBothLanguages();
  EXPECT_FALSE(caption->translation->gameObject()->activeSelf());
  EXPECT_EQ(toggles->bothLanguagesFace->color(), engine::Color::white());

  // The page seen closely keeps its words.
  scene.right.nextRoot->GetChild(0)->gameObject()->GetComponent<hikaya::BookPage>()->OpenPreview();
  ASSERT_TRUE(scene.preview->caption->gameObject()->activeSelf());
  EXPECT_EQ(scene.preview->caption->caption->text(), "Pip woke up.");

  // Opening again replaces the scene and the toggles, so the caption pointer has to be fetched
  // anew.
  Open(Languages::English, "");
  caption = RightCaption();
  // A page without text still has its caption object; it is just inactive.
  ASSERT_NE(caption, nullptr);
  EXPECT_FALSE(caption->gameObject()->activeSelf());
  scene.right.nextRoot->GetChild(0)->gameObject()->GetComponent<hikaya::BookPage>()->OpenPreview();
  EXPECT_FALSE(scene.preview->caption->gameObject()->activeSelf());
}

}  // namespace
