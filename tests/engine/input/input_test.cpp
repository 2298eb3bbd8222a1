/*
 * Checks the path from raw pointer, key and finger events to what a behaviour reads in its Update.
 * Events are injected or pushed into SDL's queue, Engine::Step runs the input hook, the hook pumps
 * them, and the tests then read the state of that frame from Input and Screen or the swipes
 * announced by SwipeRecognizer. Event positions have their origin at the top left, while Input
 * reports them from the bottom left. Input, Screen and Application keep static state, so the
 * fixture resets it around each test.
 */
#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/screen.h"
#include "engine/input/swipe_recognizer.h"
#include "engine/platform/application.h"

namespace engine {
namespace {

// What a behaviour sees of the pointer in its Update, frame by frame.
class PointerRecorder : public Behaviour {
 public:
  struct Frame {
    bool down, held, up;
    int touches;
    TouchPhase phase;
    glm::vec2 position;
  };
  std::vector<Frame> frames;

 protected:
  void Update() override {
    // Read even when nothing touches the screen; an index out of range gives a blank touch, so the
    // frame is recorded all the same.
    Touch t = Input::GetTouch(0);
    frames.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                      Input::touchCount(), t.phase, glm::vec2(Input::mousePosition())});
  }
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Init();
    Time::SetClock(std::make_unique<ManualClock>());
    Input::Reset();
    Screen::Reset();
    Screen::SetSize(1280, 800);
    // Without this hook Step() would not pump the injected events, and they would never reach the
    // state the tests read.
    Engine::Get().hooks().input = [] { Input::PumpEvents(); };
  }
  void TearDown() override {
    // The engine goes first, while the input and screen state its components may use is still
    // there. The quit flag is cleared because one test posts SDL_QUIT.
    Engine::Shutdown();
    Input::Reset();
    Screen::Reset();
    Application::ClearQuitRequest();
  }
  // A frame of 1/64 s is exact in binary floating point, so summed frame times carry no rounding
  // error.
  void Step(int frames = 1, double seconds = 1.0 / 64) {
    for (int i = 0; i < frames; ++i) Engine::Get().Step(seconds);
  }
};

TEST_F(InputTest, InjectedTapIsDownOnOneFrameAndUpOnTheNext) {
  auto* recorder = SceneObject::Create("Recorder")->AddComponent<PointerRecorder>();
  Step();  // the recorder's first frame
  // Drops the frame recorded before the tap, so index 0 below is the frame of the press.
  recorder->frames.clear();

  Input::InjectPointerDown(100, 200);
  Input::InjectPointerUp(100, 200);  // same frame: the release waits for the next one
  Step(3);
  ASSERT_EQ(recorder->frames.size(), 3u);
  const auto& f = recorder->frames;
  EXPECT_TRUE(f[0].down && f[0].held && !f[0].up);
  EXPECT_EQ(f[0].touches, 1);
  EXPECT_EQ(f[0].phase, TouchPhase::Began);
  // The y axis is flipped against the height of 800: 800 - 200 = 600.
  EXPECT_EQ(f[0].position, glm::vec2(100, 600));
  EXPECT_TRUE(!f[1].down && !f[1].held && f[1].up);
  // The touch is still listed in the frame of its release, with phase Ended, and disappears one
  // frame later.
  EXPECT_EQ(f[1].touches, 1);
  EXPECT_EQ(f[1].phase, TouchPhase::Ended);
  EXPECT_TRUE(!f[2].down && !f[2].held && !f[2].up);
  EXPECT_EQ(f[2].touches, 0);
}

