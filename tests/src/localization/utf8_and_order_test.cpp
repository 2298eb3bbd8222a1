/*
 * Checks two text routines: UTF-8 conversion against a table of byte strings, and the resolving of
 * insertion positions against a plain replay on a vector.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "src/localization/insertion_order.h"
#include "src/localization/utf8.h"

namespace hikaya {
namespace {

// One U+FFFD stands for each ill-formed part, not for each byte: in E0 A0 z the A0 may follow E0,
// so both share one replacement and z survives, whereas 80 may not follow E0, so E0 80 AF gives
// three.
TEST(Utf8, DecodesWellFormedAndReplacesEachIllFormedSubpart) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string cps;
    bool clean;
  };
  // The stray continuation literal is split because a hex escape swallows every hex digit after
  // it, and b is one.
  const std::vector<Case> cases = {
      {"ascii", "ab", U"ab", true},
      {"two, three and four bytes", "\xD8\xA8\xEF\xBB\xBB\xF0\x9F\x98\x80", U"\u0628\uFEFB\U0001F600", true},
      {"stray continuation",
       "a\x80"
       "b",
       U"a\uFFFDb", false},
      {"truncated at the end", "\xD8", U"\uFFFD", false},
      {"truncated three-byte then ascii", "\xE0\xA0z", U"\uFFFDz", false},
      {"overlong two-byte", "\xC0\xAF", U"\uFFFD\uFFFD", false},
      {"overlong three-byte", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},
      {"encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"invalid lead byte", "\xFF", U"\uFFFD", false},
  };
  for (const Case& c : cases) {
    std::u32string out;
    EXPECT_EQ(utf8::Decode(c.bytes, out), c.clean) << c.name;
    EXPECT_EQ(out, c.cps) << c.name;
  }
  EXPECT_EQ(utf8::Encode(U"\u0628\U0001F600"), "\xD8\xA8\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8::Encode(std::u32string(1, char32_t(0xD800))), "\xEF\xBF\xBD");
}

// Replaying the insertions on a vector is the definition; both resolution strategies
// (direct for short lists, the free-slot tree for long ones) must agree with it.
TEST(InsertionOrder, MatchesReplayingTheInsertions) {
  // The fixed seed keeps the positions repeatable from run to run.
  std::mt19937 rng(7);
  // Shared by all sizes, so each call must cope with what a list of another length left behind.
  std::vector<int> order, tree;
  for (int n : {0, 1, 2, 5, kDirectInsertionLimit, kDirectInsertionLimit + 1, 1000, 4097}) {
    for (int bias = 0; bias < 3; ++bias) {
      std::vector<int> at(n);
      for (int k = 0; k < n; ++k) {
        // Mostly at the front or near it, as the shaper inserts, sometimes anywhere.
        if (bias == 0)
          at[k] = 0;
        else if (bias == 1)
          at[k] = std::uniform_int_distribution<int>(0, std::min(k, 3))(rng);
        else
          at[k] = std::uniform_int_distribution<int>(0, k)(rng);
      }
      // Positions 0, 0, 1 replay as [0], [1 0], [1 2 0]; at[k] may not exceed k, the number of
      // items already placed.
      std::vector<int> replay;
      for (int k = 0; k < n; ++k) replay.insert(replay.begin() + at[k], k);
      ResolveInsertionOrder(at, order, tree);
      EXPECT_EQ(order, replay) << "n " << n << " bias " << bias;
    }
  }
}

}  // namespace
}  // namespace hikaya
