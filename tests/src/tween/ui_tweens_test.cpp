/*
 * Checks the tweens for anchored position, anchors and canvas alpha, and that the tween and motion
 * kinds can be looked up with their fields. Begin finds or adds the tween on an object, takes the
 * present value as the start and runs towards the target. The tests let frames drive it, or call
 * OnUpdate with a chosen factor to check the interpolation apart from the clock. The fixture
 * supplies one UI object with the rectangle and the canvas group that the tweens write to.
 */
#include "src/tween/ui_tweens.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_test.h"

namespace {

using hikaya::TweenAnchoredPosition;
using hikaya::TweenAnchorMaxMin;
using hikaya::TweenCanvasAlpha;

class UITweensTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    go = engine::SceneObject::CreateUI("Panel");
    // The cast holds because CreateUI gives the object a RectTransform; an object made with plain
    // Create has none.
    rect = static_cast<engine::RectTransform*>(go->transform());
    group = go->AddComponent<engine::CanvasGroup>();
  }
  engine::SceneObject* go = nullptr;
  engine::RectTransform* rect = nullptr;
  engine::CanvasGroup* group = nullptr;
};

TEST_F(UITweensTest, ZeroDurationPutsTheTargetInPlaceAtOnceAndLeavesTheTweenDisabled) {
  auto* position = TweenAnchoredPosition::Begin(go, 0, {30, -20});
  EXPECT_EQ(rect->anchoredPosition(), glm::vec2(30, -20));
  EXPECT_FALSE(position->enabled());

  auto* anchors = TweenAnchorMaxMin::Begin(go, 0, {0.1f, 0.2f}, {0.9f, 0.8f});
  EXPECT_EQ(rect->anchorMin(), glm::vec2(0.1f, 0.2f));
  EXPECT_EQ(rect->anchorMax(), glm::vec2(0.9f, 0.8f));
  EXPECT_FALSE(anchors->enabled());

  // A negative duration is treated like zero: the target is written inside Begin, and no frame is
  // needed.
  auto* fade = TweenCanvasAlpha::Begin(go, -1, 0.25f);
  EXPECT_EQ(group->alpha(), 0.25f);
  EXPECT_FALSE(fade->enabled());
}

TEST_F(UITweensTest, ASecondBeginRestartsTheSameComponentFromWhereTheFirstGot) {
  auto* first = TweenAnchoredPosition::Begin(go, 1, {100, 0});
  EXPECT_EQ(first->from, glm::vec2(0, 0));
  Steps(30);  // half a second of real time, linear
  const glm::vec2 reached = rect->anchoredPosition();
  // Half of a one-second linear run from 0 to 100 gives 50.
  EXPECT_NEAR(reached.x, 50, 1e-3);
  auto* second = TweenAnchoredPosition::Begin(go, 1, {0, 0});
  EXPECT_EQ(second, first);
  EXPECT_EQ(go->GetComponents<TweenAnchoredPosition>().size(), 1u);
  // The second run starts from the position reached, about 50, and not from the first run's start
  // or target. Otherwise the panel would jump when a running tween is redirected.
  EXPECT_EQ(second->from, reached);
  // The restarted run gets its full second again, so 60 frames bring it to the target, which must
  // be met exactly.
  Steps(60);
  EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, 0));
  EXPECT_FALSE(second->enabled()) << "a run of style once disables itself at the end";
}

