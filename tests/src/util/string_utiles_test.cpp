/*
 * Runs the text helpers over tables of inputs and expected outputs: base64 of UTF-8 text in both
 * directions, repair of malformed UTF-8, and number patterns with minimum widths. The helpers are
 * static and the tests share no state, so their order does not matter. Undecodable base64 is also
 * checked through the captured log.
 */
#include "src/util/string_utiles.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"

namespace hikaya {
namespace {

TEST(STRINGUTILES, EncodesUtf8AsPaddedBase64AndBack) {
  struct Case {
    const char* text;
    const char* base64;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8", "2YPYqtin2Kg="},  // an Arabic word, 8 bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(STRINGUTILES::Encode(c.text), c.base64);
    EXPECT_EQ(STRINGUTILES::Decode(c.base64), c.text);
  }
}

TEST(STRINGUTILES, DecodingTextThatIsNoBase64LogsAndGivesNothing) {
  engine::LogCapture log;
  // The first four characters alone would decode to "foo", so the empty result shows that no
  // partial text is returned.
  EXPECT_EQ(STRINGUTILES::Decode("Zm9v!"), "");
  EXPECT_TRUE(log.contains("cannot decode base64 text of 5 characters"));
}

TEST(STRINGUTILES, MalformedUtf8BecomesReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  // A malformed sequence gives one replacement, not one per byte: the three surrogate bytes become
  // a single r.
  struct Case {
    std::string bytes, expected;
  } cases[] = {
      {"ok", "ok"},
      {"a\xFF"
       "b",
       "a" + r + "b"},                           // a byte no sequence starts with
      {"\xC3", r},                               // truncated
      {"\xC0\xAF", r},                           // overlong
      {"\xED\xA0\x80", r},                       // a surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // outside the basic plane, valid
  };
  for (const Case& c : cases) EXPECT_EQ(STRINGUTILES::SanitizeUtf8(c.bytes), c.expected);
}

}  // namespace
}  // namespace hikaya

namespace hikaya {
namespace {

TEST(STRINGUTILES, FormatsNumbersWithMinimumWidths) {
  // Doubled braces stand for literal ones, an unclosed placeholder is left as it is, and the minus
  // sign does not count towards the width.
  struct Case {
    const char* format;
    int number;
    const char* text;
  } cases[] = {
      {"1_Page_{0:00}", 7, "1_Page_07"},  {"1_Page_{0:000}", 7, "1_Page_007"},
      {"1_Page_{0:00}", 1000, "1_Page_1000"},  // a minimum, not a cut
      {"p{0:00}", -1, "p-01"},            {"{0}", -2147483647 - 1, "-2147483648"},
      {"{{{0}}}", 5, "{5}"},              {"open {0", 5, "open {0"},
  };
  for (const Case& c : cases) EXPECT_EQ(STRINGUTILES::FormatNumber(c.format, c.number), c.text) << c.format;
}

}  // namespace
}  // namespace hikaya