TEST_F(InputTest, TopLeftPixelsBecomeBottomLeftOnce) {
  struct Case {
    float x, y;
    glm::vec2 expected;
  };
  const Case cases[] = {{0, 0, {0, 800}}, {1280, 800, {1280, 0}}, {640, 100, {640, 700}}};
  for (const Case& c : cases) {
    Input::InjectPointerMove(c.x, c.y);
    Step();
    EXPECT_EQ(glm::vec2(Input::mousePosition()), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(Input::mousePosition().z, 0);
  }
  EXPECT_EQ(Input::touchCount(), 0);  // moving without a button is no touch
}

TEST_F(InputTest, HeldPointerMovesTheTouchWithItsDelta) {
  Input::InjectPointerDown(10, 790);
  Step();
  Input::InjectPointerMove(30, 780);
  // Two moves in one frame become one touch update. The delta runs from the last frame's position:
  // the press at (10, 790) is (10, 10) from the bottom, the last move is (50, 30), which gives
  // (40, 20).
  Input::InjectPointerMove(50, 770);
  Step();
  Touch moved = Input::GetTouch(0);
  EXPECT_EQ(moved.phase, TouchPhase::Moved);
  EXPECT_EQ(moved.position, glm::vec2(50, 30));
  EXPECT_EQ(moved.deltaPosition, glm::vec2(40, 20));
  EXPECT_EQ(moved.fingerId, 0);
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0));
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a blank touch
}

TEST_F(InputTest, KeysByNameAcrossFrames) {
  // One call stands for press and release: the key is down in the first frame, up in the second
  // and silent in the third.
  Input::InjectKey("Escape");
  Step();
  EXPECT_TRUE(Input::GetKeyDown("escape"));
  EXPECT_TRUE(Input::GetKey("Escape"));
  EXPECT_TRUE(Input::anyKey());
  EXPECT_TRUE(Input::anyKeyDown());
  Step();
  EXPECT_TRUE(Input::GetKeyUp("escape"));
  EXPECT_FALSE(Input::GetKey("escape"));
  EXPECT_FALSE(Input::anyKey());
  Step();
  EXPECT_FALSE(Input::GetKeyUp("escape"));

  struct Case {
    const char* sdl;
    const char* name;
  };
  // Names are lower-cased, except that "AC Back", SDL's name for the Android back key, is folded
  // into escape so that one check serves both.
  const Case names[] = {{"Escape", "escape"}, {"AC Back", "escape"}, {"Return", "return"}, {"Space", "space"},
                        {"A", "a"},           {"F1", "f1"}};
  for (const Case& c : names) EXPECT_EQ(Input::NormalizeKeyName(c.sdl), c.name);
}

TEST_F(InputTest, OrientationFollowsTheScreenUnlessForced) {
  struct Case {
    int w, h;
    ScreenOrientation forced;
    ScreenOrientation screen;
    DeviceOrientation device;
  };
  // Orientation is derived from the size: wider than high is landscape, and a square counts as
  // landscape too. A forced value changes the screen's answer but not the device's, and a size of
  // zero leaves both unknown.
  const Case cases[] = {
      {1280, 800, ScreenOrientation::Unknown, ScreenOrientation::LandscapeLeft,
       DeviceOrientation::LandscapeLeft},
      {800, 1280, ScreenOrientation::Unknown, ScreenOrientation::Portrait, DeviceOrientation::Portrait},
      {800, 800, ScreenOrientation::Unknown, ScreenOrientation::LandscapeLeft,
       DeviceOrientation::LandscapeLeft},
      {1280, 800, ScreenOrientation::Portrait, ScreenOrientation::Portrait, DeviceOrientation::LandscapeLeft},
      {0, 0, ScreenOrientation::Unknown, ScreenOrientation::Unknown, DeviceOrientation::Unknown},
  };
  for (const Case& c : cases) {
    // Clears the orientation forced by the previous case, which would otherwise carry over.
    Screen::Reset();
    Screen::SetSize(c.w, c.h);
    Screen::ForceOrientation(c.forced);
    EXPECT_EQ(Screen::orientation(), c.screen) << c.w << "x" << c.h;
    EXPECT_EQ(Input::deviceOrientation(), c.device) << c.w << "x" << c.h;
  }

  Screen::Reset();
  Screen::SetSize(1280, 800);
  Screen::setOrientation(ScreenOrientation::Portrait);  // what the program asked for
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
  // AutoRotation gives up the fixed choice and goes back to the size, here 1280x800.
  Screen::setOrientation(ScreenOrientation::AutoRotation);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
  // The override reaches the device orientation alone; the screen still reports LandscapeLeft
  // below.
  Input::OverrideDeviceOrientation(DeviceOrientation::FaceUp);
  EXPECT_EQ(Input::deviceOrientation(), DeviceOrientation::FaceUp);
  EXPECT_STREQ(ToString(Input::deviceOrientation()), "FaceUp");
  EXPECT_STREQ(ToString(Screen::orientation()), "LandscapeLeft");
}

