#include "src/capture/screen_shot_animated.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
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
  EXPECT_NEAR(t->animState->time(), 0.6f, 1e-4f);
  auto* level = t->image->gameObject()->GetComponent<hikaya::DissolveLevel>();
  ASSERT_NE(level, nullptr);
  EXPECT_NEAR(t->image->material()->GetFloat("_Level"), 0.5f, 1e-3f) << "the clip drives the dissolve";
  Steps(5, 0.5);
  ASSERT_TRUE(t);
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
  screenImage->setColor(capture_test::kGreen);
  Step();
  EXPECT_TRUE(IsRed(ScreenPixel(40, 25))) << "the overlay's image shows the picture";
}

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
