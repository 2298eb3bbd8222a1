/*
 * Checks two ways of grabbing the drawn screen: a shared helper that hands a texture of one UI
 * rectangle to a callback, and a short-lived component that stops game time, announces its picture
 * and removes itself. In both, the request only arms the capture and the picture exists once a
 * frame has been drawn, so the tests ask first, call Step, and then look at the result. Both cut
 * fractional sizes to whole pixels with the same expectation, 20.5 becoming 20. The rounding and
 * registration tests need no engine and run without the fixture.
 */
#include "src/capture/screen_capture.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "src/capture/screen_shot_taker.h"
#include "src/capture/screenshot_utils.h"
#include "tests/src/capture/capture_test.h"

namespace {

using capture_test::CaptureTest;
using hikaya::ScreenCapture;
using hikaya::ScreenShotTaker;
using hikaya::ScreenshotUtils;

// A value exactly between two pixels goes to the even one, so 20.5 gives 20 while 21.5 gives 22,
// and 0.5 gives 0. Adding a half and truncating would give 21 and 1 for the first and last of
// these and fail.
TEST(ScreenCaptureRounding, RoundsToNearestWithHalvesToEven) {
  struct Row {
    float value;
    int pixels;
  };
  for (const Row& r :
       {Row{20.5f, 20}, Row{21.5f, 22}, Row{10.0f, 10}, Row{10.4f, 10}, Row{10.6f, 11}, Row{0.5f, 0}}) {
    EXPECT_EQ(ScreenCapture::RoundToPixels(r.value), r.pixels) << r.value;
  }
}

class ScreenshotUtilsTest : public CaptureTest {
 protected:
  // A UI rectangle of `size` centred at `centre` (screen pixels) with the given scale.
  engine::RectTransform* Area(glm::vec2 centre, glm::vec2 size, glm::vec3 scale = {1, 1, 1}) {
    auto* o = engine::SceneObject::CreateUI("Area");
    auto* rect = static_cast<engine::RectTransform*>(o->transform());
    rect->setSizeDelta(size);
    rect->setLocalScale(scale);
    // The object has no parent, so the scale set above is its whole scale and this position is
    // directly in screen pixels.
    rect->setPosition({centre.x, centre.y, 0});
    return rect;
  }
};

// The second pointer is not compared with the first, because a new object may be given the address
// of the destroyed one. Being alive, and being the one object of that name, is what shows that a
// fresh instance was made.
TEST_F(ScreenshotUtilsTest, InstanceIsMadeOnceAndRemadeAfterItsObjectIsDestroyed) {
  ScreenshotUtils* first = ScreenshotUtils::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ScreenshotUtils::Instance(), first);
  EXPECT_EQ(first->gameObject()->name(), "ScreenshotUtils");
  engine::Object::DestroyImmediate(first->gameObject());
  ScreenshotUtils* second = ScreenshotUtils::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(engine::alive(second));
  EXPECT_EQ(CountObjects("ScreenshotUtils"), 1);
}

// The corner is the centre minus half the scaled size. In the second row 20 by 10 scaled by (2,
// 0.5) becomes 40 by 5, so the corner is (40 - 20, 25 - 2.5) = (20, 22.5). Nothing is rounded at
// this stage, as the 20.5 width of the third row shows.
TEST_F(ScreenshotUtilsTest, RectToScreenSpaceScalesTheOwnSizeAboutTheWorldPosition) {
  struct Row {
    glm::vec2 centre, size;
    glm::vec3 scale;
    engine::Rect expected;
  };
  for (const Row& r : {Row{{40, 25}, {20, 10}, {1, 1, 1}, {30, 20, 20, 10}},
                       Row{{40, 25}, {20, 10}, {2, 0.5f, 1}, {20, 22.5f, 40, 5}},
                       Row{{10.25f, 5}, {20.5f, 10}, {1, 1, 1}, {0, 0, 20.5f, 10}}}) {
    engine::Rect got = ScreenshotUtils::RectToScreenSpace(Area(r.centre, r.size, r.scale));
    EXPECT_EQ(got, r.expected) << got.x << "," << got.y << " " << got.width << "x" << got.height;
  }
  // A null rectangle yields the default Rect instead of a fault.
  EXPECT_EQ(ScreenshotUtils::RectToScreenSpace(nullptr), engine::Rect());
}

TEST_F(ScreenshotUtilsTest, CallbackRunsAtTheEndOfTheNextFrameWithTheRoundedArea) {
  for (bool apply : {false, true}) {
    SCOPED_TRACE(apply);
    engine::Texture* got = nullptr;
    int calls = 0;
    // The lambda holds references to the loop's locals, so the request has to be answered by the
    // Step in the same iteration.
    ScreenshotUtils::TakeScreenShot(Area({10.25f, 5}, {20.5f, 10}), apply, [&](engine::Texture* t) {
      got = t;
      ++calls;
    });
    EXPECT_EQ(calls, 0) << "never synchronous";
    Step();
    ASSERT_EQ(calls, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->width(), 20);
    EXPECT_EQ(got->height(), 10);
    EXPECT_EQ(got->format(), engine::TextureFormat::RGB24);
    EXPECT_FALSE(got->mipChain());
    EXPECT_EQ(got->appliedRevision() > 0, apply) << "uploaded only with the apply flag";
    // Checked with and without the apply flag, so the pixels must be readable from the texture
    // itself even when nothing was uploaded.
    EXPECT_TRUE(IsRed(got->GetPixel(3, 3))) << "the drawn screen was read";
    // A second frame shows that the request was used up by the first and does not fire again.
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(engine::alive(got)) << "the callback owns the texture";
  }
}

