/*
 * Runs tweens on scene objects under a hand-stepped clock and checks which factors they produce,
 * when they stop and what they write to the transform. Each Step advances time; the tweener turns
 * it into a factor, shapes that by method and curve and hands it to OnUpdate. A probe subclass
 * records those calls, while position and scale tweens are judged by the transform they move.
 * Tweens must be set up before the Step meant to drive them.
 */
#include "engine/tween/ui_tweener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/tween/tween_position.h"
#include "engine/tween/tween_scale.h"
#include "tests/engine/tween/engine_fixture.h"

namespace engine {
namespace {

using testing_tween::EngineTest;

// Records what the base hands to its subclass.
class ProbeTween : public UITweener {
 public:
  struct Call {
    float factor;
    bool finished;
  };
  // Gains one entry per OnUpdate, whether a frame, Sample or ResetToBeginning caused it, so tests
  // read the last entry or clear the list to single out one step.
  std::vector<Call> calls;
  std::vector<float> factors() const {
    std::vector<float> out;
    for (auto& c : calls) out.push_back(c.factor);
    return out;
  }

 protected:
  void OnUpdate(float factor, bool isFinished) override { calls.push_back({factor, isFinished}); }
};

class UITweenerTest : public EngineTest {
 protected:
  ProbeTween* MakeProbe(float duration, UITweener::Style style = UITweener::Style::Once) {
    auto* go = SceneObject::Create("Probe");
    auto* tween = go->AddComponent<ProbeTween>();
    tween->duration = duration;
    tween->style = style;
    return tween;
  }
};

TEST_F(UITweenerTest, StylesOverQuarterSecondFrames) {
  struct Case {
    UITweener::Style style;
    int frames;
    std::vector<float> factors;
    bool enabledAfter;
  };
  // Quarters are exact in binary, so the factors can be compared with plain equality. Once stops
  // after four of its six frames. Loop reports 1 itself and wraps only beyond it, 1.25 becoming
  // 0.25. PingPong folds back at both ends: 1.25 becomes 0.75, and -0.25 becomes 0.25.
  const Case cases[] = {
      {UITweener::Style::Once, 6, {0.25f, 0.5f, 0.75f, 1.0f}, false},
      {UITweener::Style::Loop, 6, {0.25f, 0.5f, 0.75f, 1.0f, 0.25f, 0.5f}, true},
      {UITweener::Style::PingPong, 9, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    // Looping probes from earlier rows keep running in the same scene, but each has its own
    // record, so the rows do not mix.
    ProbeTween* tween = MakeProbe(1, c.style);
    Step(0.25, c.frames);
    EXPECT_EQ(tween->factors(), c.factors);
    EXPECT_EQ(tween->enabled(), c.enabledAfter);
    // Only a Once run ever reports itself finished, and only on its last call.
    for (size_t i = 0; i < tween->calls.size(); ++i)
      EXPECT_EQ(tween->calls[i].finished, c.style == UITweener::Style::Once && i + 1 == tween->calls.size());
  }
}

TEST_F(UITweenerTest, SixtyFramesOfOneSixtiethFinishAOneSecondTweenOnTheSixtieth) {
  ProbeTween* tween = MakeProbe(1);
  // One sixtieth has no exact binary form, so sixty additions can end slightly short of 1. The
  // tween must still finish on frame 60 with a factor of exactly 1, and not need a 61st.
  Step(1.0 / 60, 59);
  EXPECT_TRUE(tween->enabled());
  EXPECT_FALSE(tween->calls.back().finished);
  Step(1.0 / 60);
  EXPECT_FALSE(tween->enabled());
  EXPECT_TRUE(tween->calls.back().finished);
  EXPECT_EQ(tween->calls.back().factor, 1.0f);
  EXPECT_EQ(tween->calls.size(), 60u);
}

TEST_F(UITweenerTest, DelayHoldsTheStartAndCountsTheRestOfTheFrame) {
  ProbeTween* tween = MakeProbe(1);
  tween->delay = 0.5f;
  // Two frames use up the 0.5 s delay exactly, leaving nothing to play; the third then counts in
  // full as 0.25.
  Step(0.25, 2);
  EXPECT_TRUE(tween->calls.empty());
  Step(0.25);
  EXPECT_EQ(tween->factors(), std::vector<float>{0.25f});

  ProbeTween* uneven = MakeProbe(1);
  uneven->delay = 0.5f;
  Step(0.3, 2);  // 0.1 s of the second frame is past the delay
  ASSERT_EQ(uneven->calls.size(), 1u);
  EXPECT_NEAR(uneven->calls[0].factor, 0.1f, 1e-6);

  // A reset waits the delay again.
  tween->ResetToBeginning();
  // ResetToBeginning can itself produce a sample, so the record is cleared after the reset. The
  // next 0.25 s lies within the 0.5 s delay and must add nothing.
  tween->calls.clear();
  Step(0.25);
  EXPECT_TRUE(tween->calls.empty());
}

TEST_F(UITweenerTest, RealTimeTweensRunWhileGameTimeStandsStill) {
  ProbeTween* real = MakeProbe(1);
  real->ignoreTimeScale = true;
  ProbeTween* game = MakeProbe(1);
  game->ignoreTimeScale = false;
  // Both stand at 0.25 after this step. At scale 0 two more frames bring the real-time tween to
  // 0.75 and leave the other alone. At scale 0.5 a half-second frame is worth 0.25 s of game time,
  // which takes the game tween to 0.5.
  Step(0.25);  // both started
  Time::setTimeScale(0);
  Step(0.25, 2);
  EXPECT_FLOAT_EQ(real->tweenFactor(), 0.75f);
  EXPECT_FLOAT_EQ(game->tweenFactor(), 0.25f);
  Time::setTimeScale(0.5f);
  Step(0.5);
  EXPECT_FLOAT_EQ(game->tweenFactor(), 0.5f);
}

TEST_F(UITweenerTest, FinishIsAnnouncedOnceAfterTheLastSampleWithTheTweenAsCurrent) {
  ProbeTween* tween = MakeProbe(0.5f);
  std::vector<std::string> order;
  // Listeners run in the order they were added, after the tween has taken its final sample and
  // disabled itself, so they see the end state and are free to start it again.
  tween->onFinished.AddListener([&] {
    order.push_back("first");
    EXPECT_EQ(UITweener::current, tween);
    EXPECT_FALSE(tween->enabled());
    // This has to hold before back() is called, which is undefined on an empty vector.
    ASSERT_FALSE(tween->calls.empty());
    EXPECT_TRUE(tween->calls.back().finished);
  });
  tween->AddOnFinished([&] { order.push_back("second"); });
  // The tween ends on the second frame; the other two must bring neither another sample nor
  // another announcement.
  Step(0.25, 4);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(UITweener::current, nullptr);
  EXPECT_EQ(tween->calls.size(), 2u);
}

TEST_F(UITweenerTest, AListenerMayReplayTheTweenItWasToldAbout) {
  ProbeTween* tween = MakeProbe(0.5f);
  int finishes = 0;
  tween->AddOnFinished([&] { ADD_FAILURE() << "replaced by SetOnFinished"; });
  tween->SetOnFinished([&] {
    // The restart made inside the listener has to survive the rest of the finishing frame, so the
    // tween must not disable itself after notifying. The count limits the replay to the first
    // finish, and the reverse run then ends at 0 for good.
    if (++finishes == 1) UITweener::current->PlayReverse();
  });
  Step(0.25, 2);  // forward run ends, the listener sends it back
  EXPECT_TRUE(tween->enabled());
  Step(0.25, 2);
  EXPECT_EQ(finishes, 2);
  EXPECT_EQ(tween->calls.back().factor, 0.0f);
  EXPECT_FALSE(tween->enabled());
}

TEST_F(UITweenerTest, DirectionControls) {
  ProbeTween* tween = MakeProbe(1);
  Step(0.25, 2);
  EXPECT_EQ(tween->direction(), UITweener::Direction::Forward);
  tween->Toggle();  // on its way: reverses
  EXPECT_EQ(tween->direction(), UITweener::Direction::Reverse);
  // The amount per second is one over the duration, negative in reverse. Further down, 0.5 s gives
  // 2, and a zero duration gives 1000 instead of a division by zero.
  EXPECT_FLOAT_EQ(tween->amountPerDelta(), -1.0f);
  Step(0.25);
  EXPECT_FLOAT_EQ(tween->tweenFactor(), 0.25f);

  tween->ResetToBeginning();  // reverse: the beginning is 1
  EXPECT_EQ(tween->tweenFactor(), 1.0f);
  EXPECT_EQ(tween->calls.back().factor, 1.0f);

  // Toggle looks at the position as well as the direction: above 0 it reverses, at 0 it goes
  // forward.
  tween->setTweenFactor(0);
  tween->Toggle();  // sitting at 0: plays forward
  EXPECT_EQ(tween->direction(), UITweener::Direction::Forward);

  tween->duration = 0.5f;
  EXPECT_FLOAT_EQ(tween->amountPerDelta(), 2.0f);
  tween->duration = 0;
  EXPECT_FLOAT_EQ(tween->amountPerDelta(), 1000.0f);
}

TEST_F(UITweenerTest, SampleShapesTheClampedFactorByMethodThenCurve) {
  ProbeTween* tween = MakeProbe(1);
  tween->method = UITweener::Method::EaseInOut;
  tween->Sample(0.25f, false);
  EXPECT_NEAR(tween->calls.back().factor, 0.1464466f, 1e-5);
  // The factor 2 is clamped to 1 before it is shaped. The clamp applies to the input only, which
  // is why the curve below can return more than 1.
  tween->Sample(2.0f, true);
  EXPECT_EQ(tween->calls.back().factor, 1.0f);
  EXPECT_TRUE(tween->calls.back().finished);

  // A pop-in curve overshoots past 1 and the shaped factor follows it.
  tween->method = UITweener::Method::Linear;
  tween->animationCurve = AnimationCurve{Keyframe(0, 0, 0, 2.4f), Keyframe(0.5f, 1.2f), Keyframe(1, 1)};
  // Sampling right on the middle key gives its value, 1.2, whatever the tangents are.
  tween->Sample(0.5f, false);
  EXPECT_FLOAT_EQ(tween->calls.back().factor, 1.2f);
}

TEST_F(UITweenerTest, BeginReusesTheComponentAndRestartsIt) {
  auto* go = SceneObject::Create("Reused");
  ProbeTween* first = UITweener::Begin<ProbeTween>(go, 1);
  first->style = UITweener::Style::PingPong;
  first->method = UITweener::Method::EaseOut;
  first->animationCurve = AnimationCurve::Constant(0, 1, 0.5f);
  int heard = 0;
  first->onFinished.AddListener([&] { ++heard; });
  Step(0.25, 2);
  // Leaves the component disabled and half played, so the second Begin has to enable it and rewind
  // it as well as replace its settings.
  first->setEnabled(false);

  ProbeTween* second = UITweener::Begin<ProbeTween>(go, 2);
  EXPECT_EQ(second, first);
  EXPECT_EQ(go->GetComponents<ProbeTween>().size(), 1u);
  EXPECT_TRUE(second->enabled());
  EXPECT_EQ(second->tweenFactor(), 0.0f);
  EXPECT_EQ(second->duration, 2.0f);
  EXPECT_EQ(second->style, UITweener::Style::Once);
  EXPECT_EQ(second->animationCurve, UITweener::DefaultCurve());
  EXPECT_EQ(second->onFinished.runtimeListenerCount(), 0);
  EXPECT_EQ(second->method, UITweener::Method::EaseOut);  // kept: callers set it after Begin
  // Two one-second frames cover the new duration of 2. The listener from the first use was dropped
  // by Begin, so nothing is heard at the end.
  Step(1, 2);
  EXPECT_EQ(heard, 0);
  EXPECT_FALSE(second->enabled());
}

TEST_F(UITweenerTest, PositionTweenMovesLocallyOrInTheWorld) {
  auto* parent = SceneObject::Create("Parent");
  parent->transform()->setLocalPosition({100, 0, 0});
  auto* child = SceneObject::Create("Child", parent->transform());

  // Begin takes the current position as the start, so halfway from (0, 0, 0) is (0, 20, 0).
  TweenPosition* local = TweenPosition::Begin(child, 1, {0, 40, 0});
  Step(0.5);
  EXPECT_EQ(child->transform()->localPosition(), glm::vec3(0, 20, 0));
  Step(0.5);
  EXPECT_EQ(child->transform()->localPosition(), glm::vec3(0, 40, 0));
  EXPECT_FALSE(local->enabled());

  // The last argument switches to world space. The start is the parent's 100 plus the local (0,
  // 40, 0), and halfway to 300 is 200 in the world, which is 100 locally once the parent's offset
  // is taken off.
  TweenPosition* world = TweenPosition::Begin(child, 1, {300, 40, 0}, true);
  EXPECT_EQ(world, local);
  EXPECT_EQ(world->from, glm::vec3(100, 40, 0));  // the world position reached
  Step(0.5);
  EXPECT_EQ(child->transform()->position(), glm::vec3(200, 40, 0));
  EXPECT_EQ(child->transform()->localPosition(), glm::vec3(100, 40, 0));
}

TEST_F(UITweenerTest, PositionTweenIsUnclampedAndASecondBeginStartsWhereTheFirstGot) {
  auto* go = SceneObject::Create("Slide");
  TweenPosition* tween = TweenPosition::Begin(go, 1, {100, 0, 0});
  // The curve ends at 1.2, so a full sample lands at 100 * 1.2 = 120. At 0.25 it gives 0.3, so x
  // is 30 when the second Begin reads its start. That Begin also restores the default curve, hence
  // 15 halfway to 0.
  tween->animationCurve = AnimationCurve::Linear(0, 0, 1, 1.2f);
  tween->Sample(1, false);
  EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 120);
  tween->Sample(0.25f, false);

  TweenPosition::Begin(go, 1, {0, 0, 0});
  EXPECT_FLOAT_EQ(tween->from.x, 30);
  Step(0.5);
  EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 15);
}

TEST_F(UITweenerTest, ZeroDurationBeginLandsAtOnceDisabled) {
  auto* go = SceneObject::Create("Snap");
  // No Step follows: with a zero duration Begin itself writes the end value and switches the tween
  // off.
  TweenPosition* move = TweenPosition::Begin(go, 0, {5, 6, 7});
  TweenScale* grow = TweenScale::Begin(go, 0, {2, 2, 2});
  EXPECT_EQ(go->transform()->localPosition(), glm::vec3(5, 6, 7));
  EXPECT_EQ(go->transform()->localScale(), glm::vec3(2, 2, 2));
  EXPECT_FALSE(move->enabled());
  EXPECT_FALSE(grow->enabled());
  EXPECT_EQ(TweenPosition::Begin(nullptr, 1, {}), nullptr);
}

TEST_F(UITweenerTest, ScaleTweenPopsInFromZero) {
  auto* go = SceneObject::Create("Pop");
  go->transform()->setLocalScale(glm::vec3(0));
  TweenScale* tween = TweenScale::Begin(go, 0.5f, glm::vec3(1));
  EXPECT_EQ(tween->from, glm::vec3(0));
  // The method is set after Begin and before the first frame. A quarter second is half of the
  // duration, where EaseOut gives 0.7071068.
  tween->method = UITweener::Method::EaseOut;
  Step(0.25);
  EXPECT_NEAR(go->transform()->localScale().x, 0.7071068f, 1e-5);
  Step(0.25);
  EXPECT_EQ(go->transform()->localScale(), glm::vec3(1));
  EXPECT_FALSE(tween->enabled());

  // A tween without a scene object shows the bare defaults: from and to are both 1, the natural
  // size, not 0.
  TweenScale fresh;
  EXPECT_EQ(fresh.from, glm::vec3(1));
  EXPECT_EQ(fresh.to, glm::vec3(1));
}

}  // namespace
}  // namespace engine
