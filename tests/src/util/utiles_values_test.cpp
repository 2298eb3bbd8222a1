// UTILES: texts, numbers, colours and colour bytes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/log.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

using engine::Color;
using engine::Color32;

// A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Rounding halves away from
// zero would give 3 for the first.
TEST(UTILES, ToIntRoundsHalvesToEven) {
  EXPECT_EQ(UTILES::ToInt(2.5f), 2);
  EXPECT_EQ(UTILES::ToInt(3.5f), 4);
  EXPECT_EQ(UTILES::ToInt(-2.5f), -2);
  EXPECT_EQ(UTILES::ToInt(2.6), 3);
  EXPECT_EQ(UTILES::ToInt(true), 1);
  EXPECT_EQ(UTILES::ToInt(false), 0);
}

// Space around the number and one sign are accepted. Anything else in the text, or a value that
// does not fit, gives the default of 7 and no partly read number. The lowest int is written as
// -2147483647 - 1 because 2147483648 is no int literal.
TEST(UTILES, IntegerTextsTakeSpacesAndASignOrGiveTheDefault) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"42", 42},  {"  42 ", 42}, {"\t-17\n", -17},  {"+5", 5},
      {"4x", 7},   {"", 7},       {"   ", 7},        {"+-5", 7},
      {"--5", 7},  {"4 2", 7},    {"2147483648", 7}, {"-2147483648", -2147483647 - 1},
      {"0x10", 7}, {"1.5", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(UTILES::ToInt(c.text, 7), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(UTILES::ToInt(static_cast<const char*>(nullptr), 7), 7);
  // Nine billion is beyond 32 bits, so it shows that the long version does not pass through an
  // int; twenty nines overflow 64 bits as well and give the default.
  EXPECT_EQ(UTILES::ToLong(" 9000000000 ", 1), 9'000'000'000LL);
  EXPECT_EQ(UTILES::ToLong("99999999999999999999", 1), 1);
  EXPECT_EQ(UTILES::ToLong(static_cast<const char*>(nullptr), 3), 3);
}

TEST(UTILES, FractionsClampsAndRanges) {
  // The fraction keeps the sign of its number: -1.25 gives -0.25, where subtracting the floor
  // would give 0.75.
  EXPECT_FLOAT_EQ(UTILES::Frec(-1.25f), -0.25f);
  EXPECT_FLOAT_EQ(UTILES::Frec(2.75f), 0.75f);
  EXPECT_FLOAT_EQ(UTILES::Clamp01(-3), 0);
  EXPECT_FLOAT_EQ(UTILES::Clamp01(0.4f), 0.4f);
  EXPECT_FLOAT_EQ(UTILES::Clamp01(7), 1);
  // Both ends belong to the range.
  EXPECT_TRUE(UTILES::Between(3, 3, 5));
  EXPECT_FALSE(UTILES::Between(6, 3, 5));
  EXPECT_TRUE(UTILES::Between(1.0f, 0.0f, 1.0f));
  EXPECT_TRUE(UTILES::Between(0.5f, 0, 1));  // mixed kinds read as floats
  // Reading 1.5 as an int would cut it to 1 and accept it, so the mixed call must compare as
  // floats.
  EXPECT_FALSE(UTILES::Between(1.5, 0, 1));
  EXPECT_FALSE(UTILES::Between(2, 0.0f, 1.5f));
  EXPECT_TRUE(UTILES::Between(glm::vec2(0, 1), 0, 1));
  // A vector is inside only when each of its components is: here x fits and y does not.
  EXPECT_FALSE(UTILES::Between(glm::vec2(0.5f, 1.5f), 0, 1));
  EXPECT_FALSE(UTILES::Between(glm::vec3(0.5f, 0.5f, 2), 0, 1));
  EXPECT_TRUE(UTILES::Between(glm::vec3(0.5f, 0.5f, 1), 0, 1));
}

TEST(UTILES, ListTextsNumberTheElements) {
  EXPECT_EQ(UTILES::toString(std::vector<int>{}, ","), "");
  // Each element is written as a space, its index in brackets, three spaces, its text and the
  // separator, so the separator also follows the last one. ToText puts line breaks only between
  // elements.
  EXPECT_EQ(UTILES::toString(std::vector<std::string>{"a", "b"}, ";"), " [0]   a; [1]   b;");
  EXPECT_EQ(UTILES::toString(std::vector<float>{0.5f, 2}, "|"), " [0]   0.5| [1]   2|");
  EXPECT_EQ(UTILES::ToText(std::vector<int>{1, 2, 3}), "1\n2\n3");
  EXPECT_EQ(UTILES::ToText(std::vector<bool>{true, false}), "True\nFalse");
  EXPECT_EQ(UTILES::ToText(std::vector<int>{}), "");
}

TEST(UTILES, NullOrEmptyTexts) {
  EXPECT_TRUE(UTILES::IsNullOrEmpty(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(UTILES::IsNullOrEmpty(""));
  EXPECT_TRUE(UTILES::IsNullOrEmpty(std::optional<std::string>()));
  // A text of one space is not empty; nothing is trimmed.
  EXPECT_FALSE(UTILES::IsNullOrEmpty(std::string(" ")));
  EXPECT_TRUE(UTILES::NotNullOrEmpty(std::string("x")));
  EXPECT_FALSE(UTILES::NotNullOrEmpty(""));
}

TEST(UTILES, HexAndPackedColours) {
  // Half of 255 is 127.5, which is cut to 127 or 7F and not rounded up to 80. The packed form
  // below does the same.
  EXPECT_EQ(UTILES::ToGUIHex(Color(1, 0.5f, 0, 1)), "#FF7F00FF");
  EXPECT_EQ(UTILES::ToGUIHex(Color32(1, 2, 254, 0)), "#0102FE00");
  // Alpha sits in the top byte, so an opaque colour sets the sign bit and the int is negative. It
  // is compared as unsigned to read the bytes in alpha, red, green, blue order.
  const int32_t red = UTILES::ToArgb(Color(1, 0, 0, 1));
  EXPECT_LT(red, 0);
  EXPECT_EQ(uint32_t(red), 0xFFFF0000u);
  EXPECT_EQ(uint32_t(UTILES::ToArgb(Color(0, 0.5f, 1, 0))), 0x00007FFFu);
}

// Bold goes outside italic, and both go outside the colour. Empty text stays empty without any
// tags, and a style number outside the known ones leaves the text plain.
TEST(UTILES, MarkupWrapsStylesAroundColours) {
  const Color32 red{255, 0, 0, 255};
  struct Case {
    std::string actual, expected;
  } cases[] = {
      {UTILES::Coloring("Hi", red), "<color=#FF0000FF>Hi</color>"},
      {UTILES::Coloring("", red), ""},
      {UTILES::Styling("Hi", FontStyle::Normal), "Hi"},
      {UTILES::Styling("Hi", FontStyle::Bold), "<b>Hi</b>"},
      {UTILES::Styling("Hi", FontStyle::Italic), "<i>Hi</i>"},
      {UTILES::Styling("Hi", FontStyle::BoldAndItalic), "<b><i>Hi</i></b>"},
      {UTILES::Styling("Hi", FontStyle(9)), "Hi"},
      {UTILES::Styling("", FontStyle::Bold), ""},
      {UTILES::Styling("Hi", false, false), "Hi"},
      {UTILES::Styling("Hi", true, true), "<b><i>Hi</i></b>"},
      {UTILES::Styling("Hi", false, true), "<i>Hi</i>"},
      {UTILES::Styling("Hi", red, true, false), "<b><color=#FF0000FF>Hi</color></b>"},
      {UTILES::Styling("", red, true, true), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(UTILES, ColourBytesAreLittleEndianSinglesAfterACount) {
  EXPECT_EQ(UTILES::Serialize(std::vector<Color>{}), (std::vector<uint8_t>{0, 0}));
  // The count 1 is stored as 1, 0, low byte first. Then come four floats for the colour, and 1.0f,
  // which is 0x3F800000, appears as 0, 0, 0x80, 0x3F.
  EXPECT_EQ(UTILES::Serialize(std::vector<Color>{Color(1, 0, 0, 1)}),
            (std::vector<uint8_t>{1, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}));
  // A null list gives no bytes at all, while an empty list above gives a count of zero.
  EXPECT_FALSE(UTILES::Serialize(static_cast<const std::vector<Color>*>(nullptr)));
}

TEST(UTILES, ColourBytesRoundTripUpToTheLargestCount) {
  // With 256 colours the second count byte comes into use, and 4095 is the largest count accepted.
  for (size_t count : {size_t(1), size_t(3), size_t(256), size_t(4095)}) {
    std::vector<Color> colors;
    // Negative components and ones above 1 must come back unchanged, so nothing may be clamped or
    // turned into bytes on the way.
    for (size_t i = 0; i < count; ++i) colors.emplace_back(float(i) / 7, -float(i), 0.25f, 1e-3f * float(i));
    auto bytes = UTILES::Serialize(colors);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 2 + 16 * count);
    auto back = UTILES::DeserializeColor(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, colors) << count;
  }
}

TEST(UTILES, ColourBytesRefuseWhatTheFormatCannotHold) {
  engine::LogCapture log;
  EXPECT_FALSE(UTILES::Serialize(std::vector<Color>(4096)));
  EXPECT_TRUE(log.contains("cannot serialize 4096 colours, at most 4095 fit"));

  EXPECT_FALSE(UTILES::DeserializeColor(std::vector<uint8_t>{1}));
  EXPECT_TRUE(log.contains("cannot read colours from 1 bytes, the count needs 2"));
  EXPECT_FALSE(UTILES::DeserializeColor(static_cast<const std::vector<uint8_t>*>(nullptr)));
  EXPECT_TRUE(log.contains("cannot read colours from 0 bytes, the count needs 2"));

  // Two colours announced, one and a half present: the first is kept, the rest is clear.
  std::vector<uint8_t> bytes = *UTILES::Serialize(std::vector<Color>{Color(1, 0, 0, 1), Color(0, 1, 0, 1)});
  // This keeps the count, the first colour and the red and green of the second. That green is 1 in
  // the bytes, yet a clear colour is expected, so a colour cut short is dropped as a whole.
  bytes.resize(2 + 16 + 8);
  auto partial = UTILES::DeserializeColor(bytes);
  ASSERT_TRUE(partial);
  EXPECT_EQ(*partial, (std::vector<Color>{Color(1, 0, 0, 1), Color(0, 0, 0, 0)}));
  EXPECT_TRUE(log.contains("colour data holds 1 of its 2 colours"));
}

TEST(UTILES, UnixStampsBecomeLocalTimesAndOutOfRangeIsTheEpoch) {
  const DateTime t = UTILES::UnixTimeStampToDateTime(86'400'000);
  EXPECT_EQ(t.kind, DateTimeKind::Local);
  // The result is local time, so it is turned back to universal time before comparing, and the
  // test gives the same answer in every time zone. The stamp is exactly one day in milliseconds.
  EXPECT_EQ(t.ToUniversalTime(), DateTime(DateTime::kEpochTicks + DateTime::kTicksPerDay));

  engine::LogCapture log;
  // The first value is one millisecond before year 1 and the second is the first one of year
  // 10000; the two extremes would overflow if they were scaled to ticks unchecked.
  for (int64_t ms : {int64_t(-62'135'596'800'001), int64_t(253'402'300'800'000), INT64_MAX, INT64_MIN}) {
    const DateTime e = UTILES::UnixTimeStampToDateTime(ms);
    EXPECT_EQ(e, DateTime::Epoch());
    EXPECT_EQ(e.kind, DateTimeKind::Utc);
    EXPECT_TRUE(log.contains("time stamp " + std::to_string(ms) + " ms is outside the calendar"));
  }
  EXPECT_GT(UTILES::GetNow(), 1'600'000'000'000LL);  // after September 2020
}

}  // namespace
}  // namespace hikaya
