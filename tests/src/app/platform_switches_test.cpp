/*
 * Checks two components that switch their object off depending on the platform: one names the
 * platform to hide on, the other lists those to stay on. Expected results are worked out from the
 * platform the test runs on, so the tests are not tied to one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/platform/application.h"
#include "src/app/enable_only.h"
#include "src/app/hide_for_platform.h"
#include "tests/support/engine_test.h"

namespace {

using engine::RuntimePlatform;
using engine::SceneObject;

class PlatformSwitches : public testing_support::EngineTest {};

TEST_F(PlatformSwitches, HideForPlatformSwitchesOffOnlyOnItsPlatform) {
  const RuntimePlatform here = engine::Application::platform();
  // Picks a platform that is sure to differ from the current one: on Android it is the iPhone,
  // anywhere else Android.
  const RuntimePlatform elsewhere = here == RuntimePlatform::Android ? RuntimePlatform::IPhonePlayer
                                                                     : RuntimePlatform::Android;
  for (auto [platform, active] : {std::pair{here, false}, std::pair{elsewhere, true}}) {
    SceneObject* object = SceneObject::Create("Switch");
    // Inactive until `platform` is set, because the component decides as soon as the object
    // becomes active.
    object->SetActive(false);
    object->AddComponent<hikaya::HideForPlatform>()->platform = platform;
    object->SetActive(true);  // its creation
    EXPECT_EQ(object->activeSelf(), active) << engine::ToString(platform);
  }
}

TEST_F(PlatformSwitches, EnableOnlyKeepsItsObjectOnlyOnTheListedPlatforms) {
  const RuntimePlatform here = engine::Application::platform();
  struct Case {
    std::vector<RuntimePlatform> platforms;
    bool active;
  };
  // An empty list names no platform, so the object is switched off everywhere.
  const Case cases[] = {{{}, false},
                        {{RuntimePlatform::Android}, here == RuntimePlatform::Android},
                        {{RuntimePlatform::IPhonePlayer, here}, true}};
  std::vector<SceneObject*> objects;
  for (const Case& c : cases) {
    objects.push_back(SceneObject::Create("Switch"));
    objects.back()->AddComponent<hikaya::EnableOnly>()->platforms = c.platforms;
  }
  EXPECT_TRUE(objects[0]->activeSelf()) << "decided on the first frame, not before";
  Step();
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->activeSelf(), cases[i].active) << i;
}

}  // namespace
