/*
 * Drives an Animation component frame by frame and reads the outcome from the transforms it
 * writes. A clip holds curves addressed by object path, component type and property; adding it to
 * the component creates a state that carries time, speed, weight, wrap mode and an enabled flag.
 * Play starts a state, Step advances time and writes the pose, and Sample writes the pose without
 * advancing. The JSON test works on a clip alone, so it starts and shuts down the engine itself.
 */
#include "engine/tween/animation.h"

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "tests/engine/tween/engine_fixture.h"

namespace engine {
namespace {

using testing_tween::EngineTest;

class AnimationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = SceneObject::Create("Panel");
    child = SceneObject::Create("Title", root->transform());
    // Slides the child's x from 0 to 100 over one second and shrinks the panel.
    slide = Object::Create<AnimationClip>("Slide");
    slide->SetCurve("Title", "Transform", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 100));
    slide->SetCurve("", "Transform", "localScale.y", AnimationCurve::Linear(0, 1, 1, 0.5f));
    animation = root->AddComponent<Animation>();
    // Turned off so that a clip moves only when a test asks for it.
    animation->playAutomatically = false;
    animation->AddClip(slide, "Slide");
  }
  float childX() const { return child->transform()->localPosition().x; }

  SceneObject* root = nullptr;
  SceneObject* child = nullptr;
  AnimationClip* slide = nullptr;
  Animation* animation = nullptr;
};

TEST_F(AnimationTest, PlayedStateAdvancesBySpeedInGameTime) {
  AnimationState* state = (*animation)["Slide"];
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->length(), 1.0f);
  EXPECT_FALSE(animation->isPlaying());
  ASSERT_TRUE(animation->Play("Slide"));

  // A quarter of the way through, x is 25 and the panel's scale is 1 - 0.25 * 0.5 = 0.875.
  Step(0.25);
  EXPECT_FLOAT_EQ(state->time(), 0.25f);
  EXPECT_FLOAT_EQ(childX(), 25);
  EXPECT_FLOAT_EQ(root->transform()->localScale().y, 0.875f);

  // Speed scales the time still to come, not what has passed: 0.25 + 2 * 0.25 = 0.75.
  state->setSpeed(2);
  Step(0.25);
  EXPECT_FLOAT_EQ(state->normalizedTime(), 0.75f);
  EXPECT_FLOAT_EQ(childX(), 75);

  Time::setTimeScale(0);  // game time stands still, and so does the clip
  Step(0.25);
  EXPECT_FLOAT_EQ(state->time(), 0.75f);
}

TEST_F(AnimationTest, WrapModesAtTheEndOfTheClip) {
  struct Case {
    WrapMode mode;
    float shownX;  // after 1.25 s
    bool stillPlaying;
    float timeAfter;
  };
  // The clip lasts 1 s, so at 1.25 s Loop shows 1.25 - 1 = 0.25, giving 25, and PingPong is on its
  // way back at 0.75, giving 75. Wrapping affects only the pose: the state's own time stays at
  // 1.25, except for Once, which rewinds.
  const Case cases[] = {
      {WrapMode::Once, 100, false, 0},  // showed its last pose, then stopped and rewound
      {WrapMode::Loop, 25, true, 1.25f},
      {WrapMode::PingPong, 75, true, 1.25f},
      {WrapMode::ClampForever, 100, true, 1.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.mode));
    // The component is shared by the cases, and Stop rewinds the state, so a case doesn't start
    // from the 1.25 left by the one before.
    animation->Stop();
    AnimationState* state = animation->GetState("Slide");
    state->setWrapMode(c.mode);
    animation->Play("Slide");
    Step(0.25, 5);
    EXPECT_FLOAT_EQ(childX(), c.shownX);
    EXPECT_EQ(animation->IsPlaying("Slide"), c.stillPlaying);
    EXPECT_FLOAT_EQ(state->time(), c.timeAfter);
  }
}

TEST_F(AnimationTest, ClipWrapModeIsTheStateDefault) {
  // The state's own mode is never set here, so it follows the clip, even when the clip changes
  // later. If the clip says Default as well, the result is Once.
  slide->wrapMode = WrapMode::Loop;
  EXPECT_EQ(animation->GetState("Slide")->effectiveWrapMode(), WrapMode::Loop);
  slide->wrapMode = WrapMode::Default;
  EXPECT_EQ(animation->GetState("Slide")->effectiveWrapMode(), WrapMode::Once);
}

