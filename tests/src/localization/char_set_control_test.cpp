/*
 * Checks the Arabic shaper, which turns text in reading order into joined letter forms in display
 * order. The shaping tests cover whole strings, the segment list with its caret places, and the
 * cache, which also leads from a display string back to its source. The table tests pin the rows
 * that drive the shaping and hold the indexed lookup against a plain scan. Both groups use the one
 * object returned by CharSetControl::control(), so its cache and rows outlive a single test.
 */
#include "src/localization/char_set_control.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "src/localization/utf8.h"

namespace hikaya {
namespace {

using CP = std::u32string;

// Writes code points as hex with spaces between, so U+0628 U+1F600 reads "0628 1F600". Printed as
// text, a right-to-left string may be reordered on screen, which would hide the order being
// tested.
std::string Hex(const CP& text) {
  std::string out;
  char buf[16];
  for (char32_t c : text) {
    std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

// Display string of a text through the entry the system uses, compared as code points so
// a failure names the characters.
CP Shape(const CP& text) { return utf8::Decode(CharSetControl::fixArabicSymbols(utf8::Encode(text))); }

const CP kMarhaba = U"\u0645\u0631\u062D\u0628\u0627";  // the five letters of the first example
// In display order, so the first code point is the final form of the last letter, alef. Reh does
// not join onward, so hah behind it starts a new group and takes its initial form in mid-word.
const CP kMarhabaShaped = U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3";
const CP kSalam = U"\u0633\u0644\u0627\u0645";
const CP kAllah = U"\u0627\u0644\u0644\u0647";

struct Case {
  const char* name;
  CP in;
  CP out;
};

// The cache belongs to the shared control object. Clearing it before each test makes the entry
// counts start at 0, and clearing it after leaves nothing behind for later tests.
class ShapingTest : public ::testing::Test {
 protected:
  void SetUp() override { CharSetControl::control().clearCache(); }
  void TearDown() override { CharSetControl::control().clearCache(); }
};

// Every worked example: input in logical order, output in display order.
TEST_F(ShapingTest, WorkedExamplesComeOutExactly) {
  // In salam, seen is initial and lam-alef final, FEFC; that pair does not join onward, so meem is
  // isolated and, read last, is drawn first. Allah followed by meem is spelt out letter by letter
  // instead of becoming U+FDF2. A single space between Latin and Arabic is a piece of its own and
  // lands between the two, but the comma and space of "abc, " stay behind the Latin word.
  const std::vector<Case> cases = {
      {"forms by neighbours, reversed", kMarhaba, kMarhabaShaped},
      {"lam-alef ligature", U"\u0644\u0627", U"\uFEFB"},
      {"final lam-alef, isolated meem after it", kSalam, U"\uFEE1\uFEFC\uFEB3"},
      {"allah alone", kAllah, U"\uFDF2"},
      {"allah followed by a joining letter", kAllah + U"\u0645", U"\uFEE2\uFEEC\uFEE0\uFEDF\uFE8D"},
      {"allah after latin", U"abc" + kAllah, U"\uFDF2abc"},
      {"latin only", U"Hello, world!", U"Hello, world!"},
      {"digits only", U"2025", U"2025"},
      {"marks only", U"\u064E\u0650\u0651", U"\u064E\u0650\u0651"},
      {"empty", U"", U""},
      {"latin then arabic", U"abc " + kMarhaba, kMarhabaShaped + U" abc"},
      {"arabic then latin words", kMarhaba + U" abc def", U"abc def " + kMarhabaShaped},
      {"digits keep their order", U"\u0639\u0645\u0631\u064A 25 \u0633\u0646\u0629",
       U"\uFE94\uFEE8\uFEB3 25 \uFEF1\uFEAE\uFEE4\uFECB"},
      {"brackets exchanged, question mark replaced", kSalam + U" (\u0639\u0644\u064A\u0643\u0645)?",
       U"\u061F(\uFEE2\uFEDC\uFEF4\uFEE0\uFECB) \uFEE1\uFEFC\uFEB3"},
      {"neutral run before arabic stays with the latin", U"abc, " + kMarhaba, kMarhabaShaped + U"abc, "},
      {"line break keeps line order", kMarhaba + U"\n\u0643\u064A\u0641",
       kMarhabaShaped + U"\n\uFED2\uFEF4\uFEDB"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Shape(c.in)), Hex(c.out)) << c.name;
}

TEST_F(ShapingTest, ContextualFormsOfJoiningAndNonJoiningLetters) {
  // Beh then dal gives initial FE91 and final FEAA; the other way round dal lets nothing join
  // after it, so both stay isolated. Hamza joins on neither side and splits the two behs. Two
  // Allah words in a row both keep the ligature, since the first is followed by a ligature and not
  // by a joining letter.
  const std::vector<Case> cases = {
      // beh joins on both sides
      {"beh isolated", U"\u0628", U"\uFE8F"},
      {"beh initial + final", U"\u0628\u0628", U"\uFE90\uFE91"},
      {"beh medial", U"\u0628\u0628\u0628", U"\uFE90\uFE92\uFE91"},
      // dal joins only to the letter before it
      {"dal isolated twice", U"\u062F\u062F", U"\uFEA9\uFEA9"},
      {"beh then dal: dal final", U"\u0628\u062F", U"\uFEAA\uFE91"},
      {"dal then beh: both isolated", U"\u062F\u0628", U"\uFE8F\uFEA9"},
      {"hamza breaks the joint", U"\u0628\u0621\u0628", U"\uFE8F\u0621\uFE8F"},
      {"teh marbuta final", U"\u0633\u0646\u0629", U"\uFE94\uFEE8\uFEB3"},
      {"tatweel joins both ways", U"\u0628\u0640\u0628", U"\uFE90\u0640\uFE91"},
      {"extended letter peh", U"\u067E\u067E", U"\uFB57\uFB58"},
      {"form typed as input", U"\uFB50", U"\uFB50"},
      {"farsi yeh medial", U"\u0628\u06CC\u0628", U"\uFE90\uFBFF\uFE91"},
      // lam-alef: the four variants, isolated and final
      {"lam alef madda", U"\u0644\u0622", U"\uFEF5"},
      {"lam alef hamza above", U"\u0644\u0623", U"\uFEF7"},
      {"lam alef hamza below", U"\u0644\u0625", U"\uFEF9"},
      {"beh lam-alef madda final", U"\u0628\u0644\u0622", U"\uFEF6\uFE91"},
      {"beh lam-alef final", U"\u0628\u0644\u0627", U"\uFEFC\uFE91"},
      {"lone lam", U"\u0644", U"\uFEDD"},
      {"beh then lone lam", U"\u0628\u0644", U"\uFEDE\uFE91"},
      {"allah twice", kAllah + kAllah, U"\uFDF2\uFDF2"},
      {"allah before a non-joining word", kAllah + U" \u0645", U"\uFEE1 \uFDF2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Shape(c.in)), Hex(c.out)) << c.name;
}

TEST_F(ShapingTest, DiacriticsAreTransparentAndStayLeftOfTheirLetter) {
  // In beh, fatha, beh the letters join as if the fatha were not there, initial FE91 and final
  // FE90, and the reversal puts the mark left of its letter. Two marks are reversed as well: 064E
  // 0651 comes out as 0651 064E.
  const std::vector<Case> cases = {
      {"mark between joining letters", U"\u0628\u064E\u0628", U"\uFE90\u064E\uFE91"},
      {"two marks", U"\u0628\u064E\u0651\u0628", U"\uFE90\u0651\u064E\uFE91"},
      {"trailing mark", U"\u0628\u064E", U"\u064E\uFE8F"},
      {"mark on lam-alef", U"\u0644\u0627\u064B", U"\u064B\uFEFB"},
      {"mark after latin only", U"a\u064E", U"a\u064E"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Shape(c.in)), Hex(c.out)) << c.name;
}

// Vocalised text as children's books print it: the lam keeps its ligature with the alef
// when marks stand between them, marks outside the table's harakat do not break a word,
// and paired punctuation is mirrored in Arabic context as the brackets are.
TEST_F(ShapingTest, VocalisedWordsKeepTheirLigaturesJoinsAndMirroredPairs) {
  // Al-ardu in reading order is FE8D, the ligature FEF7, 0652 of the lam, 064E of the alef, FEAD,
  // 0652, FEBD, 064F; the expected string is that list backwards. The closing guillemet 00BB is
  // drawn at the left end, so it has to be exchanged for 00AB to still open towards the word.
  const std::vector<Case> cases = {
      // lam, marks, alef: the ligature, the lam's marks after it (so left of it when drawn)
      {"fatha on lam-alef", U"\u0644\u064E\u0627", U"\u064E\uFEFB"},
      {"shadda and fatha on lam-alef", U"\u0644\u0651\u064E\u0627", U"\u064E\u0651\uFEFB"},
      {"madda alef", U"\u0644\u064E\u0622", U"\u064E\uFEF5"},
      {"hamza-above alef", U"\u0644\u064E\u0623", U"\u064E\uFEF7"},
      {"hamza-below alef", U"\u0644\u0650\u0625", U"\u0650\uFEF9"},
      {"final lam-alef in salamun", U"\u0633\u064E\u0644\u064E\u0627\u0645\u064C",
       U"\u064C\uFEE1\u064E\uFEFC\u064E\uFEB3"},
      {"al-ardu: the alef's own mark follows the lam's",
       U"\u0627\u0644\u0652\u0623\u064E\u0631\u0652\u0636\u064F",
       U"\u064F\uFEBD\u0652\uFEAD\u064E\u0652\uFEF7\uFE8D"},
      {"lam with a mark before another letter", U"\u0644\u064E\u0628", U"\uFE90\u064E\uFEDF"},
      {"lam with a mark at the end", U"\u0644\u064E", U"\u064E\uFEDD"},
      {"lam, mark, then latin", U"\u0644\u064Ea", U"a\u064E\uFEDD"},
      // marks the table does not list are transparent like its harakat
      {"superscript alef between joining letters", U"\u0628\u0670\u0628", U"\uFE90\u0670\uFE91"},
      {"hamza above on a medial letter", U"\u0628\u0654\u0628\u0628", U"\uFE90\uFE92\u0654\uFE91"},
      {"hamza below and a quranic sign", U"\u0628\u0655\u06E2\u0628", U"\uFE90\u06E2\u0655\uFE91"},
      {"superscript alef on lam-alef", U"\u0644\u0670\u0627", U"\u0670\uFEFB"},
      {"other marks alone are unchanged", U"\u0670\u0654", U"\u0670\u0654"},
      // paired punctuation mirrored like ( )
      {"guillemets around a word", kSalam + U" \u00AB\u0639\u0644\u064A\u0643\u0645\u00BB",
       U"\u00AB\uFEE2\uFEDC\uFEF4\uFEE0\uFECB\u00BB \uFEE1\uFEFC\uFEB3"},
      {"square brackets", U"\u0628 [\u0628]", U"[\uFE8F] \uFE8F"},
      {"braces", U"\u0628 {\u0628}", U"{\uFE8F} \uFE8F"},
      {"angle brackets", U"\u0628 <\u0628>", U"<\uFE8F> \uFE8F"},
      {"guillemets in latin text are left alone", U"\u00ABabc\u00BB [d]", U"\u00ABabc\u00BB [d]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Shape(c.in)), Hex(c.out)) << c.name;
}

TEST_F(ShapingTest, MixedLatinDigitsAndPunctuation) {
  // A question mark becomes U+061F behind an Arabic letter and stays as it is when alone. A Latin
  // letter between two behs breaks their joint, so both are isolated. U+FFFD and code points
  // beyond the BMP behave like Latin letters.
  const std::vector<Case> cases = {
      {"question mark after a letter", U"\u0628?", U"\u061F\uFE8F"},
      {"semicolon after a letter", U"\u0628;", U"\u061B\uFE8F"},
      {"question mark alone is latin", U"?", U"?"},
      {"digits after arabic", U"\u0628 12", U"12 \uFE8F"},
      {"digits between words", U"\u0628 12 \u0628", U"\uFE8F 12 \uFE8F"},
      {"latin word inside arabic", U"\u0628 abc \u0628", U"\uFE8F abc \uFE8F"},
      {"foreign directly between letters", U"\u0628x\u0628", U"\uFE8Fx\uFE8F"},
      {"invalid utf-8 becomes foreign U+FFFD", U"\uFFFD\u0628", U"\uFE8F\uFFFD"},
      {"astral character passes as foreign", U"\U0001F600\u0628", U"\uFE8F\U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Shape(c.in)), Hex(c.out)) << c.name;

  // Ill-formed bytes (an encoded surrogate) read as one replacement character each.
  EXPECT_EQ(Hex(utf8::Decode(CharSetControl::fixArabicSymbols("\xED\xA0\x80\xD8\xA8"))),
            Hex(U"\uFE8F\uFFFD\uFFFD\uFFFD"));
}

// The segment list and caret places of small texts, and of several lines.
TEST_F(ShapingTest, SegmentsAndCaretPlaces) {
  // One expected strIndex. orginalSize counts the source code points covered and strSize those in
  // str, so lam-alef has 2 and 1. strPos is the source index where the piece starts: in "abc "
  // plus beh, the beh is listed first with strPos 4.
  struct Seg {
    CP str;
    bool ltr;
    int orginalSize, strSize, strPos;
  };
  struct Expect {
    const char* name;
    CP in;
    std::vector<Seg> segs;
    // One caret place per source code point, in source order but measured along the display
    // string. Right-to-left pieces count from their right edge: in beh beh the first is drawn in
    // cell 1 and gets 2. Left-to-right ones count from the left, so abc gets 0, 1, 2. A ligature
    // shares out its cell: Allah gives 1, 0.75, 0.5 and 0.25.
    std::vector<float> places;
  };
  // An empty text still has one empty left-to-right segment, and so has the empty line before a
  // leading or after a trailing break. A blank line between two breaks adds none.
  const std::vector<Expect> cases = {
      {"latin only", U"abc", {{U"abc", true, 3, 3, 0}}, {0, 1, 2}},
      {"empty", U"", {{U"", true, 0, 0, 0}}, {}},
      {"reversed letters",
       U"\u0628\u0628",
       {{U"\uFE90", false, 1, 1, 1}, {U"\uFE91", false, 1, 1, 0}},
       {2, 1}},
      {"lam-alef covers two characters", U"\u0644\u0627", {{U"\uFEFB", false, 2, 1, 0}}, {1, 0.5f}},
      {"ligature covers four", kAllah, {{U"\uFDF2", false, 4, 1, 0}}, {1, 0.75f, 0.5f, 0.25f}},
      {"latin, space, letter",
       U"abc \u0628",
       {{U"\uFE8F", false, 1, 1, 4}, {U" ", false, 1, 1, 3}, {U"abc", true, 3, 3, 0}},
       {2, 3, 4, 2, 1}},
      {"two lines with a blank line between",
       U"\u0628\u0628\n\nab",
       {{U"\uFE90", false, 1, 1, 1},
        {U"\uFE91", false, 1, 1, 0},
        {U"\n", false, 1, 1, 2},
        {U"\n", false, 1, 1, 3},
        {U"ab", true, 2, 2, 4}},
       {2, 1, 3, 4, 4, 5}},
      {"leading and trailing breaks",
       U"\n\u0628\n",
       {{U"", true, 0, 0, 0},
        {U"\n", false, 1, 1, 0},
        {U"\uFE8F", false, 1, 1, 1},
        {U"\n", false, 1, 1, 2},
        {U"", true, 0, 0, 3}},
       {1, 2, 3}},
  };
  for (const Expect& c : cases) {
    csRes res;
    CharSetControl::fixArabicSymbols(utf8::Encode(c.in), res);
    EXPECT_EQ(res.orginalStr, utf8::Encode(c.in)) << c.name;
    ASSERT_EQ(res.strIndexs.size(), c.segs.size()) << c.name;
    std::string joined;
    for (size_t i = 0; i < c.segs.size(); ++i) {
      const strIndex& got = res.strIndexs[i];
      const Seg& want = c.segs[i];
      EXPECT_EQ(Hex(utf8::Decode(got.str)), Hex(want.str)) << c.name << " segment " << i;
      EXPECT_EQ(got.leftToRight, want.ltr) << c.name << " segment " << i;
      EXPECT_EQ(got.orginalSize, want.orginalSize) << c.name << " segment " << i;
      EXPECT_EQ(got.strSize, want.strSize) << c.name << " segment " << i;
      EXPECT_EQ(got.strPos, want.strPos) << c.name << " segment " << i;
      joined += got.str;
    }
    // The segments are listed in display order, so joining them must give the converted string.
    EXPECT_EQ(res.convStr, joined) << c.name;
    EXPECT_EQ(res.charPlaces, c.places) << c.name;

    // getCharsPoss recomputes the same places from the record alone.
    csRes copy = res;
    copy.charPlaces.clear();
    CharSetControl::control().getCharsPoss(copy);
    EXPECT_EQ(copy.charPlaces, c.places) << c.name;
  }
}

TEST_F(ShapingTest, EnglishOnlyNeedsATableLetter) {
  const CharSetControl& c = CharSetControl::control();
  // Having a row in the table is not enough: digits, brackets and marks have one and still count
  // as English. Hamza and tatweel count as letters.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},          {"Book 12 (3)?", true}, {"\xD9\x8E", true},   // a lone fatha
      {"\xD8\xA8", false}, {"a \xD8\xA1", false},  {"\xD9\x80", false},  // beh, hamza, tatweel
  };
  for (const auto& [text, latin] : cases) EXPECT_EQ(c.englishOnly(text), latin) << text;
}

TEST_F(ShapingTest, LeftToRightParagraphsAreCachedApart) {
  const std::string text = utf8::Encode(U"abc " + kMarhaba);
  std::string rtl, ltr;
  CharSetControl::fixArabicSymbols(text, rtl, true);
  // The direction must be part of the cache key; without it this call would get the right-to-left
  // string stored by the call above.
  CharSetControl::fixArabicSymbols(text, ltr, false);
  EXPECT_EQ(Hex(utf8::Decode(rtl)), Hex(kMarhabaShaped + U" abc"));
  // Left to right the latin run and its space form one block, and the letters still go in
  // front of everything.
  EXPECT_EQ(Hex(utf8::Decode(ltr)), Hex(kMarhabaShaped + U"abc "));
  std::string again;
  CharSetControl::fixArabicSymbols(text, again, true);
  EXPECT_EQ(again, rtl);
  EXPECT_EQ(CharSetControl::control().cacheSize(), 2u);
}

TEST_F(ShapingTest, CacheAnswersRepeatsAndUnfixingInvertsIt) {
  CharSetControl& c = CharSetControl::control();
  const std::string word = utf8::Encode(kMarhaba);
  const std::string first = CharSetControl::fixArabicSymbols(word);
  const std::string second = CharSetControl::fixArabicSymbols(word);
  EXPECT_EQ(first, second);
  EXPECT_EQ(c.cacheSize(), 1u);
  csRes record;
  // The overload that fills a whole record shares the entry with the one returning a string, so
  // the count stays at 1.
  CharSetControl::fixArabicSymbols(word, record);
  EXPECT_EQ(record.convStr, first);
  EXPECT_EQ(c.cacheSize(), 1u);

  // The way back is a lookup among the texts shaped earlier and still kept. For a string not found
  // there, the input is returned unchanged and a message is logged.
  EXPECT_EQ(CharSetControl::getUnfixed(first), word);

  engine::LogCapture log;
  EXPECT_EQ(CharSetControl::getUnfixed("never shaped"), "never shaped");
  EXPECT_TRUE(log.contains("[never shaped]key not found for unfixing!"));
}

TEST_F(ShapingTest, CacheIsBoundedAndDropsTheOldestFirst) {
  CharSetControl& c = CharSetControl::control();
  // The number makes every word distinct, and the bytes D8 A8, beh in UTF-8, give it an Arabic
  // letter to shape.
  auto word = [](size_t i) {
    std::string w = std::to_string(i);
    w += "\xD8\xA8";
    return w;
  };
  const size_t total = CharSetControl::kCacheCapacity + 5;
  std::vector<std::string> shaped;
  for (size_t i = 0; i < total; ++i) shaped.push_back(CharSetControl::fixArabicSymbols(word(i)));
  EXPECT_EQ(c.cacheSize(), CharSetControl::kCacheCapacity);

  engine::LogCapture log;
  // Asked before word(0) is shaped again below, which would put its entry back.
  EXPECT_EQ(CharSetControl::getUnfixed(shaped[0]), shaped[0]);  // dropped
  EXPECT_TRUE(log.containsText("key not found for unfixing!"));
  EXPECT_EQ(CharSetControl::getUnfixed(shaped[total - 1]), word(total - 1));
  // A dropped text is simply shaped again.
  EXPECT_EQ(CharSetControl::fixArabicSymbols(word(0)), shaped[0]);

  // Texts too long to be worth keeping are shaped every time and never cached.
  c.clearCache();
  std::string longText;
  for (size_t i = 0; longText.size() <= CharSetControl::kCacheMaxTextBytes; ++i)
    longText += utf8::Encode(kMarhaba) + " ";
  const std::string display = CharSetControl::fixArabicSymbols(longText);
  EXPECT_EQ(c.cacheSize(), 0u);
  EXPECT_EQ(display, c.displayString(longText));
}

// A very long line (a chain of ligatures whose stand-alone test depends on the next one)
// is shaped in one pass, by the index and by the plain scan alike.
TEST_F(ShapingTest, LongLinesShapeWithoutDeepRecursion) {
  // Whether an Allah becomes a ligature depends on what follows, here another Allah, 50,000 in a
  // row. With nothing after the last one it stands alone, so the one before is followed by a
  // ligature, and so on back to row 0 at the start. With a meem at the end the last one is spelt
  // out and begins with a joining alef, so the one before falls too, until position 0 gives row
  // 11, the alef.
  CP text;
  for (int i = 0; i < 50000; ++i) text += kAllah;
  const CP shaped = CharSetControl::control().displayString(std::u32string_view(text));
  EXPECT_EQ(shaped, CP(50000, U'\uFDF2'));
  EXPECT_EQ(CharSetControl::control().getChar(text, 0), 0);
  EXPECT_EQ(CharSetControl::control().getChar(text + U"\u0645", 0), 11);  // alef: last one joins
}

// ---------------------------------------------------------------------------- table

TEST(CharSetTable, RowsFollowTheCodePointRuns) {
  const auto& rows = CharSetControl::control().mCharSet();
  ASSERT_EQ(rows.size(), static_cast<size_t>(CharSetControl::kRowCount));
  // The forms go by neighbour: n with none, r joined to the letter before, which is drawn on its
  // right, l to the one after, rl to both; 0 means that none is listed. Class 6 joins on both
  // sides, 2 only to the letter before, 0 on neither. Marks are 8, spaces and punctuation 16, and
  // digits 48, which contains the 16.
  struct Row {
    int number;  // 1-based, as the rows are usually counted
    CP input;
    int cls;
    char32_t n, r, l, rl;
  };
  // Digits are checked at row 75 and row 84, marks at 89 and 97: a row lost or doubled in between
  // would shift the later ones and fail here. Brackets list their counterpart as the form to draw,
  // since reversal swaps their sides.
  const std::vector<Row> expected = {
      {1, kAllah, 0, 0xFDF2, 0, 0, 0},
      {2, U"\u0621", 0, 0x0621, 0, 0, 0},
      {3, U"\u0644\u0622", 2, 0xFEF5, 0xFEF6, 0, 0},
      {6, U"\u0644\u0627", 2, 0xFEFB, 0xFEFC, 0, 0},
      {7, U"\u0622", 2, 0xFE81, 0xFE82, 0, 0},
      {11, U"\u0626", 6, 0xFE89, 0xFE8A, 0xFE8B, 0xFE8C},
      {32, U"\u0641", 6, 0xFED1, 0xFED2, 0xFED3, 0xFED4},
      {41, U"\u064A", 6, 0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4},
      {42, U"\uFB50", 2, 0xFB50, 0xFB51, 0, 0},
      {44, U"\u067E", 6, 0xFB56, 0xFB57, 0xFB58, 0xFB59},
      {60, U"\u0691", 2, 0xFB8C, 0xFB8D, 0, 0},
      {67, U"\uFBA0", 2, 0xFBA2, 0xFBA3, 0, 0},
      {70, U"\u06BE", 6, 0xFBAA, 0xFBAB, 0xFBAC, 0xFBAD},
      {72, U"\u06D3", 2, 0xFBB0, 0xFBB1, 0, 0},
      {73, U"\u06CC", 6, 0xFBFC, 0xFBFD, 0xFBFE, 0xFBFF},
      {74, U"\u061F", 0, 0x061F, 0, 0, 0},
      {75, U"0", 48, U'0', 0, 0, 0},
      {84, U"9", 48, U'9', 0, 0, 0},
      {85, U"(", 16, U')', 0, 0, 0},
      {86, U")", 16, U'(', 0, 0, 0},
      {87, U"?", 16, 0x061F, 0, 0, 0},
      {88, U";", 16, 0x061B, 0, 0, 0},
      {89, U"\u064E", 8, 0, 0, 0, 0},
      {97, U"\u0652", 8, 0, 0, 0, 0},
      {98, U" ", 16, 0, 0, 0, 0},
      {102, U"\u060C", 16, 0, 0, 0, 0},
      {118, U"=", 16, 0, 0, 0, 0},
      {119, U"\u0640", 6, 0x0640, 0x0640, 0x0640, 0x0640},
  };
  for (const Row& e : expected) {
    const arCharSet& row = rows[e.number - 1];
    EXPECT_EQ(Hex(row.sChar), Hex(e.input)) << "row " << e.number;
    EXPECT_EQ(row.cls(), e.cls) << "row " << e.number;
    EXPECT_EQ(row.charSize, static_cast<int>(e.input.size())) << "row " << e.number;
    EXPECT_EQ(row.nChar, e.n) << "row " << e.number;
    EXPECT_EQ(row.rChar, e.r) << "row " << e.number;
    EXPECT_EQ(row.lChar, e.l) << "row " << e.number;
    EXPECT_EQ(row.rlChar, e.rl) << "row " << e.number;
  }
}

// The index must find the same first row as scanning every row, for every BMP code point
// in every context that can change the answer: alone, before each second character of a
// multi-character row, and behind a ligature (whose stand-alone test looks at it).
TEST(CharSetTable, IndexedLookupEqualsTheScanForEveryCodePoint) {
  const CharSetControl& c = CharSetControl::control();
  // What follows the first code point in each longer row. Put behind every code point below, these
  // reach the rows that a single character cannot match.
  std::vector<CP> seconds;
  for (const arCharSet& row : c.mCharSet())
    if (row.charSize > 1) seconds.push_back(row.sChar.substr(1));
  int mismatches = 0;
  // The index is told through after which row comes behind a ligature, with -1 for none, whereas
  // the scan finds that out itself. Just the first ten differences are printed, so a broken index
  // does not flood the log.
  auto check = [&](const CP& t, int p, int after) {
    const int indexed = c.indexedChar(t, p, after), scanned = c.getChar(t, p);
    if (indexed != scanned && ++mismatches <= 10)
      ADD_FAILURE() << "text " << Hex(t) << " at " << p << ": index " << indexed << ", scan " << scanned;
  };
  for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
    const CP one(1, cp);
    check(one, 0, -1);
    for (const CP& rest : seconds) check(one + rest, 0, c.getChar(one + rest, 4));
    // Behind a ligature: the index is handed the row found behind it, as the shaper does.
    const CP behind = kAllah + one;
    check(behind, 0, c.indexedChar(behind, 4, -1));
  }
  EXPECT_EQ(mismatches, 0);
}

// Whole lines: the shaper's indexed path against the literal scan of every primitive, on
// random texts over an alphabet of every kind of character the table treats differently.
TEST(CharSetTable, IndexedShapingEqualsTheScanOnRandomLines) {
  const CharSetControl& c = CharSetControl::control();
  const CP alphabet =
      U"\u0627\u0644\u0647\u0622\u0623\u0625\u0628\u062F\u0621\u0629\u0645"
      U"\u064E\u0651\u0670\u0654\u0640\u06CC\uFB50 ab19()?;,.\u061F\u060C\u00AB\u00BB[\U0001F600";
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int n = 0; n < 1500; ++n) {
    CP line;
    const int len = length(rng);
    for (int i = 0; i < len; ++i) line.push_back(alphabet[pick(rng)]);
    // Whole words now and then, so ligatures and lam-alef pairs come up often.
    if (n % 3 == 0) line.insert(std::min(line.size(), static_cast<size_t>(len / 2)), kAllah);
    for (bool rtl : {true, false}) {
      csRes indexed;
      c.parsingSegments(utf8::Encode(line), indexed, rtl);
      const std::vector<strIndex> scanned = c.referenceSegments(line, rtl);
      ASSERT_EQ(indexed.strIndexs.size(), scanned.size()) << Hex(line) << " rtl " << rtl;
      for (size_t i = 0; i < scanned.size(); ++i) {
        const strIndex& a = indexed.strIndexs[i];
        const strIndex& b = scanned[i];
        ASSERT_TRUE(a.str == b.str && a.leftToRight == b.leftToRight && a.orginalSize == b.orginalSize &&
                    a.strSize == b.strSize && a.strPos == b.strPos)
            << Hex(line) << " rtl " << rtl << " segment " << i;
      }
      // The expected answer walks the line match by match. Marks (8) and classes containing 16, so
      // digits too, are passed over; the first other match is a letter and gives false. So "1 ("
      // is true, and false with a beh added.
      EXPECT_EQ(c.englishOnly(utf8::Encode(line)), [&] {
        for (int p = 0;;) {
          auto f = c.checkFirstChar(line, static_cast<int>(line.size()), p);
          if (f.row < 0) return true;
          const int cls = c.matchRows()[f.row].cls();
          if (cls != 8 && !(cls & 16)) return false;
          p = f.pos + c.matchRows()[f.row].charSize;
        }
      }()) << Hex(line);
    }
  }
}

// A row must begin with a code point up to U+FFFF, so both texts are turned down with -1 and one
// error each. The table is shared, so an accepted row could change the results of other tests.
TEST(CharSetTable, RowsThatCouldNotBeMatchedAreRefused) {
  CharSetControl& c = CharSetControl::control();
  engine::LogCapture log;
  const CP astral = U"\U0001F600";
  EXPECT_EQ(c.addNewChar(U"", 0x41, 0, 0, 0, charLinkAndDirection::NotLinkable), -1);
  EXPECT_EQ(c.addNewChar(astral, 0x41, 0, 0, 0, charLinkAndDirection::NotLinkable), -1);
  EXPECT_EQ(log.messages(engine::LogLevel::Error),
            std::vector<std::string>(2, "Arabic shaping table: a row needs a text starting in the BMP"));
  EXPECT_EQ(c.mCharSet().size(), static_cast<size_t>(CharSetControl::kRowCount));
}

TEST(CharSetTable, PrimitivesOnSmallTexts) {
  const CharSetControl& c = CharSetControl::control();
  // Indices: a 0, b 1, lam 2, alef 3, fatha 4, beh 5, space 6, digits 7 and 8; the length is 9.
  // Row numbers count from 0 here, so 5 is the sixth row, lam-alef, and 12 the thirteenth, beh.
  const CP text = U"ab\u0644\u0627\u064E\u0628 12";
  EXPECT_EQ(c.checkFirstChar(text).row, 5);  // lam-alef at 2
  EXPECT_EQ(c.checkFirstChar(text).pos, 2);
  EXPECT_EQ(c.checkFirstChar(text, static_cast<int>(text.size()), 9).row, -1);
  EXPECT_EQ(c.dStrpos(text, 12, 0, static_cast<int>(text.size())), 5);  // beh
  EXPECT_EQ(c.dStrpos(text, 12, 6, static_cast<int>(text.size())), -1);
  // Marks are skipped when the mask asks for it; otherwise the mark's own class comes back.
  EXPECT_EQ(c.checkNextChar(text, static_cast<int>(text.size()), 4, 8), 6);
  // 24 contains the 8 as well, yet the fatha's class comes back: sharing a bit with the mask is
  // not enough to be skipped.
  EXPECT_EQ(c.checkNextChar(text, static_cast<int>(text.size()), 4, 24), 8);
  EXPECT_EQ(c.checkNextChar(text, static_cast<int>(text.size()), 9, 8), 0);  // past the end
  // The space and both digits have the 16 in their class, so the run from 6 is 3 long; the letter
  // a starts none.
  EXPECT_EQ(c.checknoDirectionLen(text, 6), 3);
  EXPECT_EQ(c.checknoDirectionLen(text, 0), 0);
  EXPECT_TRUE(c.dStrNext(text, 9));
  EXPECT_FALSE(c.dStrNext(text, 5));
}

}  // namespace
}  // namespace hikaya
