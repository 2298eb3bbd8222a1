#include "engine/text/text_generator.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "engine/text/font.h"

namespace engine {
namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Init();
    Time::SetClock(std::make_unique<ManualClock>());
    font = Font::Find("DejaVuSans");
    ASSERT_NE(font, nullptr);
    settings.font = font;
    settings.fontSize = 20;
    settings.generationExtents = {400, 200};
    settings.pivot = {0, 0};  // positions measured from the rectangle's bottom-left
  }
  void TearDown() override { Engine::Shutdown(); }

  float Width(const std::string& text) {
    TextGenerator g;
    return g.GetPreferredWidth(text, settings);
  }
  std::vector<int> LineStarts(const TextGenerator& g) {
    std::vector<int> starts;
    for (auto& l : g.lines()) starts.push_back(l.startCharIdx);
    return starts;
  }
  // Left edge of the pen of character i.
  static float PenX(const TextGenerator& g, int i) { return g.characters()[size_t(i)].cursorPos.x; }

  Font* font = nullptr;
  TextGenerationSettings settings;
};

TEST_F(TextTest, FourVerticesPerCharacterIncludingSpaces) {
  TextGenerator g;
  ASSERT_TRUE(g.Populate("ab c", settings));
  EXPECT_EQ(g.characterCount(), 4);
  EXPECT_EQ(g.vertexCount(), 16);
  ASSERT_NE(g.texture(), nullptr);
  // 'a' has ink: a quad with area, top-left above bottom-right; the space has none.
  const auto& v = g.verts();
  EXPECT_LT(v[0].position.x, v[2].position.x);
  EXPECT_GT(v[0].position.y, v[2].position.y);
  EXPECT_EQ(v[8].position, v[10].position);
  EXPECT_LT(PenX(g, 0), PenX(g, 1));
}

TEST_F(TextTest, WrapsAtSpacesAndReportsTheFirstCharacterOfEachLine) {
  // Room for "one two" but not "one two three".
  settings.generationExtents.x = Width("one two") + 2;
  struct Case {
    const char* text;
    std::vector<int> starts;
  };
  const Case cases[] = {
      {"one two three four", {0, 8, 14}},  // "one two " | "three " | "four"
      {"one\ntwo", {0, 4}},                // a line break always breaks
      {"one two\n\nthree", {0, 8, 9}},     // an empty line between
      {"", {0}},
  };
  for (const Case& c : cases) {
    TextGenerator g;
    ASSERT_TRUE(g.Populate(c.text, settings));
    EXPECT_EQ(LineStarts(g), c.starts) << c.text;
  }
}

TEST_F(TextTest, AWordWiderThanTheRectangleBreaksBetweenCharacters) {
  settings.generationExtents.x = Width("abc") + 1;
  TextGenerator g;
  ASSERT_TRUE(g.Populate("abcdefg", settings));
  EXPECT_EQ(LineStarts(g), (std::vector<int>{0, 3, 6}));
}

TEST_F(TextTest, OverflowKeepsOneLine) {
  settings.generationExtents.x = 10;
  settings.horizontalOverflow = HorizontalWrapMode::Overflow;
  TextGenerator g;
  ASSERT_TRUE(g.Populate("one two three", settings));
  EXPECT_EQ(g.lineCount(), 1);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheRectangle) {
  const float w = Width("Hi");
  const float lineHeight = font->metrics(20).lineHeight;
  struct Case {
    TextAnchor anchor;
    float penX;  // of the first character
    float top;   // of the first line
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 200},
      {TextAnchor::UpperCenter, (400 - w) / 2, 200},
      {TextAnchor::UpperRight, 400 - w, 200},
      {TextAnchor::MiddleLeft, 0, (200 + lineHeight) / 2},
      {TextAnchor::LowerRight, 400 - w, lineHeight},
  };
  for (const Case& c : cases) {
    settings.textAnchor = c.anchor;
    TextGenerator g;
    ASSERT_TRUE(g.Populate("Hi", settings));
    EXPECT_NEAR(PenX(g, 0), c.penX, 1.0f) << int(c.anchor);
    EXPECT_NEAR(g.lines()[0].topY, c.top, 1.0f) << int(c.anchor);
  }
  // The pivot moves the origin: a centred pivot puts the upper-left text at (-200, 100).
  settings.textAnchor = TextAnchor::UpperLeft;
  settings.pivot = {0.5f, 0.5f};
  TextGenerator g;
  ASSERT_TRUE(g.Populate("Hi", settings));
  EXPECT_NEAR(PenX(g, 0), -200, 1.0f);
  EXPECT_NEAR(g.lines()[0].topY, 100, 1.0f);
}

