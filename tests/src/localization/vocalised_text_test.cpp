// Vocalised Arabic drawn as a printed book draws it: every mark on its own letter, above it
// (below for kasra and its kin), marks of one letter stacked, and the words as wide as
// without their marks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/text/font.h"
#include "engine/text/text_generator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "src/localization/arabic_text.h"
#include "src/localization/utf8.h"
#include "tests/src/localization/localization_fixture.h"

namespace hikaya::testing {
namespace {

struct Box {
  float minX, minY, maxX, maxY;
  float centreX() const { return (minX + maxX) * 0.5f; }
};

struct Drawn {
  char32_t ch;
  Box box;
};

std::string Hex(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

class VocalisedTextTest : public LocalizationTest {
 protected:
  void SetUp() override {
    LocalizationTest::SetUp();
    font = engine::Font::Find("NotoNaskhArabic-Regular");
    if (!font) GTEST_SKIP() << "the Arabic font is not installed";
    engine::Canvas::SetScreenSize({1000, 400});
    canvasObject = engine::SceneObject::CreateUI("Canvas");
    canvasObject->AddComponent<engine::Canvas>()->UpdateRect();
    auto* o = engine::SceneObject::CreateUI("Label", canvasObject->transform());
    dynamic_cast<engine::RectTransform*>(o->transform())->setSizeDelta({980, 380});
    label = o->AddComponent<ArabicText>();
    label->setFont(font);
    label->setFontSize(40);
  }

  // The characters drawn for a text, in display order, each with the box of its quad.
  // Blank characters (spaces) draw no quad and are left out.
  std::vector<Drawn> Draw(const std::string& logical) {
    label->setText(logical);
    const std::u32string shown = utf8::Decode(label->shownText());
    const auto& quads = label->quads();
    std::vector<Drawn> out;
    size_t q = 0;
    for (char32_t c : shown) {
      if (c == U' ' || c == U'\n') continue;
      if (q >= quads.size()) break;
      const auto& v = quads[q++].v;
      out.push_back({c, {v[0].position.x, v[0].position.y, v[2].position.x, v[2].position.y}});
    }
    EXPECT_EQ(q, quads.size()) << logical;
    return out;
  }

  engine::Font* font = nullptr;
  engine::SceneObject* canvasObject = nullptr;
  ArabicText* label = nullptr;
};

bool IsMark(char32_t c) { return engine::TextGenerator::IsCombiningMark(c); }
bool Below(char32_t c) { return engine::TextGenerator::IsBelowMark(c); }

// Checks every mark of a drawn text against its letter: the letter is the first character
// after the mark's run in display order. The mark's centre is within the letter's width,
// the mark above the letter's middle (below it for kasra and its kin); marks of one letter
// on one side do not run through each other.
void ExpectMarksOnTheirLetters(const std::vector<Drawn>& drawn, const std::string& what) {
  int marks = 0;
  for (size_t r0 = 0; r0 < drawn.size();) {
    if (!IsMark(drawn[r0].ch)) {
      ++r0;
      continue;
    }
    size_t r1 = r0;
    while (r1 < drawn.size() && IsMark(drawn[r1].ch)) ++r1;
    ASSERT_LT(r1, drawn.size()) << what << ": a mark without a letter after it";
    const Box& letter = drawn[r1].box;
    const float middle = (letter.minY + letter.maxY) * 0.5f;
    for (size_t m = r0; m < r1; ++m) {
      const Box& b = drawn[m].box;
      const std::string name = what + ", mark " + Hex(drawn[m].ch) + " on " + Hex(drawn[r1].ch);
      ++marks;
      EXPECT_GE(b.centreX(), letter.minX) << name;
      EXPECT_LE(b.centreX(), letter.maxX) << name;
      // Wholly in the letter's upper half or below it: a tall letter's stroke may rise past
      // a mark that sits on its body, as the font's anchors place it.
      if (Below(drawn[m].ch))
        EXPECT_LT(b.maxY, middle) << name;
      else
        EXPECT_GT(b.minY, middle) << name;
      for (size_t o = r0; o < m; ++o) {
        if (Below(drawn[o].ch) != Below(drawn[m].ch)) continue;
        const Box& other = drawn[o].box;
        EXPECT_TRUE(b.minY >= other.maxY || b.maxY <= other.minY)
            << name << " runs through " << Hex(drawn[o].ch);
      }
    }
    r0 = r1;
  }
  EXPECT_GT(marks, 0) << what;
}

std::string Utf8(const std::u32string& text) { return utf8::Encode(text); }

TEST_F(VocalisedTextTest, EveryHarakaSitsOnItsLetterInEveryJoiningForm) {
  const char32_t beh = 0x0628, seen = 0x0633, heh = 0x0647;
  const std::u32string harakat = U"\u064E\u064F\u0650\u0652\u064B\u064C\u064D\u0651";
  for (char32_t letter : {beh, seen, heh}) {
    for (char32_t mark : harakat) {
      const std::u32string l(1, letter), m(1, mark);
      const struct {
        const char* form;
        std::u32string word;
      } words[] = {
          {"isolated", l + m},
          {"initial", l + m + l},
          {"medial", l + l + m + l},
          {"final", l + l + m},
      };
      for (const auto& w : words)
        ExpectMarksOnTheirLetters(Draw(Utf8(w.word)),
                                  std::string(w.form) + " " + Hex(letter) + " " + Hex(mark));
    }
  }
}

TEST_F(VocalisedTextTest, StackedMarksLigaturesAndTheRarerMarksSitOnTheirLetters) {
  const char* words[] = {
      "بَّ",     "بُّ",    "بِّ",    "شَدَّ",     // shadda with a haraka, either order typed
      "بَّب",    "مُحَمَّدٌ",                   // on a joining letter
      "لَا",    "لَّا",   "سَلَامٌ", "الْأَرْضُ",  // marks on lam-alef
      "هٰذَا",   "ذٰلِكَ",                    // superscript alef
      "سُؤَالٌ",  "بٔ",    "بٕ",              // hamza above and below
      "كِتَابًا",                           // tanween on the alef's letter
  };
  for (const char* w : words) ExpectMarksOnTheirLetters(Draw(w), w);
}

TEST_F(VocalisedTextTest, AVocalisedSentenceTakesTheRoomOfItsLettersAlone) {
  const std::string vocalised = "قَالَتِ القِطَّةُ الصَّغِيرَةُ: «هَيَّا نَلْعَبْ!»";
  std::u32string bare;
  for (char32_t c : utf8::Decode(vocalised))
    if (!IsMark(c)) bare.push_back(c);
  const std::vector<Drawn> withMarks = Draw(vocalised);
  ExpectMarksOnTheirLetters(withMarks, vocalised);
  std::vector<Drawn> letters;
  for (const Drawn& d : withMarks)
    if (!IsMark(d.ch)) letters.push_back(d);
  const std::vector<Drawn> plain = Draw(Utf8(bare));
  ASSERT_EQ(letters.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(letters[i].ch, plain[i].ch) << i;
    EXPECT_EQ(letters[i].box.minX, plain[i].box.minX) << i;
    EXPECT_EQ(letters[i].box.minY, plain[i].box.minY) << i;
  }
}

}  // namespace
}  // namespace hikaya::testing