TEST_F(AnimationTest, HandDrivenCursorAtSpeedZeroIsShownAndNeverStopsByItself) {
  AnimationState* state = animation->GetState("Slide");
  animation->Stop();
  // Play isn't called in this test, so the state is enabled and given its weight by hand.
  state->setEnabled(true);
  state->setWeight(1);
  // At speed 0 a frame adds nothing to the time, and a Once state resting at its end is not
  // treated as finished. It stays enabled and keeps showing the pose at whatever time the caller
  // sets.
  state->setSpeed(0);
  state->setTime(1);  // at the end of a Once clip
  Step(0.25);
  EXPECT_FLOAT_EQ(childX(), 100);
  EXPECT_TRUE(state->enabled());
  EXPECT_FLOAT_EQ(state->time(), 1);
  state->setTime(0.5f);
  Step(0.25);
  EXPECT_FLOAT_EQ(childX(), 50);
}

TEST_F(AnimationTest, SampleWritesTheCurrentPoseWithoutAdvancing) {
  animation->Play("Slide");
  animation->GetState("Slide")->setTime(0.4f);
  // The pose is written during this call, with no Step needed: 0.4 of the slide is 40.
  animation->Sample();
  EXPECT_FLOAT_EQ(childX(), 40);
  EXPECT_FLOAT_EQ(animation->GetState("Slide")->time(), 0.4f);

  // Poses the hierarchy under root straight from the clip, at a time passed in rather than one
  // held by a state.
  slide->SampleAnimation(root, 2);  // clamped to the keyed range
  EXPECT_FLOAT_EQ(childX(), 100);
}

TEST_F(AnimationTest, WeightAndEnabledDecideWhatIsWritten) {
  child->transform()->setLocalPosition({80, 0, 0});
  AnimationState* state = animation->GetState("Slide");
  state->setEnabled(true);
  state->setSpeed(0);
  state->setTime(0.5f);  // clip says 50

  // The weight missing from 1 goes to the value already on the transform: 0.5 * 50 + 0.5 * 80 =
  // 65.
  state->setWeight(0.5f);  // half the clip, half the value it had
  animation->Sample();
  EXPECT_FLOAT_EQ(childX(), 65);

  state->setWeight(0);
  // Put back to 80 because the last Sample left 65; finding 80 afterwards shows that weight 0
  // writes nothing.
  child->transform()->setLocalPosition({80, 0, 0});
  animation->Sample();
  EXPECT_FLOAT_EQ(childX(), 80);

  state->setWeight(1);
  // Full weight has no effect while the state is disabled, so x stays at 80.
  state->setEnabled(false);
  animation->Sample();
  EXPECT_FLOAT_EQ(childX(), 80);

  // Two full-weight states on one property share it equally.
  auto* other = Object::Create<AnimationClip>("Other");
  other->SetCurve("Title", "Transform", "localPosition.x", AnimationCurve::Constant(0, 1, 10));
  animation->AddClip(other, "Other");
  state->setEnabled(true);
  // Other's weight is left alone, so a new state starts at full weight. The weights are shared out
  // rather than added up: (50 + 10) / 2 = 30, not 60.
  animation->GetState("Other")->setEnabled(true);
  animation->Sample();
  EXPECT_FLOAT_EQ(childX(), 30);
}

TEST_F(AnimationTest, PlayStopsTheOthersAndStopRewinds) {
  auto* other = Object::Create<AnimationClip>("Other");
  other->SetCurve("", "Transform", "localPosition.z", AnimationCurve::Linear(0, 0, 2, 2));
  animation->AddClip(other, "Other");
  EXPECT_EQ(animation->GetClipCount(), 2);
  EXPECT_EQ(animation->GetClip("Other"), other);

  animation->Play("Slide");
  Step(0.25);
  // Slide is 0.25 s in at this point; starting another clip both stops it and rewinds it to 0.
  animation->Play("Other");
  EXPECT_FALSE(animation->IsPlaying("Slide"));
  EXPECT_EQ(animation->GetState("Slide")->time(), 0);
  EXPECT_TRUE(animation->IsPlaying("Other"));

  Step(0.5);
  animation->Stop("Other");
  EXPECT_FALSE(animation->isPlaying());
  EXPECT_EQ(animation->GetState("Other")->time(), 0);

  // The state goes with its clip, so a later lookup by that name returns null and callers must
  // check for it.
  animation->RemoveClip("Other");
  EXPECT_EQ(animation->GetState("Other"), nullptr);
  EXPECT_EQ(animation->GetClipCount(), 1);
}

