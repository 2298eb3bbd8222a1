// The text layer file the generator writes: its words as the reader counts them, the check
// that keeps the Arabic vowelled, and the file itself.

#include "text_layer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace content {
namespace {

// Rows compare whole vectors, so order, count and exact UTF-8 bytes must match. Quotes, the
// ellipsis and vowel marks stay attached because only ASCII whitespace parts words, and blank text
// gives no words rather than one empty word.
TEST(CaptionWords, AreRunsOfNonSpaceWithTheirPunctuationAndMarks) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"“Hello, kite!” sang a bird.", {"“Hello,", "kite!”", "sang", "a", "bird."}},
      {"  two\tspaces  and\na line ", {"two", "spaces", "and", "a", "line"}},
      {"فِي بَيْتٍ صَغِيرٍ… «هَاوْ!»", {"فِي", "بَيْتٍ", "صَغِيرٍ…", "«هَاوْ!»"}},
      {"…right into it", {"…right", "into", "it"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptionWords(c.text), c.words) << c.text;
}

TEST(CodePoints, ReadBrokenSequencesAsReplacementCharacters) {
  // The three characters take one, two and three bytes, so each of those lengths is decoded once.
  EXPECT_EQ(CodePoints("aب…"), (std::vector<uint32_t>{'a', 0x628, 0x2026}));
  EXPECT_EQ(CodePoints("\xD8"), (std::vector<uint32_t>{0xFFFD})) << "cut short at the end";
  // The literal is in two pieces because a hex escape takes in every hex digit after it, and the
  // letter a is one. The a must survive: only the broken lead byte is replaced.
  EXPECT_EQ(CodePoints("\xD8"
                       "a"),
            (std::vector<uint32_t>{0xFFFD, 'a'}))
      << "a lead byte without its follower";
  EXPECT_EQ(CodePoints("\x80z"), (std::vector<uint32_t>{0xFFFD, 'z'})) << "a stray continuation byte";
}

// The word فِي sits exactly on the limit: two letters need one mark and it has one. مَدرسة has
// five letters, needs two marks and has one, so it is reported.
TEST(LacksVowelMarks, KnowsAVowelledWordFromABareOne) {
  const struct {
    const char* word;
    bool lacks;
  } cases[] = {
      {"الشَّمْسُ", false},                      // the article's alif and its silent lam take no mark
      {"إِلَى", false},                        // nor a final alif maqsura
      {"فِي", false},                         // nor a long vowel
      {"«مَرْحَبًا!»", false},                   // punctuation does not count
      {"الشمس", true},     {"مَدرسة", true},  // one mark on a word of five letters
      {"Hello,", false},                     // no Arabic letters at all
      {"…", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LacksVowelMarks(c.word), c.lacks) << c.word;
}

// The two books lie on either side of the 100-page switch, so the same page 7 gets two digits and
// then three.
TEST(NarrationName, IsNumberedLikeThePageImages) {
  Book book;
  book.pages.resize(20);
  EXPECT_EQ(NarrationName(book, 7), "Narration_07.ogg");
  book.pages.resize(120);
  EXPECT_EQ(NarrationName(book, 7), "Narration_007.ogg");
}

TEST(TextLayerJson, ListsEveryStoryPageWithItsNarrationWhereThereIsOne) {
  Book book;
  book.pages = {P("Say \"hi\" \\ wave.", "قُلْ مَرْحَبًا.", Sky::Day, H(390)),
                P("Two words.", "كَلِمَتَانِ.", Sky::Day, H(390))};
  // The first entry's empty clip name means no narration. The times are exact in binary and within
  // three decimals, so they come back unchanged.
  const std::vector<PageNarration> narrations = {{}, {"Narration_02.ogg", {{0, 0.25}, {0.25, 0.5}}}};
  rapidjson::Document doc;
  // Parsing the output with a real JSON reader also proves the escaping, since the quotes and
  // backslash must come back as they were.
  doc.Parse(TextLayerJson(book, narrations).c_str());
  ASSERT_FALSE(doc.HasParseError());
  const auto& pages = doc["pages"];
  ASSERT_EQ(pages.Size(), 2u) << "no entry for the cover";
  EXPECT_EQ(pages[0]["page"].GetInt(), 1);
  EXPECT_STREQ(pages[0]["caption"].GetString(), "Say \"hi\" \\ wave.");
  EXPECT_STREQ(pages[0]["translation"].GetString(), "قُلْ مَرْحَبًا.");
  EXPECT_FALSE(pages[0].HasMember("narration")) << "a page without a clip names none";
  EXPECT_FALSE(pages[0].HasMember("words"));
  EXPECT_EQ(pages[1]["page"].GetInt(), 2);
  EXPECT_STREQ(pages[1]["narration"].GetString(), "Narration_02.ogg");
  const auto& words = pages[1]["words"];
  ASSERT_EQ(words.Size(), 2u);
  EXPECT_DOUBLE_EQ(words[1][0].GetDouble(), 0.25);
  EXPECT_DOUBLE_EQ(words[1][1].GetDouble(), 0.5);

  // This replaces the parsed tree, so the references taken above must not be used after it, and
  // the page is looked up again.
  doc.Parse(TextLayerJson(book, {}).c_str());
  ASSERT_FALSE(doc.HasParseError());
  EXPECT_FALSE(doc["pages"][1].HasMember("narration")) << "without narrations, captions alone";
}

}  // namespace
}  // namespace content
