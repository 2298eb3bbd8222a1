// The main scenes as they ship, headless on the manual clock: the greeting, the taps, the
// sound switch, the theme buttons behind the turning page, the sliding about box and the
// gesture recogniser made once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "engine/reflect/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "src/app/app_controller.h"
#include "src/app/gestures_initializer.h"
#include "src/capture/book_screen_shot.h"
#include "src/hud/animated_panel_hud.h"
#include "src/theme/audio_player.h"
#include "src/theme/graphic_theme.h"
#include "src/util/utiles.h"
#include "tests/src/profile_integration/scene_run.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

namespace fs = std::filesystem;

// Runs the shipped scenes named by the parameter and checks how sound, themes, the about box and
// the gesture recogniser behave once a whole scene is up. The fixture builds a SceneRun over a
// scratch data folder, and the tests find objects by scene path, invoke a button's click listeners
// directly and step frames to let the results show. The helpers turn the sound player's clip and
// an image's sprite into resource paths, so expectations compare plain strings. Settings and path
// overrides are shared by the whole process, which is why TearDown ends the run first and then
// clears them.
class MainSceneThemeSound : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Both the scene and the tap sound must be present. The skip keeps the test body from running,
    // but TearDown still runs with run empty, and resetting an empty pointer does nothing.
    if (!fs::exists(kBuiltResources / "Scenes" / (std::string(GetParam()) + ".json")) ||
        !fs::exists(kBuiltResources / "Boy/English/Sounds/Tap.wav"))
      GTEST_SKIP() << "no built resource folder with the scenes and sounds at " << kBuiltResources;
    engine::LocalSignInClient::SetAccountName("");
    run = std::make_unique<SceneRun>(data.path(), GetParam());
    ASSERT_TRUE(run->opened && run->loaded);
  }
  void TearDown() override {
    // The scene goes while the settings and the path overrides it was opened with are still in
    // force. Clearing them first would leave a live scene over changed folders.
    run.reset();
    engine::SettingsStore::Get().DeleteAll();
    engine::Paths::SetDataDirOverride("");
    engine::Paths::SetResourcesOverride("");
  }
  // The resource path of the clip the sound player holds, "" when it holds none.
  static std::string Playing() {
    AppController* app = AppController::Instance();
    auto* player = app ? dynamic_cast<AudioPlayer*>(app->audioPlayer.get()) : nullptr;
    // No app, a player of another type, no audio entries and no clip all read as silence.
    // Otherwise the last entry of audios is the one that counts.
    if (!player || player->audios.empty()) return "";
    const engine::AudioClip* clip = player->audios.back().audioClip.get();
    return clip ? engine::Resources::PathOf(clip) : "";
  }
  static engine::Button* ButtonAt(const std::string& path) {
    engine::SceneObject* object = UTILES::FindGO(path);
    return object ? object->GetComponent<engine::Button>() : nullptr;
  }
  static std::string SpriteOf(const std::string& path) {
    engine::SceneObject* object = UTILES::FindGO(path);
    auto* image = object ? object->GetComponent<engine::Image>() : nullptr;
    // A missing object, image or sprite gives "", so a wrong path shows up as a failed comparison
    // and not as a null dereference.
    return image && image->sprite() ? engine::Resources::PathOf(image->sprite()) : "";
  }

  testing_support::ScratchDir data{"theme-scene"};
  std::unique_ptr<SceneRun> run;
};

TEST_P(MainSceneThemeSound, GreetsThenTapsAndTheSwitchSilencesEverything) {
  SceneRun::Step(2);
  EXPECT_EQ(Playing(), "Boy/English/Sounds/SalamAlaikom") << "the greeting comes with the logo";
  // The greeting has to end before the tap is tested, so that the clip read later can come from
  // the click alone. The limit of 400 makes a sound that does not finish fail the test instead of
  // hanging it.
  ASSERT_TRUE(SceneRun::StepUntil([] { return Playing().empty(); }, 400));

  engine::Button* about = ButtonAt("/Canvas/CategoriesPage/AboutSlot/About");
  engine::Button* sound = ButtonAt("/Canvas/CategoriesPage/SoundSlot/Sound");
  ASSERT_TRUE(about && sound);
  about->onClick().Invoke();
  EXPECT_EQ(Playing(), "Boy/English/Sounds/Tap");

  sound->onClick().Invoke();  // off
  EXPECT_FALSE(AppController::EnableSound());
  EXPECT_EQ(Playing(), "") << "switching off stops the sound";
  EXPECT_TRUE(UTILES::FindGO("/Canvas/CategoriesPage/SoundSlot/Sound/Off")->activeSelf());
  // The same button that gave a tap above must now give nothing, which shows that new sounds are
  // held back as well as the running one being stopped.
  about->onClick().Invoke();
  EXPECT_EQ(Playing(), "");
  sound->onClick().Invoke();  // on again, with its own tap
  EXPECT_TRUE(AppController::EnableSound());
}