TEST_F(AnimationTest, UnknownClipsAndPropertiesAreRefusedWithAWarning) {
  LogCapture log;
  EXPECT_FALSE(animation->Play("Missing"));
  EXPECT_TRUE(log.contains("ANIMATION: no clip named 'Missing' to play"));
  // Without a name, Play needs the component's default clip, and AddClip in SetUp did not set one.
  EXPECT_FALSE(animation->Play());
  EXPECT_TRUE(log.contains("ANIMATION: Play without a default clip"));

  // The property is checked as the curve is set, so the warning is logged before anything plays.
  slide->SetCurve("", "Nonsense", "glow", AnimationCurve::Linear(0, 0, 1, 1));
  EXPECT_TRUE(log.contains(
      "ANIMATION: clip 'Slide' animates Nonsense.glow, which nothing can drive; the curve is ignored"));
  slide->SetCurve("Nobody/Here", "Transform", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 1));
  animation->Play("Slide");
  Step(0.5);  // the missing target and the unknown property are skipped; the rest plays
  EXPECT_FLOAT_EQ(childX(), 50);
}

TEST_F(AnimationTest, DefaultClipPlaysWhenEnabledAndStatesComeFromTheClipList) {
  auto* go = SceneObject::Create("Auto");
  // Kept inactive until clip and clips are filled in, because activation is what starts the
  // default clip. The clip appears in both fields but counts once.
  go->SetActive(false);
  auto* anim = go->AddComponent<Animation>();
  anim->clip = slide;
  anim->clips = {slide};
  go->SetActive(true);
  EXPECT_TRUE(anim->IsPlaying("Slide"));
  EXPECT_EQ(anim->GetClipCount(), 1);
}

// Loading is all or nothing: a refused file fills in the error text and leaves the clip's earlier
// curves in place.
TEST(AnimationClipData, LoadsCurvesAndRefusesBadFilesWhole) {
  Engine::Init();
  auto* clip = Object::Create<AnimationClip>("Dissolve");
  std::string error;
  ASSERT_TRUE(clip->LoadFromJson(R"({
      // the overlay fades and drops
      "wrapMode": "Loop",
      "curves": [
        {"type": "Transform", "property": "localPosition.y", "keys": [[0, 0], [0.5, -20, -40, -40]]},
        {"path": "A/B", "type": "Transform", "property": "localScale.x", "keys": [[0, 1], [2, 3]],
         "postWrapMode": "PingPong"}
      ]})",
                                 &error))
      << error;
  EXPECT_EQ(clip->curves().size(), 2u);
  // The length comes from the latest key of any curve: the first ends at 0.5, the second at 2.
  EXPECT_EQ(clip->length(), 2.0f);
  EXPECT_EQ(clip->wrapMode, WrapMode::Loop);
  EXPECT_EQ(clip->curves()[1].path, "A/B");
  EXPECT_EQ(clip->curves()[1].curve.postWrapMode, WrapMode::PingPong);
  // A key of four numbers gives its tangents after the time and value, so -40 is the third number
  // of the second key.
  EXPECT_EQ(clip->curves()[0].curve.keys()[1].inTangent, -40);

  struct Bad {
    const char* text;
    const char* error;
  };
  // Messages count curves from 0. Once type and property are both known they are named too, as the
  // last row shows against the one before it.
  const Bad bad[] = {
      {"[1]", "a clip is a JSON object"},
      {R"({"length": -1})", "'length' must be a number >= 0"},
      {R"({"wrapMode": "Sideways"})",
       "'wrapMode' must be one of Default, Once, Loop, PingPong, ClampForever"},
      {R"({"curves": [{"type": "Transform", "keys": []}]})", "curve 0: missing 'property'"},
      {R"({"curves": [{"type": "Transform", "property": "localScale.x", "keys": [[0]]}]})",
       "curve 0 (Transform.localScale.x): a key is [time, value] or [time, value, inTangent, outTangent]"},
  };
  // The clip loaded above is reused for each bad text, so the curve count afterwards can reveal a
  // partial load.
  for (const Bad& b : bad) {
    EXPECT_FALSE(clip->LoadFromJson(b.text, &error)) << b.text;
    EXPECT_EQ(error, b.error);
  }
  EXPECT_EQ(clip->curves().size(), 2u);  // untouched by the refused files
  EXPECT_FALSE(clip->LoadFromJson("{", &error));
  EXPECT_NE(error.find("not JSON"), std::string::npos);
  Engine::Shutdown();
}

}  // namespace
}  // namespace engine
