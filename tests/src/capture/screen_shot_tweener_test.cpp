/*
 * Exercises the transition that covers the screen with its own picture and slides that picture out
 * over one second, and the hook through which a language change uses it. Game time stops only from
 * Create to the capture; the scale found before is put back ahead of the listeners, and the
 * listeners are where the caller changes the interface. The slide starts after that and ends with
 * the transition and its picture gone. The tests therefore step one frame for the capture and
 * about sixty for the slide.
 */
#include "src/capture/screen_shot_tweener.h"

#include <gtest/gtest.h>

#include "engine/tween/tween_position.h"
#include "src/localization/localization.h"
#include "tests/src/capture/capture_test.h"

namespace {

using capture_test::CaptureTest;
using hikaya::ScreenShotTweener;
using Exit = ScreenShotTweener::ExitPosition;

class ScreenShotTweenerTest : public CaptureTest {
 protected:
  // Steps until the transition has gone; the number of frames it took (-1: never).
  int FramesUntilGone(const engine::Ref<ScreenShotTweener>& t, int limit = 200) {
    // Counting starts at 1, so the result is the number of frames stepped. The Ref is passed by
    // reference and turns empty when the transition is destroyed.
    for (int frame = 1; frame <= limit; ++frame) {
      Step();
      if (!t) return frame;
    }
    return -1;
  }
};

// Offsets are one whole screen: on 80 by 50 pixels, Left gives (-80, 0, 0) and Up gives (0, -50,
// 0), so Up is the negative y direction. A value outside the enumeration, here 7, gives no offset,
// yet its transition still lasts its second and goes.
TEST_F(ScreenShotTweenerTest, ExitPositionsSendThePictureOffTheMatchingEdge) {
  struct Row {
    Exit exit;
    glm::vec3 out;
  };
  const float w = capture_test::kScreenW, h = capture_test::kScreenH;
  for (const Row& r : {Row{Exit::Up, {0, -h, 0}}, Row{Exit::Right, {w, 0, 0}}, Row{Exit::Down, {0, h, 0}},
                       Row{Exit::Left, {-w, 0, 0}}, Row{Exit(7), {0, 0, 0}}}) {
    SCOPED_TRACE(int(r.exit));
    engine::Ref<ScreenShotTweener> t = ScreenShotTweener::Create(r.exit);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->outPosition, r.out);
    Step();  // the capture
    ASSERT_TRUE(t->tweenPosition);
    EXPECT_EQ(t->tweenPosition->from, glm::vec3(0, 0, 0));
    EXPECT_EQ(t->tweenPosition->to, r.out);
    EXPECT_EQ(t->tweenPosition->duration, 1.0f);
    EXPECT_EQ(t->tweenPosition->method, engine::TweenMethod::BounceIn);
    // The slide takes 60 default frames. After 59 the transition must still exist, and the single
    // step that follows must remove it.
    Steps(59);
    ASSERT_TRUE(t) << "still sliding within its second";
    Step();
    EXPECT_FALSE(t) << "gone when the slide ends";
    EXPECT_EQ(CountObjects("ScreenShotTweener"), 0);
  }
}