TEST_F(InputTest, ScreenSizeChangesAreAnnouncedAndSleepTimeoutKept) {
  std::vector<std::pair<int, int>> sizes;
  ListenerId id = Screen::resized().Add([&](int w, int h) { sizes.emplace_back(w, h); });
  Screen::SetSize(1280, 800);  // unchanged: nothing to announce
  Screen::SetSize(800, 1280);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{800, 1280}}));
  // The listener holds a reference to the local vector, so it has to go before the vector does.
  Screen::resized().Remove(id);

  EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
  Screen::setSleepTimeout(SleepTimeout::NeverSleep);
  EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
}

TEST_F(InputTest, SdlEventsArriveLikeInjectedOnes) {
  // SDL's event queue is enough here; no window is opened. The call is matched by
  // SDL_QuitSubSystem at the end.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 20;
  SDL_PushEvent(&e);
  // SDL_PushEvent copies the event, so e can be reused; button and position stay as set above.
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resize.window.data1 = 1000;
  resize.window.data2 = 600;
  SDL_PushEvent(&resize);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);

  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // The press was queued ahead of the resize, so y is 800 - 20 = 780; with the new height of 600
  // it would be 580.
  EXPECT_EQ(glm::vec2(Input::mousePosition()), glm::vec2(10, 780));  // converted with the old height
  EXPECT_EQ(Screen::width(), 1000);
  // The request is only a flag, so the engine can still be stepped afterwards and deliver the
  // release.
  EXPECT_TRUE(Application::quitRequested());
  Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(InputTest, FingersAreTouchesOfTheirOwn) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
  finger(SDL_FINGERDOWN, 78, 0.5f, 0.5f);
  finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);  // the mouse seen as a finger: not counted
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  // 0.25 * 1280 = 320, and 800 - 0.25 * 800 = 600.
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(320, 600));  // 0..1 of the window, y flipped
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  finger(SDL_FINGERUP, 77, 0.25f, 0.25f);
  Step();
  // The lifted finger keeps its place in the list for this frame, so finger 1 is still at index 1.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  finger(SDL_FINGERDOWN, 79, 0.1f, 0.1f);
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  // Place in the list and fingerId are different things: SDL's finger 78 has moved up to place 0
  // with its fingerId 1, and the newcomer stands at place 1 with the freed fingerId 0.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);  // the freed index is given again
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Swipes -----------------------------------------------------------------------------------

struct Swipe {
  int finger;
  glm::vec2 start;
  SwipeDirection direction;
  float velocity;
};

