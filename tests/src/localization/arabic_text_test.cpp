// ArabicText: Arabic drawn right to left over several lines, everything else as plain text.
#include "src/localization/arabic_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "src/localization/arabic_utiles.h"
#include "tests/src/localization/localization_fixture.h"

namespace hikaya::testing {
namespace {

// Expected words are shaped by a helper of the project itself, so these tests check the order of
// words and lines and not the letter forms.
std::string A(const std::string& word) { return ArabicUtiles::ToArabic(word); }

// Splits at each line break and keeps empty pieces, so a text ending in a break gives a last empty
// line and an empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  lines.push_back(text.substr(start));
  return lines;
}

TEST(ArabicTextLines, EachLineIsReversedWordByWordAndTheFirstLineStaysOnTop) {
  struct Case {
    const char* shaped;
    std::vector<int> starts;
    const char* shown;
  };
  // The starts count code points of the shaped text. In the first case line one is code points 0
  // to 3, "a b ", which loses its last space and turns into "b a"; line two starts at 4. In the
  // last case 9 is cut to the length 3, so the second line is empty and only the break before it
  // shows.
  const Case cases[] = {
      {"a b c d", {0, 4}, "b a\nd c"},   // the space ending a line goes with it
      {"a b c", {0}, "c b a"},           // one line
      {"a  b c", {0}, "c b  a"},         // two spaces stay two spaces
      {"a b\nc d", {0, 4}, "b a\nd c"},  // a written line break
      {"one two three", {0, 4, 8}, "one\ntwo\nthree"},
      {"", {0}, ""},
      {"a b", {0, 9}, "b a\n"},  // starts past the end are clamped
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArabicText::RebuildLines(engine::TextGenerator::DecodeUtf8(c.shaped), c.starts), c.shown)
        << c.shaped;
}

// Label makes both kinds of text component with the same font and size, so an ArabicText can be
// compared with a plain Text quad by quad.
class ArabicTextTest : public LocalizationTest {
 protected:
  void SetUp() override {
    LocalizationTest::SetUp();
    arabicFont = engine::Font::Find("NotoNaskhArabic-Regular");
    latinFont = engine::Font::Find("DejaVuSans");
    // A skip raised in SetUp also keeps the test body from running, so the bodies can use the
    // fonts and canvasObject without null checks.
    if (!arabicFont || !latinFont) GTEST_SKIP() << "the fonts are not installed";
    engine::Canvas::SetScreenSize({800, 600});
    canvasObject = engine::SceneObject::CreateUI("Canvas");
    canvasObject->AddComponent<engine::Canvas>()->UpdateRect();
  }
  template <class T>
  T* Label(const std::string& name, glm::vec2 size) {
    auto* o = engine::SceneObject::CreateUI(name, canvasObject->transform());
    auto* rt = dynamic_cast<engine::RectTransform*>(o->transform());
    rt->setSizeDelta(size);
    T* text = o->AddComponent<T>();
    text->setFont(arabicFont);
    text->setFontSize(24);
    return text;
  }
  static std::vector<float> TopsOfQuads(engine::Text* text) {
    std::vector<float> tops;
    for (const auto& q : text->quads()) tops.push_back(q.v[1].position.y);
    return tops;
  }