TEST_F(ScreenShotTweenerTest, PictureOfTheOldScreenCoversTheChangeUntilItSlidesAway) {
  // Any value but 1 serves here, as it shows that the scale found is restored and not simply set
  // to 1.
  engine::Time::setTimeScale(0.5f);
  engine::Display::Get().setAntiAliasing(2);
  engine::Ref<ScreenShotTweener> t = ScreenShotTweener::Create(Exit::Left);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "game time stops until the capture";
  EXPECT_EQ(t->timeScale, 0.5f);
  engine::Display::Get().setAntiAliasing(0);

  int announced = 0;
  float scaleSeenByListener = -1;
  t->OnScreenShotTaken.AddListener([&](engine::Texture* picture) {
    ++announced;
    scaleSeenByListener = engine::Time::timeScale();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(IsRed(picture->GetPixel(40, 25))) << "the picture is the screen before the change";
    // Changed inside the listener, after the picture was read and before another frame is drawn,
    // so the change is never seen uncovered.
    screenImage->setColor(capture_test::kGreen);  // the caller changes the interface now
  });
  Step();
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(scaleSeenByListener, 0.5f) << "the time scale found is back before the listeners run";
  EXPECT_EQ(engine::Display::Get().antiAliasing(), 2);
  ASSERT_TRUE(t->screenshot);
  engine::Ref<engine::Texture> picture = t->screenshot;

  Step();
  EXPECT_TRUE(IsRed(ScreenPixel(40, 25))) << "the old picture is drawn over the changed interface";
  Steps(30);
  // Only the range is checked, more than 0 and less than 80 pixels to the left, because the bounce
  // easing makes the exact place at this frame hard to state.
  const glm::vec3 halfway = t->transform()->localPosition();
  EXPECT_LT(halfway.x, 0.0f);
  EXPECT_GT(halfway.x, -float(capture_test::kScreenW));
  // Sliding left uncovers the right side first, so a column two pixels from that edge already
  // shows the green interface.
  EXPECT_TRUE(IsGreen(ScreenPixel(capture_test::kScreenW - 2, 25)))
      << "the right edge shows the new interface";

  EXPECT_GT(FramesUntilGone(t), 0);
  EXPECT_FALSE(picture) << "the transition frees its own picture";
  Step();
  EXPECT_TRUE(IsGreen(ScreenPixel(40, 25)));
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
}

// No scene is loaded; it is enough that the transition's object is a root of the survivor scene.
TEST_F(ScreenShotTweenerTest, OutlivesSceneLoadsSoTheCallersChangeIsNotLost) {
  ScreenShotTweener* t = ScreenShotTweener::Create(Exit::Up);
  bool survives = false;
  for (auto& root : engine::Engine::Get().survivorScene().roots())
    survives = survives || root.get() == t->gameObject();
  EXPECT_TRUE(survives);
}

TEST_F(ScreenShotTweenerTest, DestroyedBeforeTheCapturePutsTheTimeScaleBack) {
  engine::Time::setTimeScale(0.25f);
  ScreenShotTweener* t = ScreenShotTweener::Create(Exit::Right);
  // Destroyed without a frame having been stepped, so the restore cannot rely on the capture
  // having happened.
  engine::Object::DestroyImmediate(t->gameObject());
  EXPECT_EQ(engine::Time::timeScale(), 0.25f);
}

// The arguments are the old and the new language number. Left is chosen only when the new one is
// greater; equal numbers fall to Right.
TEST(ScreenShotTweenerDirection, LanguageChangeSlidesLeftTowardsGreaterNumbers) {
  EXPECT_EQ(ScreenShotTweener::SlideDirection(0, 1), Exit::Left);   // English to Arabic
  EXPECT_EQ(ScreenShotTweener::SlideDirection(1, 0), Exit::Right);  // Arabic to English
  EXPECT_EQ(ScreenShotTweener::SlideDirection(1, 1), Exit::Right);
}

}  // namespace

namespace {

class LanguageSlideTest : public CaptureTest {};

TEST_F(LanguageSlideTest, LanguageChangeHookSlidesAndCommitsOnceAtTheCapture) {
  ASSERT_TRUE(hikaya::Localization::StartLanguageTransition) << "loading the capture library fills the hook";
  int commits = 0;
  // The callback refers to a local counter, so the slide has to be finished before the test
  // returns.
  hikaya::Localization::StartLanguageTransition(hikaya::Localization::kExitLeft, [&] { ++commits; });
  ScreenShotTweener* slide = engine::Engine::Get().FindObjectOfType<ScreenShotTweener>();
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->outPosition, glm::vec3(-float(capture_test::kScreenW), 0, 0));
  EXPECT_EQ(commits, 0) << "the change waits for the capture";
  Step();
  EXPECT_EQ(commits, 1);
  // Ten frames more than the slide needs, to show that its end does not commit a second time.
  Steps(70);
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(CountObjects("ScreenShotTweener"), 0);
}

}  // namespace