TEST_F(UITweensTest, PositionsOvershootWithTheFactorWhileAlphaStaysInRange) {
  struct Row {
    float factor;
    float x;      // anchored x from 0 to 10
    float alpha;  // alpha from 0 to 1
  };
  auto* position = TweenAnchoredPosition::Begin(go, 1, {10, 0});
  auto* anchors = TweenAnchorMaxMin::Begin(go, 1, {1, 0}, {1, 1});
  // The starts are set after Begin, because Begin fills them from the rectangle's present anchors.
  // Both anchors now travel from x 0 to x 1.
  anchors->from1 = {0, 0};
  anchors->from2 = {0, 1};
  auto* fade = TweenCanvasAlpha::Begin(go, 1, 1);
  fade->from = 0;
  for (const Row& r : {Row{0, 0, 0}, Row{0.5f, 5, 0.5f}, Row{1.2f, 12, 1}, Row{-0.5f, -5, 0}}) {
    SCOPED_TRACE(r.factor);
    // The factor is handed over directly. At 1.2 the position goes to 12 and the anchors to 1.2,
    // past their targets, while alpha stops at 1; at -0.5 they go to -5 and -0.5, and alpha stops
    // at 0.
    position->OnUpdate(r.factor, false);
    anchors->OnUpdate(r.factor, false);
    fade->OnUpdate(r.factor, false);
    EXPECT_NEAR(rect->anchoredPosition().x, r.x, 1e-5);
    EXPECT_NEAR(rect->anchorMin().x, r.x / 10, 1e-5);
    EXPECT_NEAR(rect->anchorMax().x, r.x / 10, 1e-5);
    EXPECT_NEAR(group->alpha(), r.alpha, 1e-5);
  }
}

TEST_F(UITweensTest, FadeRunsToItsTargetAndAnnouncesTheFinish) {
  int finished = 0;
  auto* fade = TweenCanvasAlpha::Begin(go, 0.5f, 0);
  fade->AddOnFinished([&] { ++finished; });
  // 15 frames are a quarter of a second, half of the fade, so alpha is midway between 1 and 0. The
  // next 15 finish it, and the listener must be called once.
  Steps(15);
  EXPECT_NEAR(group->alpha(), 0.5f, 1e-3);
  Steps(15);
  EXPECT_EQ(group->alpha(), 0.0f);
  EXPECT_EQ(finished, 1);
}

TEST_F(UITweensTest, WithoutTheirPiecesTheTweensWriteNothing) {
  auto* plain = engine::SceneObject::Create("Plain");  // no UI rectangle, no canvas group
  // The component is added and returned even though there is no rectangle to move. The fade
  // likewise reads alpha 0 without a group, and a null object gives no tween at all.
  auto* position = TweenAnchoredPosition::Begin(plain, 0, {5, 5});
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->cachedTransform(), nullptr);
  auto* fade = TweenCanvasAlpha::Begin(plain, 0, 0);
  EXPECT_EQ(fade->alpha(), 0.0f);
  EXPECT_EQ(TweenCanvasAlpha::Begin(nullptr, 1, 0), nullptr);
}

TEST_F(UITweensTest, NewFadeStartsAtFullAlphaBothWays) {
  // Added directly and not through Begin, so this reads the component's own defaults and not
  // values taken from the group's alpha.
  auto* fade = go->AddComponent<TweenCanvasAlpha>();
  EXPECT_EQ(fade->from, 1.0f);
  EXPECT_EQ(fade->to, 1.0f);
}

TEST(UITweenKinds, AreRegisteredWithTheirValues) {
  struct Row {
    const char* kind;
    std::vector<const char*> fields;
  };
  for (const Row& r :
       {Row{"TweenAnchoredPosition", {"from", "to", "duration"}},
        Row{"TweenAnchorMaxMin", {"from1", "from2", "to1", "to2"}},
        Row{"TweenCanvasAlpha", {"from", "to", "method"}},
        Row{"MoveAlong", {"axis", "speed", "pingPong", "stepSize", "startPostion", "time"}},
        Row{"ScaleThrough", {"axis", "speed", "pingPong", "stepSize", "startScale", "time"}}}) {
    // Kinds and fields are looked up by their text names, so the spelling here, startPostion
    // included, must match what is registered.
    const engine::KindInfo* kind = engine::Registry::Find(r.kind);
    ASSERT_NE(kind, nullptr) << r.kind;
    for (const char* f : r.fields) EXPECT_NE(kind->FindField(f), nullptr) << r.kind << "." << f;
  }
}

}  // namespace