TEST_F(TextTest, LineSpacingSpreadsLinesAndTruncationDropsThoseBelow) {
  TextGenerator single, doubled;
  ASSERT_TRUE(single.Populate("a\nb\nc", settings));
  settings.lineSpacing = 2;
  ASSERT_TRUE(doubled.Populate("a\nb\nc", settings));
  const float step1 = single.lines()[0].topY - single.lines()[1].topY;
  const float step2 = doubled.lines()[0].topY - doubled.lines()[1].topY;
  EXPECT_NEAR(step1, single.lines()[0].height, 0.01f);
  EXPECT_NEAR(step2, 2 * step1, 0.01f);

  // Room for two lines of single spacing: the third is dropped, with its characters.
  settings.lineSpacing = 1;
  settings.generationExtents.y = 2.5f * step1;
  TextGenerator truncated;
  ASSERT_TRUE(truncated.Populate("a\nb\nc", settings));
  EXPECT_EQ(truncated.lineCount(), 2);
  EXPECT_EQ(truncated.characterCount(), 4);  // "a\n" "b\n"
  settings.verticalOverflow = VerticalWrapMode::Overflow;
  TextGenerator overflowing;
  ASSERT_TRUE(overflowing.Populate("a\nb\nc", settings));
  EXPECT_EQ(overflowing.lineCount(), 3);
}

TEST_F(TextTest, PreferredSizeMeasuresTheWidestLineAndTheWrappedHeight) {
  TextGenerator g;
  const float wide = g.GetPreferredWidth("short\na longer line", settings);
  EXPECT_NEAR(wide, Width("a longer line"), 0.01f);
  EXPECT_GT(wide, Width("short"));
  const float lineHeight = font->metrics(20).lineHeight;
  EXPECT_NEAR(g.GetPreferredHeight("a\nb", settings), 2 * lineHeight, 0.01f);
}

TEST_F(TextTest, ScaleFactorRasterisesLargerButKeepsUnits) {
  TextGenerator normal, scaled;
  ASSERT_TRUE(normal.Populate("Hello", settings));
  settings.scaleFactor = 2;
  ASSERT_TRUE(scaled.Populate("Hello", settings));
  EXPECT_NE(font->atlas(40), nullptr);
  EXPECT_NEAR(PenX(scaled, 4), PenX(normal, 4), 1.0f);
}

TEST_F(TextTest, ColourReachesEveryVertex) {
  settings.color = Color(1, 0, 0, 0.5f);
  TextGenerator g;
  ASSERT_TRUE(g.Populate("ab", settings));
  for (auto& v : g.verts()) EXPECT_EQ(v.color, (Color32{255, 0, 0, 128}));
}

TEST_F(TextTest, ArabicPresentationFormsHaveInkedQuads) {
  Font* arabic = Font::Find("NotoNaskhArabic-Regular");
  ASSERT_NE(arabic, nullptr);
  settings.font = arabic;
  // Isolated alef, final beh, initial meem, lam-alef ligature: one from each block.
  const std::u32string text = {U'\uFE8D', U'\uFE90', U'\uFEE3', U'\uFEFB', U'\uFDF2'};
  for (char32_t c : text) EXPECT_TRUE(arabic->HasCharacter(c)) << std::hex << uint32_t(c);
  TextGenerator g;
  ASSERT_TRUE(g.Populate(text, settings));
  ASSERT_EQ(g.characterCount(), int(text.size()));
  for (int i = 0; i < g.characterCount(); ++i) {
    const auto& tl = g.verts()[size_t(4 * i)];
    const auto& br = g.verts()[size_t(4 * i + 2)];
    EXPECT_GT(br.position.x - tl.position.x, 1.0f) << i;
    EXPECT_GT(tl.position.y - br.position.y, 1.0f) << i;
    EXPECT_NE(tl.uv, br.uv) << i;
  }
}

TEST_F(TextTest, LettersTheFontLacksComeFromTheDefaultFont) {
  Font* arabic = Font::Find("NotoNaskhArabic-Regular");
  ASSERT_NE(arabic, nullptr);
  ASSERT_FALSE(arabic->HasCharacter(U'K'));  // the Arabic font carries no Latin letters
  const GlyphInfo& k = arabic->glyph(U'K', 24);
  EXPECT_TRUE(k.provided);
  EXPECT_GT(k.maxX - k.minX, 4.0f);
  EXPECT_GT(k.advance, 4.0f);
  // On the baseline like the Arabic letters around it, not shifted by the other font's cell.
  EXPECT_NEAR(k.minY, 0.0f, 2.0f);
  EXPECT_NEAR(k.maxY, Font::Find("DejaVuSans")->glyph(U'K', 24).maxY, 1.0f);
}

