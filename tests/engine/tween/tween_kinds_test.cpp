/*
 * Exercises clips and tweens through the registry and the resource loader, where kinds and members
 * are found by name instead of by C++ type. A component registered only here is driven by a clip,
 * a tween is created and filled from strings and values, and clip files are read from a scratch
 * folder. The failing lookups and the broken file must give null rather than a half-made result.
 */
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "engine/tween/animation.h"
#include "engine/tween/tween_position.h"
#include "tests/engine/tween/engine_fixture.h"
#include "tests/support/scratch_dir.h"

namespace engine {

// A component the clip code has never heard of, known only to the kind registry.
class Glow : public Behaviour {
 public:
  Color tint = Color::white();
  float level = 0;
  glm::vec2 offset{0.0f};
  std::string label;
};

// The strings given here are the names that curves refer to. The label is registered as well, so a
// curve on it is turned down for its type and not because the name is unknown.
HIKAYA_REFLECT(Glow, Behaviour) {
  kind.field("tint", &Glow::tint)
      .field("level", &Glow::level)
      .field("offset", &Glow::offset)
      .field("label", &Glow::label);
}

class PulsingGlow : public Glow {};
HIKAYA_REFLECT(PulsingGlow, Glow) {}

namespace {

using testing_tween::EngineTest;

class TweenKindsTest : public EngineTest {};

TEST_F(TweenKindsTest, ClipsDriveAnyRegisteredFloatOrChannel) {
  auto* go = SceneObject::Create("Halo");
  auto* glow = go->AddComponent<PulsingGlow>();  // the clip names its base kind
  auto* clip = Object::Create<AnimationClip>("Pulse");
  clip->SetCurve("", "Glow", "tint.a", AnimationCurve::Linear(0, 1, 1, 0));
  clip->SetCurve("", "Glow", "level", AnimationCurve::Linear(0, 0, 1, 10));
  clip->SetCurve("", "Glow", "offset.y", AnimationCurve::Linear(0, 0, 1, 4));
  // Sampling needs no playback. At 0.25 the alpha falls from 1 to 0.75, the level reaches 2.5 and
  // offset.y reaches 1; red staying at 1 shows that writing one channel keeps the others.
  clip->SampleAnimation(go, 0.25f);
  EXPECT_FLOAT_EQ(glow->tint.a, 0.75f);
  EXPECT_EQ(glow->tint.r, 1.0f);
  EXPECT_FLOAT_EQ(glow->level, 2.5f);
  EXPECT_FLOAT_EQ(glow->offset.y, 1.0f);

  LogCapture log;
  struct Case {
    const char* kind;
    const char* property;
  };
  // Each row breaks the lookup at a different point: a string member, a colour channel that does
  // not exist, a z on a two-part vector, an unknown kind.
  const Case undrivable[] = {{"Glow", "label"},
                             {"Glow", "tint.q"},
                             {"Glow", "offset.z"},
                             {"Nobody", "level"},
                             {"Behaviour", "level"}};  // the member must be the named kind's
  for (const Case& c : undrivable)
    EXPECT_EQ(AnimationBindings::Find(c.kind, c.property), nullptr) << c.property;
}

TEST_F(TweenKindsTest, TweensAreMadeAndFilledByName) {
  auto made = Registry::Create("TweenPosition");
  ASSERT_NE(made, nullptr);
  // The tween pointer only borrows from made, which must stay alive while the members are read.
  auto* tween = dynamic_cast<TweenPosition*>(made.get());
  ASSERT_NE(tween, nullptr);
  // An enum member is set by the name of its value, here a plain string.
  EXPECT_TRUE(Registry::Set(tween, "method", Value("BounceIn")));
  EXPECT_TRUE(Registry::Set(tween, "to", Value(glm::vec3(1, 2, 3))));
  EXPECT_TRUE(Registry::Set(tween, "duration", Value(0.5f)));
  EXPECT_EQ(tween->method, TweenMethod::BounceIn);
  EXPECT_EQ(tween->to, glm::vec3(1, 2, 3));
  EXPECT_EQ(tween->duration, 0.5f);
  EXPECT_NE(Registry::Find("UITweener"), nullptr);
  EXPECT_NE(Registry::Find("Animation"), nullptr);
}

TEST_F(TweenKindsTest, ClipFilesLoadFromTheResourceFolder) {
  testing_support::ScratchDir dir("hikaya-clips");
  ASSERT_TRUE(FileIO::WriteFileAtomically(
      (dir.path() / "Fx" / "Drop.anim").string(),
      R"({"curves": [{"type": "Transform", "property": "localPosition.y", "keys": [[0, 0], [1, -50]]}]})"));
  ASSERT_TRUE(FileIO::WriteFileAtomically((dir.path() / "Fx" / "Broken.anim").string(), R"({"curves": 3})"));
  Paths::SetResourcesOverride(dir.str());

  auto* clip = Resources::Load<AnimationClip>("Fx/Drop");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "Drop");
  // The length is the time of the last key, 1, and the name is the last part of the path without
  // its extension.
  EXPECT_EQ(clip->length(), 1.0f);

  LogCapture log;
  EXPECT_EQ(Resources::Load<AnimationClip>("Fx/Broken"), nullptr);
  EXPECT_TRUE(log.contains("ANIMATION: " + (dir.path() / "Fx" / "Broken.anim").string() +
                           ": 'curves' must be an array"));
  // The cache and the folder override are static state that outlives this test. Left in place,
  // they would point later loads at the scratch folder.
  Resources::ClearCache();
  Paths::SetResourcesOverride("");
}

}  // namespace
}  // namespace engine
