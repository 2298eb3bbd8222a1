// The caption band of a page: text over the page, the translation under it, and the word
// Read to me lights, which must sit exactly on the word's glyphs without moving them.
#include "src/reader/page_caption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/settings_store.h"
#include "src/books/book_text.h"
#include "src/localization/arabic_utiles.h"
#include "src/reader/caption_settings.h"
#include "tests/src/reader/caption_scene.h"
#include "tests/src/reader/reader_test.h"

namespace {

using hikaya::CaptionSettings;
using hikaya::Languages;
using hikaya::PageText;

// Drives a single caption band on a bare page, without a book, and checks its size, its fonts and
// sides, its response to the settings and the box behind the lit word. The fixture's Show hands
// the band a page's text and steps a frame, after which the tests read the laid-out lines,
// vertices and quads. Changes made through CaptionSettings are expected to reach the band on
// screen at once, with no further step. Those settings outlive a test in the settings store, so
// the function below clears them before and after each one.
void ResetCaptionSettings() {
  for (const char* key : {CaptionSettings::kLargeTypeKey, CaptionSettings::kBothLanguagesKey,
                          CaptionSettings::kVowelMarksKey})
    engine::SettingsStore::Get().DeleteKey(key);
}

// Compares in order and without tolerance, so the smallest shift of a glyph counts as a
// difference. Colours are not compared.
bool SameQuads(const std::vector<engine::UIQuad>& a, const std::vector<engine::UIQuad>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 4; ++k)
      if (a[i].v[k].position != b[i].v[k].position || a[i].v[k].uv != b[i].v[k].uv) return false;
  return true;
}

class PageCaptionTest : public reader_test::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    ResetCaptionSettings();
    if (!fonts.Find()) GTEST_SKIP() << "the fonts are not installed";
    auto* canvasObject = engine::SceneObject::CreateUI("Canvas");
    canvasObject->AddComponent<engine::Canvas>()->UpdateRect();
    // With the anchors together at the centre, the size given is the page's real size; the width
    // of 420 makes the longer captions wrap and is the limit the band is checked against.
    page = reader_test::MakeUI("Page", canvasObject->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                               {420, 600});
    caption = reader_test::MakeCaption(page->transform(), fonts);
  }
  void TearDown() override {
    ResetCaptionSettings();
    ReaderTest::TearDown();
  }
  // The PageText is gone when this returns, yet the tests change settings afterwards, so the band
  // must be able to lay itself out again without that pointer.
  void Show(const std::string& text, Languages language, const std::string& translation = "") {
    PageText t;
    t.page = 1;
    t.caption = text;
    t.translation = translation;
    caption->Show(&t, language);
    Step();  // placed and laid out as a frame would
  }
  static engine::RectTransform* Rect(engine::Component* c) { return reader_test::Rt(c->gameObject()); }

  reader_test::CaptionFonts fonts;
  engine::SceneObject* page = nullptr;
  hikaya::PageCaption* caption = nullptr;
};

TEST_F(PageCaptionTest, APageWithoutTextShowsNoBandAndAPageWithTextGrowsOneToItsLines) {
  caption->Show(nullptr, Languages::English);
  EXPECT_FALSE(caption->gameObject()->activeSelf());

  Show("Pip", Languages::English);
  ASSERT_TRUE(caption->gameObject()->activeSelf());
  EXPECT_EQ(caption->caption->text(), "Pip");
  EXPECT_EQ(caption->caption->alignment(), engine::TextAnchor::UpperLeft);
  const float oneLine = Rect(caption)->rect().height;
  EXPECT_GT(oneLine, float(caption->fontSize));

  Show("Pip the turtle woke up early and walked all the way down to the pond to see his friends.",
       Languages::English);
  const float lines = float(caption->caption->cachedTextGenerator().lineCount());
  EXPECT_GE(lines, 2);
  // Each further line must add more than the font size: with three lines the band has to be taller
  // than the single-line one by over two font sizes.
  EXPECT_GT(Rect(caption)->rect().height, oneLine + float(caption->fontSize) * (lines - 1));
  // The band stays on the page.
  EXPECT_LE(Rect(caption)->rect().width, 420.0f);

  caption->Show(nullptr, Languages::English);
  EXPECT_FALSE(caption->gameObject()->activeSelf());
}

