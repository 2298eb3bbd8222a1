/*
 * Checks the maths under the tweens: ApplyEasing, which turns progress into a shaped factor, and
 * AnimationCurve, which interpolates between keys. Both are called directly, with no engine, clock
 * or scene, so the tests share no state. The expected numbers come from the curve formulas and can
 * be recomputed by hand.
 */
#include "engine/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/tween/animation_curve.h"

namespace engine {
namespace {

TEST(Easing, EachMethodAtQuarterPoints) {
  struct Case {
    TweenMethod method;
    float at0, at25, at50, at100;
  };
  // The in and out shapes mirror each other: EaseIn at 0.5 is 1 - 0.7071068 = 0.2928932 and
  // BounceIn at 0.5 is 1 - 0.765625 = 0.234375. EaseInOut at 0.25 is half of EaseIn at 0.5.
  const Case cases[] = {
      {TweenMethod::Linear, 0, 0.25f, 0.5f, 1},
      {TweenMethod::EaseIn, 0, 0.0761205f, 0.2928932f, 1},
      {TweenMethod::EaseOut, 0, 0.3826834f, 0.7071068f, 1},
      {TweenMethod::EaseInOut, 0, 0.1464466f, 0.5f, 1},
      {TweenMethod::BounceIn, 0, 0.02734375f, 0.234375f, 1},
      {TweenMethod::BounceOut, 0, 0.47265625f, 0.765625f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.method));
    // The ends are compared without tolerance, because a factor a hair short of 1 would leave a
    // finished tween beside its target.
    EXPECT_EQ(ApplyEasing(c.method, 0), c.at0);
    EXPECT_NEAR(ApplyEasing(c.method, 0.25f), c.at25, 1e-5);
    EXPECT_NEAR(ApplyEasing(c.method, 0.5f), c.at50, 1e-5);
    EXPECT_EQ(ApplyEasing(c.method, 1), c.at100);
    // Progress outside 0..1 is clamped before shaping.
    EXPECT_EQ(ApplyEasing(c.method, -0.5f), 0.0f);
    EXPECT_EQ(ApplyEasing(c.method, 1.5f), 1.0f);
  }
}

TEST(Easing, SteeperCurvesSharpenOnlyTheEases) {
  EXPECT_NEAR(ApplyEasing(TweenMethod::EaseIn, 0.5f, true), 0.2928932f * 0.2928932f, 1e-5);
  EXPECT_NEAR(ApplyEasing(TweenMethod::EaseOut, 0.5f, true), 1 - 0.2928932f * 0.2928932f, 1e-5);
  // The squaring happens within each half: 2 * 0.1464466 * 0.1464466 is about 0.0429, half of the
  // steeper EaseIn at 0.5.
  EXPECT_NEAR(ApplyEasing(TweenMethod::EaseInOut, 0.25f, true), 2 * 0.1464466f * 0.1464466f, 1e-5);
  EXPECT_EQ(ApplyEasing(TweenMethod::Linear, 0.25f, true), 0.25f);
  EXPECT_EQ(ApplyEasing(TweenMethod::BounceOut, 0.25f, true), ApplyEasing(TweenMethod::BounceOut, 0.25f));
}

TEST(Easing, BounceIsContinuousAcrossItsHops) {
  // The pieces of the bounce meet: no jump larger than the slope allows between close samples.
  for (float t = 0; t < 1; t += 0.001f) {
    EXPECT_LT(
        std::abs(ApplyEasing(TweenMethod::BounceOut, t + 0.001f) - ApplyEasing(TweenMethod::BounceOut, t)),
        0.02f)
        << t;
  }
}

TEST(AnimationCurve, EvaluatesBetweenAndOutsideItsKeys) {
  struct Case {
    const char* what;
    AnimationCurve curve;
    float time;
    float expected;
  };
  AnimationCurve loop = AnimationCurve::Linear(0, 0, 1, 1);
  loop.postWrapMode = WrapMode::Loop;
  AnimationCurve pingPong = AnimationCurve::Linear(0, 0, 1, 1);
  pingPong.postWrapMode = WrapMode::PingPong;
  pingPong.preWrapMode = WrapMode::PingPong;
  // The infinite outgoing tangent turns the segment into a step, so at 0.9 the value is still 2
  // instead of blending toward 5.
  AnimationCurve stepped{Keyframe(0, 2, 0, std::numeric_limits<float>::infinity()), Keyframe(1, 5)};
  // Segments are cubic and use the key tangents. The ease-in-out quarter is 3 * 0.0625 - 2 *
  // 0.015625 = 0.15625; the middle of the second segment is (1 + 3) / 2 + (1 - 2) / 8 = 1.875.
  const Case cases[] = {
      {"linear inside", AnimationCurve::Linear(0, 10, 2, 20), 0.5f, 12.5f},
      {"linear before start holds", AnimationCurve::Linear(0, 10, 2, 20), -1, 10},
      {"linear after end holds", AnimationCurve::Linear(0, 10, 2, 20), 3, 20},
      {"ease-in-out middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
      {"ease-in-out quarter is slow", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
      {"constant", AnimationCurve::Constant(0, 1, 7), 0.3f, 7},
      {"three keys, second segment", AnimationCurve{{0, 0, 0, 1}, {1, 1, 1, 1}, {2, 3, 2, 2}}, 1.5f, 1.875f},
      {"loop after end", loop, 1.25f, 0.25f},
      {"ping-pong after end comes back", pingPong, 1.25f, 0.75f},
      {"ping-pong before start", pingPong, -0.25f, 0.25f},
      {"stepped key holds its value", stepped, 0.9f, 2},
      {"single key everywhere", AnimationCurve{Keyframe(3, 4)}, -10, 4},
      {"empty curve", AnimationCurve{}, 0.5f, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5) << c.what;
}

TEST(AnimationCurve, KeysStayInTimeOrderAndOnePerTime) {
  AnimationCurve curve;
  // AddKey returns the index where the key landed, so the key at 0 also gets index 0 and pushes
  // the first one up. A time already taken gives -1 and keeps the old value.
  EXPECT_EQ(curve.AddKey(1, 10), 0);
  EXPECT_EQ(curve.AddKey(0, 0), 0);
  EXPECT_EQ(curve.AddKey(0.5f, 5), 1);
  EXPECT_EQ(curve.AddKey(0.5f, 99), -1);
  ASSERT_EQ(curve.length(), 3);
  EXPECT_EQ(curve.keys()[1].value, 5);

  curve.MoveKey(0, Keyframe(2, 20));  // moved past the others: re-sorted
  EXPECT_EQ(curve.keys().back().time, 2);
  curve.RemoveKey(0);
  curve.RemoveKey(7);  // out of range: ignored
  EXPECT_EQ(curve.length(), 2);

  // Duplicate times given to the constructor follow the same rule: the first key wins, so time 0
  // evaluates to 1.
  AnimationCurve duplicates{Keyframe(0, 1), Keyframe(0, 2), Keyframe(1, 3)};
  EXPECT_EQ(duplicates.length(), 2);
  EXPECT_EQ(duplicates.Evaluate(0), 1);
}

}  // namespace
}  // namespace engine
