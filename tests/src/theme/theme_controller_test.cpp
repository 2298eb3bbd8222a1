/*
 * Checks when a theme request takes effect at once, when it waits behind a page-turn transition
 * and when it is dropped, and also how the controller is found and how it passes on language
 * changes. The fixture adds a ThemeController to an empty settings store and counts its two
 * announcements. Each test then steps frames to place its request inside or outside the one-second
 * windows. The results are read from GraphicTheme, the settings store and the transitions present
 * in the scene.
 */
#include "src/theme/theme_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "src/capture/book_screen_shot.h"
#include "src/localization/localization.h"
#include "src/theme/graphic_theme.h"
#include "tests/src/capture/capture_test.h"
#include "tests/support/scratch_dir.h"

namespace {

using hikaya::BookScreenShot;
using hikaya::GraphicTheme;
using hikaya::ThemeController;

// The source tree's resources carry the page-turn template and the localization table.
class ThemeControllerTest : public capture_test::CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    engine::Paths::SetDataDirOverride(data.str());
    engine::SettingsStore::Get().DeleteAll();
    // The settings are wiped before the controller exists, so a theme saved by another test cannot
    // be its starting point. The tests count on "Boy" being current here.
    controller = engine::SceneObject::Create("Controllers")->AddComponent<ThemeController>();
    controller->onPreThemeChanged.AddListener([this] { ++preTheme; });
    controller->onPreLanguageChanged.AddListener([this] { ++preLanguage; });
  }
  void TearDown() override {
    CaptureTest::TearDown();
    engine::SettingsStore::Get().DeleteAll();
    engine::Paths::SetDataDirOverride("");
  }
  // The page-turn transitions in the scene, oldest first.
  static std::vector<BookScreenShot*> Transitions() {
    // The page-turn template carries a BookScreenShot too. Objects under the template holder are
    // left out, so the list holds running transitions and not the pattern they are made from.
    const engine::Transform* templates = engine::Engine::Get().templateHolder()->transform();
    std::vector<BookScreenShot*> out;
    for (auto* o : engine::Engine::Get().AllSceneObjects())
      if (auto* t = o->GetComponent<BookScreenShot>(); t && !o->transform()->IsChildOf(templates)) out.push_back(t);
    return out;
  }
  // At sixty frames a second, 66 frames come to 1.1 seconds.
  static void PastTheFirstSecond() { Steps(66); }

  testing_support::ScratchDir data{"hikaya-theme-controller"};
  engine::Ref<ThemeController> controller;
  int preTheme = 0;
  int preLanguage = 0;
};

TEST_F(ThemeControllerTest, WithinTheFirstSecondTheThemeChangesAtOnceWithoutATransition) {
  // Half a second, well inside the first second. On this path the theme is set and saved without
  // the pre-change announcement.
  Steps(30);
  controller->changeTheme("Meadow");
  EXPECT_EQ(GraphicTheme::Current(), "Meadow");
  EXPECT_EQ(preTheme, 0);
  EXPECT_TRUE(Transitions().empty());
  EXPECT_EQ(engine::SettingsStore::Get().GetString("CurrentTheme"), "Meadow");
}

TEST_F(ThemeControllerTest, LaterTheThemeIsCommittedWhenTheTurningPageHasCapturedTheScreen) {
  PastTheFirstSecond();
  controller->changeTheme("Meadow");
  EXPECT_EQ(preTheme, 1);
  EXPECT_EQ(GraphicTheme::Current(), "Boy") << "the capture still has to show the old theme";
  ASSERT_EQ(Transitions().size(), 1u);
  EXPECT_TRUE(Transitions()[0]->rightToLeft) << "leaving the default theme turns the right page";
  // The page captures the screen during this frame and the theme is committed in the same frame.
  // Applying it any earlier would put the new theme into the picture of the old one.
  Step();
  EXPECT_EQ(GraphicTheme::Current(), "Meadow");
  EXPECT_TRUE(Transitions()[0]->screenshot);
}

TEST_F(ThemeControllerTest, ARequestWithinASecondOfTheLastChangeIsDropped) {
  PastTheFirstSecond();
  controller->changeTheme("Meadow");
  // Half a second after the accepted change. The next request is discarded, not queued: the count
  // stays at 1 and Meadow stays current.
  Steps(30);
  controller->changeTheme("Boy");
  EXPECT_EQ(preTheme, 1);
  EXPECT_EQ(GraphicTheme::Current(), "Meadow");

  // 30 + 40 frames are about 1.17 seconds since the accepted change, but just 0.67 since the
  // dropped one. The request below succeeds because a dropped request does not restart the wait.
  Steps(40);  // more than a second after the first change
  controller->changeTheme("Boy");
  EXPECT_EQ(preTheme, 2);
  std::vector<BookScreenShot*> transitions = Transitions();
  // The first page may still be in the scene, so the newest transition is taken from the back of
  // the list and no exact count is expected.
  ASSERT_FALSE(transitions.empty());
  EXPECT_FALSE(transitions.back()->rightToLeft) << "coming back to the default theme turns the left page";
  Step();
  EXPECT_EQ(GraphicTheme::Current(), "Boy");
}

TEST_F(ThemeControllerTest, TheSameThemeAsNowDoesNothing) {
  // With the first second over, the absence of a transition must come from the theme being the
  // same and not from the early window.
  PastTheFirstSecond();
  controller->changeTheme("Boy");
  EXPECT_EQ(preTheme, 0);
  EXPECT_TRUE(Transitions().empty());
}

TEST_F(ThemeControllerTest, ChangeByGenderGoesBackToTheDefaultThemeOnly) {
  ThemeController::ChangeThemeByGender();
  EXPECT_EQ(GraphicTheme::Current(), "Boy");
  EXPECT_TRUE(Transitions().empty());
  // The theme is set directly, without the controller, to give the call something to undo. No
  // frame is stepped, so the return to the default has to be immediate.
  GraphicTheme::setCurrent("Meadow");
  ThemeController::ChangeThemeByGender();
  EXPECT_EQ(GraphicTheme::Current(), "Boy");
}

TEST_F(ThemeControllerTest, InstanceIsTheSceneControllerOrANewOneWhenThereIsNone) {
  EXPECT_EQ(ThemeController::Instance(), controller.get());
  // Immediate destruction matters, because the next call must find no controller in the scene and
  // make one. The last expectation then shows that the new one is found again instead of a third
  // being made.
  engine::Object::DestroyImmediate(controller->gameObject());
  ThemeController* made = ThemeController::Instance();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->gameObject()->name(), "ThemeController");
  EXPECT_EQ(ThemeController::Instance(), made);
}

TEST_F(ThemeControllerTest, EveryLanguageChangeRequestIsPassedOnBeforeItShows) {
  hikaya::Localization* table = hikaya::Localization::Instance();
  ASSERT_TRUE(table);
  table->setCurrentLanguage(hikaya::Languages::Arabic);
  EXPECT_EQ(preLanguage, 1);
  controller->setEnabled(false);
  // More than a second passes between the two requests, so their closeness in time cannot explain
  // the count staying at 1.
  Steps(70);
  table->setCurrentLanguage(hikaya::Languages::English);
  EXPECT_EQ(preLanguage, 1) << "a disabled controller does not listen";
}

}  // namespace