TEST_F(PageCaptionTest, SettingsChangeTheCaptionsOnScreen) {
  const std::string arabic = "جَمَلٌ صَغِيرٌ";
  Show(arabic, Languages::Arabic, "A little camel");
  EXPECT_EQ(caption->caption->text(), arabic);
  EXPECT_EQ(caption->caption->alignment(), engine::TextAnchor::UpperRight);
  EXPECT_EQ(caption->caption->font(), fonts.arabic);
  EXPECT_EQ(caption->caption->fontSize(), caption->fontSize);
  // The translation was handed over but stays hidden, because showing both languages is off by
  // default.
  EXPECT_FALSE(caption->translation->gameObject()->activeSelf());
  // Measured with small type and no translation; the later comparison therefore covers the growth
  // from both changes together.
  const float alone = Rect(caption)->rect().height;

  CaptionSettings::setVowelMarks(false);
  EXPECT_EQ(caption->caption->text(), "جمل صغير");
  CaptionSettings::setLargeType(true);
  EXPECT_EQ(caption->caption->fontSize(), caption->largeFontSize);

  CaptionSettings::setBothLanguages(true);
  ASSERT_TRUE(caption->translation->gameObject()->activeSelf());
  EXPECT_EQ(caption->translation->text(), "A little camel");
  EXPECT_EQ(caption->translation->font(), fonts.latin);
  EXPECT_EQ(caption->translation->alignment(), engine::TextAnchor::UpperLeft);
  EXPECT_GT(Rect(caption)->rect().height, alone);
  // Under the caption, inside the band.
  auto bottomOfLines = [](hikaya::ArabicText* text) {
    const auto& lines = text->cachedTextGenerator().lines();
    // Heights count upward from the band's top edge, so places inside it are negative. A text at
    // -10 whose last line has its top at -20 and is 24 high ends at -54. The text must have at
    // least one line.
    return Rect(text)->anchoredPosition().y + lines.back().topY - lines.back().height;
  };
  engine::RectTransform* second = Rect(caption->translation.get());
  EXPECT_LE(second->anchoredPosition().y, bottomOfLines(caption->caption.get()));
  EXPECT_GT(bottomOfLines(caption->translation.get()), -Rect(caption)->rect().height);

  // A page without a translation shows none, whatever the setting.
  Show(arabic, Languages::Arabic);
  EXPECT_FALSE(caption->translation->gameObject()->activeSelf());

  // The settings are the device's and survive the program.
  EXPECT_EQ(engine::SettingsStore::Get().GetInt(CaptionSettings::kVowelMarksKey, 1), 0);
  EXPECT_EQ(engine::SettingsStore::Get().GetInt(CaptionSettings::kLargeTypeKey, 0), 1);
}

