/*
 * Checks the conversions between hex text, byte colours and float colours, and the distance
 * between two colours. Parsing comes in two forms that must agree on what they refuse: one reports
 * success and writes to an output, the other returns a fallback given by the caller.
 */
#include "src/util/color_utiles.h"

#include <gtest/gtest.h>

namespace hikaya {
namespace {

using engine::Color;
using engine::Color32;

TEST(COLORUTILES, ReadsEveryAcceptedHexLength) {
  struct Case {
    const char* text;
    Color32 expected;
  } cases[] = {
      {"#F80", {255, 136, 0, 255}},          {"F80C", {255, 136, 0, 204}},
      {"#FF8800", {255, 136, 0, 255}},       {"FF880080", {255, 136, 0, 128}},
      {"#ff8800", {255, 136, 0, 255}},       {"#aBcDeF01", {0xAB, 0xCD, 0xEF, 0x01}},
      {"#1234567", {0x11, 0x22, 0x33, 255}},  // seven digits: the first three, doubled
  };
  // Short forms double each digit: F80C reads as FF 88 00 CC, which gives alpha 204. Without alpha
  // digits, alpha is 255.
  for (const Case& c : cases) {
    Color32 out{1, 2, 3, 4};
    EXPECT_TRUE(COLORUTILES::tryHexToColor(c.text, out)) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(COLORUTILES, RefusesTextOutsideThePatternWithTransparentBlack) {
  for (const char* text :
       {"#GG0000", "", "#", "FF", "#12345", "#123456789", "##FFF", " FFF", "FFF ", "FF880080\n"}) {
    // The output starts with values that no row expects, so the zeros checked below must have been
    // written by the refusal itself.
    Color32 out{1, 2, 3, 4};
    EXPECT_FALSE(COLORUTILES::tryHexToColor(text, out)) << text;
    EXPECT_EQ(out, Color32(0, 0, 0, 0)) << text;
    EXPECT_EQ(COLORUTILES::HexToColor(text, {9, 8, 7, 6}), Color32(9, 8, 7, 6)) << text;
  }
}

TEST(COLORUTILES, HexTextRoundTripsAndIsUpperCase) {
  EXPECT_EQ(COLORUTILES::ColorToHex({255, 127, 0, 255}), "#FF7F00FF");
  EXPECT_EQ(COLORUTILES::ColorToHex({0, 10, 171, 1}), "#000AAB01");
  // In hex these bytes are 12 34 56 78, all different, so swapped channels or digits would break
  // the round trip.
  const Color32 c{18, 52, 86, 120};
  EXPECT_EQ(COLORUTILES::HexToColor(COLORUTILES::ColorToHex(c), {}), c);
}

TEST(COLORUTILES, FloatColoursClampAndTruncateToBytes) {
  EXPECT_EQ(COLORUTILES::ToColor32(Color(1, 0.5f, 0, 1)), Color32(255, 127, 0, 255));
  // Values are clamped to the range 0 to 1 and the fraction is cut off, not rounded: 0.999 × 255 =
  // 254.7 gives 254, and 0.0039 × 255 = 0.99 gives 0.
  EXPECT_EQ(COLORUTILES::ToColor32(Color(-1, 2, 0.999f, 0.0039f)), Color32(0, 255, 254, 0));
}

TEST(COLORUTILES, DistanceCountsAlphaToo) {
  // Four channels each differ by 1, and the square root of 4 is 2. Without alpha the result would
  // be about 1.73.
  EXPECT_FLOAT_EQ(COLORUTILES::Distance(Color(0, 0, 0, 0), Color(1, 1, 1, 1)), 2.0f);
  EXPECT_FLOAT_EQ(COLORUTILES::Distance(Color(0.2f, 0.4f, 0, 1), Color(0.2f, 0.4f, 0, 1)), 0.0f);
}

}  // namespace
}  // namespace hikaya