TEST_P(MainSceneThemeSound, AThemeButtonTurnsThePageOverTheNewArtwork) {
  // Inside the first second a theme change is applied at once and no page turns, so the wait is
  // needed to reach the path with the capture.
  SceneRun::Step(90);  // past the quiet first second
  const std::string logo = "/Canvas/CategoriesPage/Logo";
  EXPECT_EQ(SpriteOf(logo), "Boy/English/UI/Logo");
  engine::Button* meadow = ButtonAt("/Canvas/CategoriesPage/ThemeMeadowSlot/Meadow");
  ASSERT_TRUE(meadow);
  meadow->onClick().Invoke();
  // Checked before any frame is stepped: the click has asked for the change but has not applied
  // it. If the theme switched here, the turning page would show the new artwork on both sides.
  EXPECT_EQ(GraphicTheme::Current(), "Boy") << "the capture still shows the old theme";
  // One frame is enough for the capture and the commit, after which the current theme, the logo's
  // sprite and the stored setting must agree.
  SceneRun::Step(1);
  EXPECT_EQ(GraphicTheme::Current(), "Meadow");
  EXPECT_EQ(SpriteOf(logo), "Meadow/English/UI/Logo");
  EXPECT_EQ(engine::SettingsStore::Get().GetString("CurrentTheme"), "Meadow");
}

TEST_P(MainSceneThemeSound, TheAboutBoxCascadesInAndTheRecogniserIsMadeOnce) {
  SceneRun::Step(2);
  ASSERT_TRUE(GesturesInitializer::Recognizer());
  auto* box = UTILES::FindGO("/Canvas/AboutPage/Box");
  ASSERT_TRUE(box);
  auto* panel = box->GetComponent<AnimatedPanelHUD>();
  ASSERT_TRUE(panel);
  ButtonAt("/Canvas/CategoriesPage/AboutSlot/About")->onClick().Invoke();
  // Visible turns true in the click itself, while the parts are still on their way; the frames
  // stepped next let the animation run out.
  EXPECT_TRUE(panel->Visible());
  SceneRun::Step(60);
  EXPECT_FALSE(panel->animating());
  EXPECT_FLOAT_EQ(panel->Alpha(), 1);
  // Every part has come back to where it is laid out: inside the box.
  glm::vec3 boxCorners[4];
  box->GetComponent<engine::RectTransform>()->GetWorldCorners(boxCorners);
  for (const char* part : {"Logo/Picture", "Title/Text", "Body/Text", "Close/Button"}) {
    auto* widget = UTILES::FindGO(std::string("/Canvas/AboutPage/Box/") + part);
    ASSERT_TRUE(widget) << part;
    glm::vec3 c[4];
    widget->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    // Corner 0 supplies the lower y and corner 2 the upper one. A part left at an offset above or
    // below the box would fail, and the one unit of slack absorbs rounding in the layout.
    EXPECT_GE(c[0].y, boxCorners[0].y - 1) << part;
    EXPECT_LE(c[2].y, boxCorners[2].y + 1) << part;
  }
  ButtonAt("/Canvas/AboutPage/Box/Close/Button")->onClick().Invoke();
  // No frame is stepped after the click, so this reads the panel's state as soon as closing
  // begins.
  EXPECT_FALSE(panel->Visible());
}

// Every test runs once for each layout, so the object paths used above must exist in both scenes.
INSTANTIATE_TEST_SUITE_P(Layouts, MainSceneThemeSound, ::testing::Values(kLandscapeScene, kPortraitScene));

}  // namespace
}  // namespace hikaya
