/*
 * Checks which main scene the loader opens at start and how it then limits screen rotation. The
 * choice itself is a function of the screen and device orientations and is tested as a table
 * without an engine. The other tests force both orientations, run a loader for one frame, and look
 * at the active scene and the screen settings. Those settings are static, so the fixture resets
 * them on both sides of each test.
 */
#include "src/app/scene_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "src/app/app_controller.h"
#include "tests/support/engine_test.h"

namespace {

using engine::DeviceOrientation;
using engine::Screen;
using engine::ScreenOrientation;
using hikaya::SceneLoader;

constexpr const char* kLandscape = "MainScene-Landscape";
constexpr const char* kPortrait = "MainScene-Portrait";

TEST(SceneLoaderChoice, LandscapeOnlyWhenScreenAndDeviceAgree) {
  struct Case {
    ScreenOrientation screen;
    DeviceOrientation device;
    const char* scene;
  };
  // Landscape needs the screen at LandscapeLeft and the device in either landscape position. Every
  // other pair listed gives portrait, including a screen at LandscapeRight with the device turned
  // the same way.
  const std::vector<Case> cases = {
      {ScreenOrientation::LandscapeLeft, DeviceOrientation::LandscapeLeft, kLandscape},
      {ScreenOrientation::LandscapeLeft, DeviceOrientation::LandscapeRight, kLandscape},
      // A device turned to landscape while the screen still reports portrait.
      {ScreenOrientation::Portrait, DeviceOrientation::LandscapeLeft, kPortrait},
      {ScreenOrientation::LandscapeRight, DeviceOrientation::LandscapeRight, kPortrait},
      {ScreenOrientation::LandscapeLeft, DeviceOrientation::FaceUp, kPortrait},
      {ScreenOrientation::LandscapeLeft, DeviceOrientation::Unknown, kPortrait},
      {ScreenOrientation::LandscapeLeft, DeviceOrientation::Portrait, kPortrait},
      {ScreenOrientation::Portrait, DeviceOrientation::Portrait, kPortrait},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(SceneLoader::ChooseScene(c.screen, c.device), c.scene)
        << engine::ToString(c.screen) << " / " << engine::ToString(c.device);
}

class SceneLoaderTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::Reset();
    E().setSceneBuilder([](const std::string& name, engine::Scene&) { return name != "Missing"; });
  }
  void TearDown() override {
    EngineTest::TearDown();
    Screen::Reset();
    // The device override is also kept outside the test object; Unknown leads to the portrait
    // scene, so a landscape value cannot leak into a later test.
    engine::Input::OverrideDeviceOrientation(DeviceOrientation::Unknown);
  }
  // A first scene with a loader in it, run for one frame.
  void RunLoader() {
    // Both orientations must be forced before this call, as the loader reads them within the
    // single frame run here.
    engine::SceneObject::Create("Loader")->AddComponent<SceneLoader>();
    Step();
  }
};

TEST_F(SceneLoaderTest, LandscapeDeviceLoadsTheLandscapeSceneAndLocksPortraitOut) {
  Screen::ForceOrientation(ScreenOrientation::LandscapeLeft);
  // Screen and device differ in side here, which still counts as landscape.
  engine::Input::OverrideDeviceOrientation(DeviceOrientation::LandscapeRight);
  engine::LogCapture log;
  RunLoader();
  EXPECT_EQ(E().activeScene().name(), kLandscape);
  EXPECT_EQ(Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
  EXPECT_FALSE(Screen::autorotateToPortrait());
  EXPECT_FALSE(Screen::autorotateToPortraitUpsideDown());
  EXPECT_TRUE(Screen::autorotateToLandscapeLeft());
  EXPECT_TRUE(log.containsText("Device orientation: LandscapeRight"));
  EXPECT_TRUE(log.containsText("Screen orientation: LandscapeLeft"));
  EXPECT_FALSE(hikaya::AppController::Portrait()) << "landscape scene";
}

TEST_F(SceneLoaderTest, AnythingElseLoadsThePortraitSceneAndLocksLandscapeOut) {
  Screen::ForceOrientation(ScreenOrientation::Portrait);
  // The device alone says landscape; with the screen in portrait that is not enough.
  engine::Input::OverrideDeviceOrientation(DeviceOrientation::LandscapeLeft);
  RunLoader();
  EXPECT_EQ(E().activeScene().name(), kPortrait);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
  EXPECT_FALSE(Screen::autorotateToLandscapeLeft());
  EXPECT_FALSE(Screen::autorotateToLandscapeRight());
  EXPECT_TRUE(Screen::autorotateToPortrait());
  EXPECT_TRUE(hikaya::AppController::Portrait());
}

}  // namespace
