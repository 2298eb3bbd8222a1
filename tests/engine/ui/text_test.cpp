/*
 * Checks the text component through what it produces: the quads it would draw, its line count, its
 * preferred size and the string left after markup is removed. Setters are followed directly by
 * reads with no layout pass between, so the reads must reflect the latest text, alignment and
 * size. Glyph sizes depend on the font, so most geometric checks are bounds or comparisons, not
 * exact positions.
 */
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/text/font.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

class TextTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    font = engine::Font::Find("DejaVuSans");
    // Skipping in SetUp also keeps the test body from running, so no test meets the null label.
    if (!font) GTEST_SKIP() << "DejaVuSans is not installed";
    text = Make("Label", ui_test::At(100, 100, 300, 60))->AddComponent<engine::Text>();
    text->setFont(font);
    text->setFontSize(20);
  }
  // Returns the smallest and largest x over all vertices; y of the result is an x coordinate too.
  // The bounds start inverted so the first vertex replaces both, and they stay inverted if there
  // are no quads.
  glm::vec2 XRange() {
    glm::vec2 range(1e9f, -1e9f);
    for (const auto& q : text->quads())
      for (const auto& v : q.v) {
        range.x = std::min(range.x, v.position.x);
        range.y = std::max(range.y, v.position.x);
      }
    return range;
  }
  engine::Font* font = nullptr;
  engine::Text* text = nullptr;
};

TEST_F(TextTest, BuildsOneQuadPerVisibleCharacterInsideItsRectangle) {
  text->setText("Hi there");
  EXPECT_EQ(text->quads().size(), 7u);  // the space draws nothing
  EXPECT_NE(text->mainTexture(), nullptr);
  engine::Rect r = Rt(text->gameObject())->rect();
  glm::vec2 left = XRange();
  EXPECT_GE(left.x, r.xMin() - 1);

  text->setAlignment(engine::TextAnchor::UpperRight);
  glm::vec2 right = XRange();
  EXPECT_LE(right.y, r.xMax() + 1);
  EXPECT_GT(right.x, left.x + 50);  // moved over to the right edge
}

// The label's 300 units hold the text on one line. Half of its preferred width can't, so it has to
// wrap, and the preferred height then exceeds the font size of 20.
TEST_F(TextTest, WrapsToItsWidthAndReportsItsPreferredSize) {
  text->setText("Hello wide world");
  EXPECT_EQ(text->cachedTextGenerator().lineCount(), 1);
  float width = text->preferredWidth();
  EXPECT_GT(width, 100);
  Rt(text->gameObject())->setSizeDelta({width / 2, 60});
  EXPECT_GE(text->cachedTextGenerator().lineCount(), 2);  // the new size rebuilt the layout
  EXPECT_GT(text->preferredHeight(), 20);

  text->setText("");
  EXPECT_TRUE(text->quads().empty());
}

// Only recognised, matching tags are removed; anything else stays in the shown string, as does all
// markup when rich text is off.
TEST_F(TextTest, MarkupTintsAndSlantsItsCharactersAndIsNotDrawn) {
  struct Case {
    const char* text;
    bool richText;
    const char* shown;
  };
  const Case cases[] = {
      {"<color=#FF0000>Hi</color> you", true, "Hi you"},
      {"<b><i>ab</i></b>", true, "ab"},
      {"<color=red>x</color>", true, "x"},
      {"a<b c>d", true, "a<b c>d"},       // not a tag: drawn as written
      {"</color>a", true, "</color>a"},   // closes nothing
      {"<b>ab</b>", false, "<b>ab</b>"},  // markup off
  };
  for (const auto& c : cases) {
    text->setSupportRichText(c.richText);
    text->setText(c.text);
    EXPECT_EQ(text->displayText(), c.shown) << c.text;
  }

  text->setSupportRichText(true);
  text->setText("<color=#FF000080>Hi</color> you");
  const auto& quads = text->quads();
  // "Hi you" without its space gives five quads, so index 2 is the "y", the first character after
  // the closing tag. The hex alpha 80 is 128, hence 128 / 255.
  ASSERT_EQ(quads.size(), 5u);
  EXPECT_EQ(quads[0].v[0].color, engine::Color(1, 0, 0, 128 / 255.0f));
  EXPECT_EQ(quads[2].v[0].color, engine::Color::white());

  text->setText("l");
  // Copied by value, because the next setText replaces the quads being compared.
  engine::UIQuad upright = text->quads().at(0);
  text->setText("<i>l</i>");
  engine::UIQuad slanted = text->quads().at(0);
  // Vertex 1 is at the top and vertex 0 at the bottom: the slant moves the top sideways and leaves
  // the bottom's height alone.
  EXPECT_GT(slanted.v[1].position.x, upright.v[1].position.x + 1);  // the top leans right
  EXPECT_NEAR(slanted.v[0].position.y, upright.v[0].position.y, 1e-3f);
}

// A text that draws something else than it stores, the way a shaping text component does.
class DoubledText : public engine::Text {
 protected:
  void OnPopulateMesh(std::vector<engine::UIQuad>& out, const engine::Rect& rect) override {
    quads();  // asking for the quads mid-build must not build again
    auto& generator = textGenerator();
    // Without a font, or if the generator fails, it returns before adding any quads.
    if (!font() || !generator.Populate(text() + text(), GetGenerationSettings(rect.size()))) return;
    AppendGeneratorQuads(generator, out);
  }
};

// The drawn text is "abcabc", so quads and generator count 6 characters while the stored text
// remains "abc".
TEST_F(TextTest, ASubclassCanLayOutATextOfItsOwn) {
  auto* doubled = Make("Doubled", ui_test::At(0, 0, 400, 60))->AddComponent<DoubledText>();
  doubled->setFont(font);
  doubled->setText("abc");
  EXPECT_EQ(doubled->quads().size(), 6u);
  EXPECT_EQ(doubled->cachedTextGenerator().characterCount(), 6);
  EXPECT_EQ(doubled->text(), "abc");
}

}  // namespace
