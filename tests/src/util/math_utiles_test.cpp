/*
 * Checks rounding to the even neighbour and the rectangle and range helpers, mostly through tables
 * of inputs and expected results. Rectangles are given as x, y, width and height with y growing
 * downwards. The tests pin down which edges count as inside, since that differs from one helper to
 * another.
 */
#include "src/util/math_utiles.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/platform/log.h"

namespace hikaya {
namespace {

using engine::Rect;

TEST(RoundToEvenInt, RoundsHalvesToTheEvenNeighbourAndSaturates) {
  struct Case {
    double value;
    int expected;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {2.4999, 2},
      {2.5001, 3},
      {0.5, 0},
      {-0.5, 0},
      {1.5, 2},
      {7.0, 7},
      {1e12, std::numeric_limits<int>::max()},
      {-1e12, std::numeric_limits<int>::min()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values beyond int stop at
  // its limits and a NaN gives 0, where a plain cast would be undefined.
  for (const Case& c : cases) EXPECT_EQ(RoundToEvenInt(c.value), c.expected) << c.value;
}

TEST(MATHUTILES, ContainsIncludesTheEdgesOfTheOuterRectangle) {
  struct Case {
    Rect outer, inner;
    bool expected;
  } cases[] = {
      {{10, 10, 100, 100}, {50, 50, 60, 60}, true},
      {{10, 10, 100, 100}, {10, 10, 100, 100}, true},  // same rectangle
      {{0, 0, 10, 10}, {5, 5, 10, 10}, false},         // sticks out right and below
      {{10, 10, 100, 100}, {9, 50, 10, 10}, false},    // sticks out left
  };
  // In the first row the inner rectangle ends at 50 + 60 = 110, exactly the outer edge at 10 +
  // 100, and still counts as contained.
  for (const Case& c : cases) EXPECT_EQ(MATHUTILES::Contains(c.outer, c.inner), c.expected);
}

TEST(MATHUTILES, CornersFollowScreenOrientationWithYDown) {
  // The right edge is 1 + 10 = 11 and the bottom edge 2 + 20 = 22. The four different numbers show
  // up any mix of axis or size.
  const Rect r{1, 2, 10, 20};
  EXPECT_EQ(MATHUTILES::TopLeft(r), glm::vec2(1, 2));
  EXPECT_EQ(MATHUTILES::TopRight(r), glm::vec2(11, 2));
  EXPECT_EQ(MATHUTILES::buttomRight(r), glm::vec2(11, 22));
  EXPECT_EQ(MATHUTILES::buttomLeft(r), glm::vec2(1, 22));
  // Scaling multiplies the position as well as the size, so the rectangle also moves away from the
  // origin.
  EXPECT_EQ(MATHUTILES::Scale(r, 2), Rect(2, 4, 20, 40));
  EXPECT_EQ(MATHUTILES::bounds(nullptr), Rect());
}

TEST(MATHUTILES, PointsOnTheRightAndBottomEdgesBelongToTheNeighbour) {
  // Left and top edges are inside, right and bottom edges outside. Rectangles laid side by side
  // therefore do not both claim a point on their common edge.
  const Rect r{0, 0, 10, 10};
  EXPECT_TRUE(MATHUTILES::ContainsPoint(r, {0, 0}));
  EXPECT_TRUE(MATHUTILES::ContainsPoint(r, {9.99f, 9.99f}));
  EXPECT_FALSE(MATHUTILES::ContainsPoint(r, {10, 5}));
  EXPECT_FALSE(MATHUTILES::ContainsPoint(r, {5, 10}));
}

TEST(MATHUTILES, CollideNeedsACornerOfOneInsideTheOther) {
  struct Case {
    Rect a, b;
    bool expected;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true},  // overlapping corners
      {{0, 0, 10, 10}, {2, 2, 3, 3}, true},    // the second inside the first
      {{2, 2, 3, 3}, {0, 0, 10, 10}, true},    // the first inside the second
      {{0, 4, 10, 2}, {4, 0, 2, 10}, false},   // a plus sign: no corner inside
      {{0, 0, 10, 10},
       {10, 0, 10, 10},
       true},  // side by side: the first's right corners lie on the second's left edge
      {{0, 0, 10, 10}, {20, 20, 5, 5}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MATHUTILES::Collide(c.a, c.b), c.expected);
    // Swapping the arguments must not change the answer. In the side-by-side row the first's
    // corner (10, 0) lies in the second, but no corner of the second lies in the first, so corners
    // have to be tried both ways.
    EXPECT_EQ(MATHUTILES::Collide(c.b, c.a), c.expected);
  }
}

TEST(MATHUTILES, ScaleNumberToRoundsHalfToEvenAndRefusesAZeroMaximum) {
  struct Case {
    int score, oldMax, newMax, expected;
  } cases[] = {
      {5, 10, 100, 50}, {1, 4, 10, 2} /* 2.5 */, {3, 4, 10, 8} /* 7.5 */, {7, 7, 3, 3}, {-1, 2, 5, -2}};
  // The result is score × newMax / oldMax with halves going to even: 3 × 10 / 4 = 7.5 gives 8, and
  // -1 × 5 / 2 = -2.5 gives -2.
  for (const Case& c : cases) EXPECT_EQ(MATHUTILES::ScaleNumberTo(c.score, c.oldMax, c.newMax), c.expected);

  engine::LogCapture log;
  // A zero maximum leaves nothing to divide by, so the result is 0 and the reason goes to the log.
  EXPECT_EQ(MATHUTILES::ScaleNumberTo(3, 0, 10), 0);
  EXPECT_TRUE(log.contains("cannot scale 3 from a maximum of 0"));
}

TEST(MATHUTILES, IsWithinIncludesBothEnds) {
  EXPECT_TRUE(MATHUTILES::IsWithin(1, 1, 3));
  EXPECT_TRUE(MATHUTILES::IsWithin(3, 1, 3));
  EXPECT_FALSE(MATHUTILES::IsWithin(0, 1, 3));
  EXPECT_FALSE(MATHUTILES::IsWithin(4, 1, 3));
}

}  // namespace
}  // namespace hikaya