// Combining marks. Display strings put an Arabic letter's marks in front of it; a Latin
// letter's follow it.

struct Quad {
  float minX, minY, maxX, maxY;
  float centreX() const { return (minX + maxX) * 0.5f; }
};
Quad QuadOf(const TextGenerator& g, int i) {
  const auto& tl = g.verts()[size_t(4 * i)];
  const auto& br = g.verts()[size_t(4 * i + 2)];
  return {tl.position.x, br.position.y, br.position.x, tl.position.y};
}

TEST_F(TextTest, CombiningMarksTakeNoRoomOfTheirOwn) {
  Font* arabic = Font::Find("NotoNaskhArabic-Regular");
  ASSERT_NE(arabic, nullptr);
  struct Case {
    Font* font;
    std::u32string marked, bare;
  };
  const Case cases[] = {
      {font, U"e\u0301xe\u0323\u0301y", U"exey"},
      {arabic, U"\uFE90\u064E\uFE92\u0651\u064E\uFE91", U"\uFE90\uFE92\uFE91"},
      {arabic, U"\u064B\uFE8E\uFE91 \u064E\uFEFB", U"\uFE8E\uFE91 \uFEFB"},
  };
  for (const Case& c : cases) {
    settings.font = c.font;
    settings.textAnchor = TextAnchor::UpperRight;  // right alignment sees any extra width
    TextGenerator marked, bare;
    ASSERT_TRUE(marked.Populate(c.marked, settings));
    ASSERT_TRUE(bare.Populate(c.bare, settings));
    std::vector<float> letters;
    for (size_t i = 0; i < c.marked.size(); ++i)
      if (!TextGenerator::IsCombiningMark(c.marked[i])) letters.push_back(PenX(marked, int(i)));
    std::vector<float> expected;
    for (size_t i = 0; i < c.bare.size(); ++i) expected.push_back(PenX(bare, int(i)));
    EXPECT_EQ(letters, expected);
    EXPECT_EQ(marked.extentsSize(), bare.extentsSize());
  }
}

TEST_F(TextTest, MarksSitWhereTheFontsAnchorsPutThem) {
  Font* arabic = Font::Find("NotoNaskhArabic-Regular");
  ASSERT_NE(arabic, nullptr);
  settings.font = arabic;
  settings.fontSize = 40;
  std::vector<glm::vec2> offsets;
  ASSERT_TRUE(arabic->MarkOffsets(0xFE91, U"\u064E\u0650", 40, offsets));  // initial beh, fatha, kasra
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_GT(offsets[0].y, 0.0f);
  EXPECT_LT(offsets[1].y, 0.0f);

  // Drawn: each mark's quad is its glyph at the letter's pen plus the anchor offset.
  TextGenerator g;
  ASSERT_TRUE(g.Populate(std::u32string(U"\u0650\u064E\uFE91"), settings));
  const float letterPen = PenX(g, 2), baseline = g.characters()[2].cursorPos.y;
  const GlyphInfo& fatha = arabic->glyph(0x064E, 40);
  const GlyphInfo& kasra = arabic->glyph(0x0650, 40);
  EXPECT_NEAR(QuadOf(g, 1).minX, letterPen + std::round(offsets[0].x) + fatha.minX, 0.01f);
  EXPECT_NEAR(QuadOf(g, 1).minY, baseline + std::round(offsets[0].y) + fatha.minY, 0.01f);
  EXPECT_NEAR(QuadOf(g, 0).minX, letterPen + std::round(offsets[1].x) + kasra.minX, 0.01f);
  EXPECT_NEAR(QuadOf(g, 0).maxY, baseline + std::round(offsets[1].y) + kasra.maxY, 0.01f);

  // Letters the font does not carry have no anchors in it.
  EXPECT_FALSE(arabic->MarkOffsets(U'x', U"\u064E", 40, offsets));
}