// Adds a SwipeRecognizer to the input fixture and collects what it announces, so a test can drag
// and then look at the list.
class SwipeTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    SceneObject::Create("Gestures")->AddComponent<SwipeRecognizer>();
    listener =
        SwipeRecognizer::OnSwipe().Add([this](int finger, glm::vec2 start, SwipeDirection dir, float v) {
          swipes.push_back({finger, start, dir, v});
        });
    Step();  // the recogniser's first frame
  }
  void TearDown() override {
    // The listener captures this fixture, while OnSwipe() is reached without a recogniser
    // instance, so it is taken off before the fixture goes.
    SwipeRecognizer::OnSwipe().Remove(listener);
    InputTest::TearDown();
  }
  // Down at (x, y) top-left, moved evenly by (dx, dy) over `frames` frames, then up.
  void Drag(float x, float y, float dx, float dy, int frames, double frameSeconds = 1.0 / 64) {
    Input::InjectPointerDown(x, y);
    Step(1, frameSeconds);
    // With frames at 0 the loop is skipped, which also avoids dividing by zero, and the drag
    // becomes a plain tap.
    for (int i = 1; i <= frames; ++i) {
      // dx * i is computed first and is a float, so there is no integer division: for dx = 300
      // over 5 frames the first step is 60.
      Input::InjectPointerMove(x + dx * i / frames, y + dy * i / frames);
      Step(1, frameSeconds);
    }
    Input::InjectPointerUp(x + dx, y + dy);
    Step(1, frameSeconds);
  }
  std::vector<Swipe> swipes;
  ListenerId listener;
};

TEST_F(SwipeTest, RecognisedInEachDirectionWithStartAndVelocity) {
  struct Case {
    float dx, dy;  // top-left pixels
    SwipeDirection direction;
  };
  const Case cases[] = {
      {-300, 0, SwipeDirection::Left},
      {300, 0, SwipeDirection::Right},
      {0, -300, SwipeDirection::Up},  // toward the top of the screen
      {0, 300, SwipeDirection::Down},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.direction));
    swipes.clear();
    Drag(640, 400, c.dx, c.dy, 5);
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_EQ(swipes[0].direction, c.direction);
    EXPECT_EQ(swipes[0].finger, 0);
    // 400 is the middle of the 800 high screen, so the start reads the same from the top and from
    // the bottom.
    EXPECT_EQ(swipes[0].start, glm::vec2(640, 400));
    // 300 px between the down frame and the up frame, six frames of 1/64 s apart.
    EXPECT_FLOAT_EQ(swipes[0].velocity, 300 / (6.0f / 64));
  }
}

TEST_F(SwipeTest, ShortOrSlowMovesAreNotSwipes) {
  struct Case {
    const char* what;
    float dx, dy;
    int frames;
    double frameSeconds;
  };
  // The short move covers 40 px in three frame gaps, about 853 px per second, far quicker than the
  // slow one at roughly 148, and still is no swipe: speed alone does not make one.
  const Case cases[] = {
      {"short and quick", 40, 0, 2, 1.0 / 64},
      {"long but slow", 300, 0, 60, 1.0 / 30},  // 300 px in two seconds
      {"a tap", 0, 0, 0, 1.0 / 64},
  };
  for (const Case& c : cases) {
    Drag(640, 400, c.dx, c.dy, c.frames, c.frameSeconds);
    EXPECT_TRUE(swipes.empty()) << c.what;
  }
}

TEST_F(SwipeTest, DiagonalGoesByTheLargerMoveAndThresholdsCanBeTuned) {
  // 260 px down outweighs 200 px to the right.
  Drag(100, 100, 200, 260, 4);
  ASSERT_EQ(swipes.size(), 1u);
  EXPECT_EQ(swipes[0].direction, SwipeDirection::Down);
  // With equal amounts on both axes the horizontal one wins.
  EXPECT_EQ(SwipeRecognizer::DirectionOf({5, -5}), SwipeDirection::Right);
  EXPECT_EQ(SwipeRecognizer::DirectionOf({0, 0}), SwipeDirection::None);

  swipes.clear();
  // The threshold belongs to the component and takes effect on the next drag: 300 px, enough in
  // the direction test above, now falls short of 500.
  Engine::Get().FindObjectOfType<SwipeRecognizer>()->minDistance = 500;
  Drag(100, 100, 300, 0, 4);
  EXPECT_TRUE(swipes.empty());
}

}  // namespace
}  // namespace engine