// The lit box of every word, in both languages, against the glyphs of that word found on
// their own: an English word at its place in the text, an Arabic word by its shaped form in
// the drawn (right-to-left, line-reversed) text.
TEST_F(PageCaptionTest, TheLitBoxCoversExactlyTheWordsGlyphsAndLeavesTheLineAsItWas) {
  struct Case {
    const char* name;
    const char* text;
    Languages language;
    bool marks;
  } cases[] = {
      {"English over two lines", "Pip the turtle woke up early to swim in the quiet pond.", Languages::English, true},
      {"Arabic with its marks", "فِي الصَّحْرَاءِ الْوَاسِعَةِ عَاشَ جَمَلٌ صَغِيرٌ مَعَ أُمِّهِ.", Languages::Arabic, true},
      {"Arabic without marks", "فِي الصَّحْرَاءِ الْوَاسِعَةِ عَاشَ جَمَلٌ صَغِيرٌ مَعَ أُمِّهِ.", Languages::Arabic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptionSettings::setVowelMarks(c.marks);
    Show(c.text, c.language);
    hikaya::ArabicText* text = caption->caption.get();
    // A copy taken before a word is lit, so that each later state is compared with the unlit one.
    const std::vector<engine::UIQuad> before = text->quads();
    ASSERT_GE(text->cachedTextGenerator().lineCount(), 2) << "the case must wrap";
    // Decoded to code points because the vertices come four to a character: the character at index
    // i owns vertices 4i to 4i + 3.
    const std::u32string shown = engine::TextGenerator::DecodeUtf8(text->shownText());
    // The words come from the caption as shown, so they have lost their vowel marks when the
    // setting is off and can still be found in the drawn text.
    const std::vector<std::string> words = hikaya::BookText::Words(caption->ShownCaption());

    size_t englishAt = 0;
    for (int k = 0; k < int(words.size()); ++k) {
      SCOPED_TRACE("word " + std::to_string(k + 1) + " " + words[size_t(k)]);
      // Where the word's glyphs are drawn, found without the caption's own mapping.
      std::u32string drawn = engine::TextGenerator::DecodeUtf8(
          c.language == Languages::Arabic ? hikaya::ArabicUtiles::ToArabic(words[size_t(k)]) : words[size_t(k)]);
      // English words are searched for from the end of the previous one, so the second "the" is
      // not mistaken for the first. Arabic words start from 0, since in the drawn order a later
      // word can stand before an earlier one.
      const size_t at = shown.find(drawn, c.language == Languages::Arabic ? 0 : englishAt);
      ASSERT_NE(at, std::u32string::npos);
      englishAt = at + drawn.size();
      const auto& verts = text->cachedTextGenerator().verts();
      // The limits start inside out, so the first vertex sets both of them.
      glm::vec2 lo(1e9f), hi(-1e9f);
      for (size_t i = at; i < at + drawn.size(); ++i)
        for (size_t v = 0; v < 4; ++v) {
          lo = glm::min(lo, verts[i * 4 + v].position);
          hi = glm::max(hi, verts[i * 4 + v].position);
        }

      // Words count from 0 here, while the trace above names them from 1.
      caption->LightWord(k);
      EXPECT_EQ(caption->litWord(), k);
      const std::vector<engine::Rect>& boxes = caption->highlight->boxes();
      ASSERT_EQ(boxes.size(), 1u);
      // The sides must meet the glyphs exactly, whereas the top and bottom may reach beyond them.
      EXPECT_FLOAT_EQ(boxes[0].xMin(), lo.x);
      EXPECT_FLOAT_EQ(boxes[0].xMax(), hi.x);
      EXPECT_LE(boxes[0].yMin(), lo.y);
      EXPECT_GE(boxes[0].yMax(), hi.y);
      // The highlight is drawn in the caption's own frame, under it.
      EXPECT_EQ(Rect(caption->highlight.get())->rect(), Rect(text)->rect());
      EXPECT_EQ(Rect(caption->highlight.get())->localPosition(), Rect(text)->localPosition());
      EXPECT_TRUE(SameQuads(text->quads(), before)) << "lighting moved the caption's glyphs";
    }
    // An index of -1 puts the light out and leaves no box behind.
    caption->LightWord(-1);
    EXPECT_TRUE(caption->highlight->boxes().empty());
  }
}

TEST_F(PageCaptionTest, TheLitWordFollowsTheLayoutWhenTheTypeGrows) {
  Show("Pip the turtle woke up early.", Languages::English);
  // Counting from 0, word 3 is "woke".
  caption->LightWord(3);
  // Taken by value, since the boxes are laid out afresh when the type grows.
  const engine::Rect small = caption->highlight->boxes().at(0);
  CaptionSettings::setLargeType(true);
  ASSERT_EQ(caption->highlight->boxes().size(), 1u);
  EXPECT_GT(caption->highlight->boxes()[0].width, small.width);
  // The setting moves the box but keeps the same word lit.
  EXPECT_EQ(caption->litWord(), 3);
}

}  // namespace