TEST_F(TextTest, MarksWithoutAnchorsAreCentredOverTheirLetterAndStack) {
  // The Arabic font has no Latin letters: x comes from the default font and its marks are
  // placed by the layout itself.
  Font* arabic = Font::Find("NotoNaskhArabic-Regular");
  ASSERT_NE(arabic, nullptr);
  settings.font = arabic;
  settings.fontSize = 40;
  TextGenerator g;
  ASSERT_TRUE(g.Populate(std::u32string(U"x\u064E\u0650\u064F"), settings));  // fatha, kasra, damma
  const Quad x = QuadOf(g, 0), fatha = QuadOf(g, 1), kasra = QuadOf(g, 2), damma = QuadOf(g, 3);
  for (const Quad& mark : {fatha, kasra, damma}) EXPECT_NEAR(mark.centreX(), x.centreX(), 1.0f);
  EXPECT_GT(fatha.minY, x.maxY);
  EXPECT_LT(kasra.maxY, x.minY);
  EXPECT_GT(damma.minY, fatha.maxY);  // on top of the fatha, not through it
}

TEST_F(TextTest, ALineBreakNeverSeparatesALetterFromItsMarks) {
  Font* arabic = Font::Find("NotoNaskhArabic-Regular");
  ASSERT_NE(arabic, nullptr);
  settings.font = arabic;
  settings.generationExtents.x = 1;  // every letter on a line of its own
  const std::u32string word = U"\uFE90\u064E\uFE92\u0651\u064E\uFE91";
  TextGenerator g;
  ASSERT_TRUE(g.Populate(word, settings));
  EXPECT_EQ(LineStarts(g), (std::vector<int>{0, 1, 3}));
}

TEST_F(TextTest, AtlasGrowthIsReportedAndGlyphsStayWhereTheyWere) {
  const uint64_t before = font->textureRevision();
  int rebuilt = 0;
  auto listener = Font::textureRebuilt().Add([&](Font* f) { rebuilt += f == font; });
  TextGenerator g;
  ASSERT_TRUE(g.Populate("A", settings));
  const GlyphInfo a = font->glyph(U'A', 20);
  // Many distinct glyphs at a big size fill the first atlas.
  std::u32string many;
  for (char32_t c = 0x21; c < 0x17F; ++c) many.push_back(c);
  settings.fontSize = 20;
  ASSERT_TRUE(g.Populate(many, settings));
  EXPECT_GT(font->textureRevision(), before);
  EXPECT_EQ(uint64_t(rebuilt), font->textureRevision() - before);
  Font::textureRebuilt().Remove(listener);
  EXPECT_EQ(g.textureRevision(), font->textureRevision());
  const GlyphInfo& again = font->glyph(U'A', 20);
  EXPECT_EQ(again.atlasX, a.atlasX);
  EXPECT_EQ(again.atlasY, a.atlasY);
  // The pixels moved with the growth: the glyph's ink is still there.
  Texture* atlas = font->atlas(20);
  int inked = 0;
  for (int y = 0; y < a.atlasHeight; ++y)
    for (int x = 0; x < a.atlasWidth; ++x) inked += atlas->GetPixel(a.atlasX + x, a.atlasY + y).a > 0;
  EXPECT_GT(inked, 10);
}

TEST_F(TextTest, MissingFontsAreClearErrors) {
  LogCapture log;
  EXPECT_EQ(Font::Find("NoSuchFont"), nullptr);
  EXPECT_TRUE(log.contains("Font not found: NoSuchFont"));
  // Names never climb out of the font folders or name a file elsewhere.
  for (const char* name :
       {"../../usr/share/fonts/truetype/dejavu/DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans"})
    EXPECT_EQ(Font::Find(name), nullptr) << name;
  EXPECT_EQ(Font::LoadFromFile("/etc/hostname"), nullptr);
  EXPECT_TRUE(log.containsText("Font: cannot read /etc/hostname"));

  settings.font = nullptr;
  TextGenerator g;
  EXPECT_FALSE(g.Populate("abc", settings));
  EXPECT_FALSE(g.Populate("abc", settings));
  EXPECT_EQ(g.characterCount(), 0);
  EXPECT_EQ(log.messages(LogLevel::Error).size(), 5u);  // the missing font is logged once per generator
}

TEST_F(TextTest, DefaultFontNamesMeanDejaVuSans) {
  EXPECT_NE(Font::ResolvePath("Arial").find("DejaVuSans.ttf"), std::string::npos);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  EXPECT_EQ(TextGenerator::DecodeUtf8("a\xC3\xA9\xEF\xBB\x8D"), (std::u32string{U'a', U'\u00E9', U'\uFECD'}));
  EXPECT_EQ(TextGenerator::DecodeUtf8("\xC3"), (std::u32string{U'\uFFFD'}));
  EXPECT_EQ(TextGenerator::DecodeUtf8("\xFF"
                                      "a"),
            (std::u32string{U'\uFFFD', U'a'}));
}

}  // namespace
}  // namespace engine
