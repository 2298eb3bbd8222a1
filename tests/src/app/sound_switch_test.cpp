/*
 * Checks that the sound button shows the stored setting when it appears, and that each click flips
 * the setting and its two marks together. The setting is cached in the app controller's static
 * state, so the fixture resets both the cache and the store.
 */
#include "src/app/sound_switch.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/platform/settings_store.h"
#include "src/app/app_controller.h"
#include "tests/support/engine_test.h"

namespace {

using engine::SceneObject;
using hikaya::AppController;

class SoundSwitchTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AppController::ResetProcessState();
    engine::SettingsStore::Get().DeleteAll();
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::SettingsStore::Get().DeleteAll();
    AppController::ResetProcessState();
  }
};

TEST_F(SoundSwitchTest, AClickFlipsTheStoredSwitchAndTheMarksShowIt) {
  // Written straight to the store while the cache is still unknown, so the button's first read
  // picks up this 0.
  engine::SettingsStore::Get().SetInt(AppController::kEnableSoundKey, 0);
  SceneObject* button = SceneObject::Create("Sound");
  // The marks must be assigned before the button becomes active, since that is when it first sets
  // them.
  button->SetActive(false);
  auto* toggle = button->AddComponent<hikaya::SoundSwitch>();
  toggle->onMark = SceneObject::Create("On", button->transform());
  toggle->offMark = SceneObject::Create("Off", button->transform());
  button->SetActive(true);
  EXPECT_FALSE(toggle->onMark->activeSelf()) << "shown as stored when it appears";
  EXPECT_TRUE(toggle->offMark->activeSelf());

  toggle->Toggle();
  EXPECT_TRUE(AppController::EnableSound());
  EXPECT_EQ(engine::SettingsStore::Get().GetInt(AppController::kEnableSoundKey), 1);
  EXPECT_TRUE(toggle->onMark->activeSelf());
  EXPECT_FALSE(toggle->offMark->activeSelf());
  toggle->Toggle();
  EXPECT_FALSE(AppController::EnableSound());
  EXPECT_FALSE(toggle->onMark->activeSelf());
}

}  // namespace