TEST_F(ScreenshotUtilsTest, AreaDestroyedBeforeTheFrameEndsIsAnErrorWithoutCallback) {
  engine::LogCapture log;
  int calls = 0;
  auto* area = Area({40, 25}, {10, 10});
  ScreenshotUtils::TakeScreenShot(area, true, [&](engine::Texture*) { ++calls; });
  // The rectangle goes after the request was accepted and before the frame that serves it, so the
  // helper has to test it again at capture time.
  engine::Object::DestroyImmediate(area->gameObject());
  Step();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.contains("ScreenshotUtils: the rectangle to capture was destroyed before the frame ended"));
}

class ScreenShotTakerTest : public CaptureTest {};

TEST_F(ScreenShotTakerTest, CapturesInTheFirstGuiPassAndGoesTheFrameAfter) {
  engine::Display::Get().setAntiAliasing(4);
  // A half, not 1, is in force beforehand so that the final value of 1 can be told apart from a
  // restored one.
  engine::Time::setTimeScale(0.5f);
  const int before = ScreenShotTaker::screenShotIndex;
  ScreenShotTaker* taker = ScreenShotTaker::Create({10, 10, 20.5f, 10});
  ASSERT_NE(taker, nullptr);
  // The taker destroys itself, so its end is observed through a Ref that turns empty; the raw
  // pointer could not show it.
  engine::Ref<ScreenShotTaker> ref(taker);
  EXPECT_EQ(ScreenShotTaker::screenShotIndex, before + 1);
  EXPECT_EQ(taker->oldAntiAliasingSettings, 4);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  engine::Display::Get().setAntiAliasing(0);  // whatever happens meanwhile, the capture puts 4 back

  std::vector<engine::Texture*> announced;
  taker->OnScreenShotTaken.AddListener([&](engine::Texture* t) { announced.push_back(t); });
  Step();
  ASSERT_EQ(announced.size(), 1u);
  engine::Texture* picture = announced[0];
  EXPECT_EQ(picture->width(), 20);
  EXPECT_EQ(picture->height(), 10);
  EXPECT_EQ(picture->format(), engine::TextureFormat::RGBA32);
  EXPECT_GT(picture->appliedRevision(), 0u);
  EXPECT_TRUE(IsRed(picture->GetPixel(5, 5)));
  EXPECT_EQ(engine::Display::Get().antiAliasing(), 4);
  EXPECT_EQ(ref->screenshot.get(), picture);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "game time stands still until the taker goes";
  // Read after the capture and compared after the next frame, so the frame in which the taker goes
  // must not add game time either.
  const double frozen = engine::Time::time();

  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(CountObjects("ScreenShotTaker"), 0);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "1, not the 0.5 found before";
  EXPECT_EQ(engine::Time::time(), frozen);
  EXPECT_TRUE(engine::alive(picture)) << "the listener holds the picture";
  EXPECT_EQ(announced.size(), 1u);
}

TEST_F(ScreenShotTakerTest, SurvivesASceneLoadAndSitsLastAmongItsSiblings) {
  auto* other = engine::SceneObject::Create("Other");
  // Another survivor is placed first, so the taker has to come after an existing sibling and is
  // not last merely for being alone. Survival is judged by its place in the survivor scene; no
  // scene is loaded here.
  engine::Object::DontDestroyOnLoad(other);
  ScreenShotTaker* taker = ScreenShotTaker::Create({0, 0, 4, 4});
  auto& survivors = engine::Engine::Get().survivorScene().roots();
  ASSERT_FALSE(survivors.empty());
  EXPECT_EQ(survivors.back().get(), taker->gameObject());
}

// No frame is stepped, so the destruction alone has to undo what Create did: time runs at 1 again,
// and the anti-aliasing found at creation, 8, replaces the 0 set since.
TEST_F(ScreenShotTakerTest, DestroyedBeforeItsCaptureLetsTimeRunAgain) {
  engine::Display::Get().setAntiAliasing(8);
  ScreenShotTaker* taker = ScreenShotTaker::Create({0, 0, 4, 4});
  engine::Display::Get().setAntiAliasing(0);
  engine::Object::DestroyImmediate(taker->gameObject());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(engine::Display::Get().antiAliasing(), 8);
}

// Kinds and fields are looked up by their text names, so renaming a member or dropping its
// registration fails here even though the code still compiles.
TEST(CaptureKinds, EveryKindIsRegisteredWithItsFields) {
  struct Row {
    const char* kind;
    std::vector<const char*> members;
  };
  for (const Row& r :
       {Row{"ScreenshotUtils", {"instance"}},
        Row{"ScreenShotTaker",
            {"screenshot", "oldAntiAliasingSettings", "screenShotIndex", "OnScreenShotTaken", "rect"}},
        Row{"ScreenShotTweener",
            {"screenshot", "timeScale", "oldAntiAliasingSettings", "outPosition", "tweenPosition",
             "OnScreenShotTaken"}},
        Row{"ScreenShotAnimated",
            {"image", "camera", "audioSource", "canvasGroup", "animation", "animationClip", "resourceFiles",
             "screenshot", "oldAntiAliasingSettings", "screenShotIndex", "OnScreenShotTaken"}}}) {
    const engine::KindInfo* kind = engine::Registry::Find(r.kind);
    ASSERT_NE(kind, nullptr) << r.kind;
    for (const char* m : r.members) EXPECT_NE(kind->FindField(m), nullptr) << r.kind << "." << m;
  }
  // The loop has already asserted that this kind exists, which is why the result is used without a
  // null check.
  EXPECT_NE(engine::Registry::Find("ScreenShotAnimated")->FindMethod("PlayAudio"), nullptr);
}

}  // namespace