  engine::Font* arabicFont = nullptr;
  engine::Font* latinFont = nullptr;
  engine::SceneObject* canvasObject = nullptr;
};

TEST_F(ArabicTextTest, TextWithoutArabicLettersIsDrawnExactlyAsThePlainComponentDrawsIt) {
  // The second text does hold Arabic code points, yet these hamza forms alone do not make it
  // Arabic: it must be drawn in the order written.
  for (const char* written : {"Hello world, 12 (3)", "ءئ only hamza forms", ""}) {
    auto* arabic = Label<ArabicText>("Arabic", {300, 100});
    auto* plain = Label<engine::Text>("Plain", {300, 100});
    arabic->setText(written);
    plain->setText(written);
    const auto& a = arabic->quads();
    const auto& p = plain->quads();
    ASSERT_EQ(a.size(), p.size()) << written;
    for (size_t i = 0; i < a.size(); ++i)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(a[i].v[k].position, p[i].v[k].position) << written;
    EXPECT_EQ(arabic->shownText(), written);
    engine::Object::DestroyImmediate(arabic->gameObject());
    engine::Object::DestroyImmediate(plain->gameObject());
  }
}

TEST_F(ArabicTextTest, AWrappedArabicTextKeepsItsFirstWordsOnTheUpperLineReadingRightToLeft) {
  const std::string words[] = {"ذهب", "الولد", "إلى", "البحر"};
  auto* measure = Label<engine::Text>("Measure", {1000, 100});
  measure->setText(A(words[0]) + " " + A(words[1]) + " ");
  // The width of the first two shaped words with the space after them. With 4 units to spare the
  // third word has to go to the next line.
  const float twoWords = measure->preferredWidth();

  auto* text = Label<ArabicText>("Story", {twoWords + 4, 200});
  text->setText(words[0] + " " + words[1] + " " + words[2] + " " + words[3]);
  EXPECT_EQ(Lines(text->shownText()),
            (std::vector<std::string>{A(words[1]) + " " + A(words[0]), A(words[3]) + " " + A(words[2])}));
  // Drawn on two lines, the first one above the second.
  const std::vector<float> tops = TopsOfQuads(text);
  ASSERT_FALSE(tops.empty());
  EXPECT_GT(*std::max_element(tops.begin(), tops.end()) - *std::min_element(tops.begin(), tops.end()), 20.0f);

  // Too short for both lines: the second is dropped whole, the first keeps its words.
  auto* shortText = Label<ArabicText>("Short", {twoWords + 4, 40});
  shortText->setText(text->text());
  EXPECT_EQ(Lines(shortText->shownText())[0], A(words[1]) + " " + A(words[0]));
  // Spaces draw no quad, so the count is the code points of the two words alone; a larger one
  // would mean that glyphs of the second line were drawn.
  EXPECT_EQ(shortText->quads().size(), engine::TextGenerator::DecodeUtf8(A(words[1]) + A(words[0])).size());

  // A written line break is kept, each line reversed on its own.
  text->setText("سطر أول\nسطر ثان");
  EXPECT_EQ(Lines(text->shownText()),
            (std::vector<std::string>{A("أول") + " " + A("سطر"), A("ثان") + " " + A("سطر")}));
}

TEST_F(ArabicTextTest, LatinDigitsAndBracketsInsideArabicKeepTheirOwnOrder) {
  auto* text = Label<ArabicText>("Mixed", {780, 100});
  text->setFont(arabicFont);
  struct Case {
    std::string written;
    std::string shown;
  };
  // The word written first ends up last, at the right, while Hello and 12 must come through
  // character by character as typed.
  const Case cases[] = {
      {"كتاب Hello", "Hello " + A("كتاب")},
      {"صفحة 12", "12 " + A("صفحة")},
      {"القصة (3)", A("(3)") + " " + A("القصة")},
      {"القمر يضيء؟", A("يضيء؟") + " " + A("القمر")},
  };
  for (const Case& c : cases) {
    text->setText(c.written);
    EXPECT_EQ(text->shownText(), c.shown) << c.written;
  }
  // The digits and Latin letters inside keep their left-to-right order after shaping.
  EXPECT_NE(A("(3)").find('3'), std::string::npos);
  text->setText("صفحة 12");
  // A plain reversal of the characters would give 21 here.
  EXPECT_EQ(text->shownText().substr(0, 2), "12");
}

TEST_F(ArabicTextTest, MarkupIsLeftOutOfTheShapedWords) {
  auto* text = Label<ArabicText>("Styled", {780, 100});
  text->setText("<b>كتاب</b> جميل");
  EXPECT_EQ(text->shownText(), A("جميل") + " " + A("كتاب"));
}

TEST_F(ArabicTextTest, NoFontBuildsNothingAndANewFontRebuilds) {
  auto* text = Label<ArabicText>("Plain", {300, 100});
  text->setText("كتاب");
  const size_t drawn = text->quads().size();
  // Four letters with no ligature among them make four quads.
  EXPECT_EQ(drawn, 4u);
  text->setFont(nullptr);
  EXPECT_TRUE(text->quads().empty());
  text->setFont(arabicFont);
  // The text is not set again, so the quads must come back from the font change alone.
  EXPECT_EQ(text->quads().size(), drawn);
}

}  // namespace
}  // namespace hikaya::testing
