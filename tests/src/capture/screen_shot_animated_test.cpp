/*
 * Follows a transition that lays a picture of the old screen over the interface and dissolves it.
 * Create stops game time and keeps the overlay invisible, the first Step takes the picture and
 * shows it, and the following frames move the clip by hand until the overlay, its picture and any
 * camera target go together. Since game time stands still, progress comes from the length of each
 * frame, capped at a tenth of a second. The stock template has no camera; a fixture template
 * supplies one together with a sound source.
 */
#include "src/capture/screen_shot_animated.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/tween/animation.h"
#include "src/capture/dissolve_level.h"
#include "tests/src/capture/capture_test.h"
#include "tests/support/scratch_dir.h"

namespace {

using capture_test::CaptureTest;
using hikaya::ScreenShotAnimated;

class ScreenShotAnimatedTest : public CaptureTest {};

TEST_F(ScreenShotAnimatedTest, DissolvesThePictureByHandAtMostATenthOfASecondPerFrame) {
  engine::Time::setTimeScale(0.5f);
  const int before = ScreenShotAnimated::screenShotIndex;
  engine::Ref<ScreenShotAnimated> t = ScreenShotAnimated::Create();
  ASSERT_TRUE(t);
  EXPECT_EQ(ScreenShotAnimated::screenShotIndex, before + 1);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  // With zero alpha the overlay cannot appear in the picture it is about to take.
  EXPECT_EQ(t->canvasGroup->alpha(), 0.0f);
  ASSERT_NE(t->animState, nullptr);
  EXPECT_TRUE(t->animState->enabled());
  EXPECT_EQ(t->animState->speed(), 0.0f) << "the clip does not run by itself";
  EXPECT_EQ(t->animState->weight(), 1.0f);
  EXPECT_EQ(t->animState->time(), 0.0f);
  EXPECT_TRUE(t->animating());

  std::vector<engine::Texture*> announced;
  t->OnScreenShotTaken.AddListener([&](engine::Texture* p) { announced.push_back(p); });
  Step();  // the capture
  ASSERT_EQ(announced.size(), 1u);
  ASSERT_TRUE(t->screenshot);
  // A separate Ref, because the transition's own field can no longer be read once the transition
  // has gone and the picture's end is checked then.
  engine::Ref<engine::Texture> picture = t->screenshot;
  EXPECT_EQ(announced[0], picture.get());
  ASSERT_NE(t->image->sprite(), nullptr);
  EXPECT_EQ(t->image->sprite()->texture(), picture.get());
  EXPECT_EQ(t->image->sprite()->pivot(), glm::vec2(0, 0));
  EXPECT_EQ(t->canvasGroup->alpha(), 1.0f);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "game time stays stopped until the clip ends";

  // Slow frames of half a second each: the clip still takes twelve of them.
  Steps(6, 0.5);
  ASSERT_TRUE(t);
  // Six frames of 0.5 s count as 0.1 s each, so the clip stands at 0.6 and not at 3. That is half
  // of its twelve steps, which is why the dissolve level below is near 0.5.
  EXPECT_NEAR(t->animState->time(), 0.6f, 1e-4f);
  auto* level = t->image->gameObject()->GetComponent<hikaya::DissolveLevel>();
  ASSERT_NE(level, nullptr);
  EXPECT_NEAR(t->image->material()->GetFloat("_Level"), 0.5f, 1e-3f) << "the clip drives the dissolve";
  Steps(5, 0.5);
  ASSERT_TRUE(t);
  // Eleven steps have brought the clip to 1.1 s. The twelfth ends it, and one further frame is
  // allowed for the removal.
  Steps(2, 0.5);
  EXPECT_FALSE(t);
  EXPECT_FALSE(picture);
  EXPECT_EQ(CountObjects("ScreenShotAnimatedDisssolve"), 0);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "1 at the end, whatever was in force before";
  EXPECT_EQ(announced.size(), 1u);
}

TEST_F(ScreenShotAnimatedTest, NoCameraMeansNothingDrawnInTheGuiPass) {
  engine::Ref<ScreenShotAnimated> t = ScreenShotAnimated::Create();
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->camera);
  Step();
  // The interface turns green after the capture, so a red pixel in the next frame can come only
  // from the picture.
  screenImage->setColor(capture_test::kGreen);
  Step();
  EXPECT_TRUE(IsRed(ScreenPixel(40, 25))) << "the overlay's image shows the picture";
}

// The fixture template sets the optional camera and sound source.
class ScreenShotAnimatedWithCameraTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    // Has to follow the base SetUp, which points the resources at the source tree and would
    // otherwise win.
    engine::Paths::SetResourcesOverride(std::string(HIKAYA_SOURCE_DIR) + "/tests/src/capture/fixtures");
  }
};

TEST_F(ScreenShotAnimatedWithCameraTest, CameraGetsAScreenSizedTargetThatGoesWithTheTransition) {
  engine::Ref<ScreenShotAnimated> t = ScreenShotAnimated::Create();
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->camera);
  // Held separately to see that the render target is freed with the transition and not left
  // behind.
  engine::Ref<engine::RenderTexture> target = t->camera->targetTexture;
  ASSERT_TRUE(target);
  EXPECT_EQ(target->width(), capture_test::kScreenW);
  EXPECT_EQ(target->height(), capture_test::kScreenH);
  EXPECT_EQ(target->depthBits(), 24);
  Step();
  Steps(3);
  EXPECT_TRUE(IsRed(ScreenPixel(40, 25))) << "the camera's drawing covers the screen";
  Steps(20, 0.1);
  EXPECT_FALSE(t);
  EXPECT_FALSE(target);
}

TEST_F(ScreenShotAnimatedWithCameraTest, PlayAudioFollowsTheSoundSwitch) {
  engine::Ref<ScreenShotAnimated> t = ScreenShotAnimated::Create();
  ASSERT_TRUE(t);
  engine::Ref<engine::AudioClip> beep = engine::AudioClip::Create("beep", 1024, 1, 1024, false);
  struct Row {
    int enableSound;
    bool plays;
  };
  for (const Row& r : {Row{1, true}, Row{0, false}}) {
    SCOPED_TRACE(r.enableSound);
    // Silence before each row, or the sound started by the first row would still count as playing
    // in the second, where the switch is off.
    t->audioSource->Stop();
    engine::SettingsStore::Get().SetInt("EnableSound", r.enableSound);
    t->PlayAudio(beep);
    EXPECT_EQ(t->audioSource->isPlaying(), r.plays);
  }
  // With the key absent the default applies, which is a different case from a stored 1.
  engine::SettingsStore::Get().DeleteKey("EnableSound");
  t->audioSource->Stop();
  t->PlayAudio(beep);
  EXPECT_TRUE(t->audioSource->isPlaying()) << "sound is on until switched off";
  t->audioSource = nullptr;
  t->PlayAudio(beep);  // no source: nothing, and no fault
}

// An empty scratch folder takes the place of the resources, so the template lookup fails. Create
// must then return null without having stopped game time, since no transition would exist to start
// it again.
TEST_F(ScreenShotAnimatedTest, MissingTemplateIsAnError) {
  testing_support::ScratchDir empty;
  engine::Paths::SetResourcesOverride(empty.str());
  engine::LogCapture log;
  EXPECT_EQ(ScreenShotAnimated::Create(), nullptr);
  EXPECT_TRUE(
      log.contains("ScreenShotAnimated: no template \"ScreenShotAnimatedDisssolve\" with a "
                   "ScreenShotAnimated in the resource "
                   "folder; no transition"));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
