/*
 * Keeps the screen's size, dpi, orientation choices and sleep setting in one process-wide state
 * that the Screen methods read and write. SetSize is the only setter that tells listeners, through
 * resized. The orientation is worked out on each call from the forced value, the requested value
 * and the size, so it follows a resize without being stored. Only the sleep setting reaches SDL,
 * and only while video is running.
 */
#include "engine/input/screen.h"

#include <SDL.h>

namespace engine {

namespace {

struct ScreenState {
  int width = 1280;
  int height = 800;
  float dpi = 0;
  ScreenOrientation requested = ScreenOrientation::AutoRotation;
  ScreenOrientation forced = ScreenOrientation::Unknown;
  bool rotatePortrait = true, rotatePortraitUpsideDown = true, rotateLandscapeLeft = true,
       rotateLandscapeRight = true;
  int sleepTimeout = SleepTimeout::SystemSetting;
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

// True for the four real orientations. Unknown and AutoRotation fail it, which is how they come to
// mean "not set" in orientation().
bool Concrete(ScreenOrientation o) {
  return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown ||
         o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

}  // namespace

// Landscape needs no case: it has the same value as LandscapeLeft and prints as that.
const char* ToString(ScreenOrientation orientation) {
  switch (orientation) {
    case ScreenOrientation::Unknown:
      return "Unknown";
    case ScreenOrientation::Portrait:
      return "Portrait";
    case ScreenOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight:
      return "LandscapeRight";
    case ScreenOrientation::AutoRotation:
      return "AutoRotation";
  }
  return "Unknown";
}

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }
void Screen::setDpi(float dpi) { State().dpi = dpi; }

CallbackList<int, int>& Screen::resized() {
  static CallbackList<int, int> list;
  return list;
}

void Screen::SetSize(int width, int height) {
  // Negative sizes become 0 before the comparison, so SetSize(-5, 600) stores 0 by 600, and
  // repeating it raises nothing.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  ScreenState& s = State();
  if (s.width == width && s.height == height) return;
  s.width = width;
  s.height = height;
  // Invoked after both fields are stored, so a listener that reads width() or height() sees the
  // new size.
  resized().Invoke(width, height);
}

ScreenOrientation Screen::orientation() {
  ScreenState& s = State();
  // The forced orientation beats the requested one, and both beat the window's shape. With neither
  // set, 800 by 800 counts as LandscapeLeft, since a tie goes to landscape.
  if (Concrete(s.forced)) return s.forced;
  if (Concrete(s.requested)) return s.requested;
  if (s.width <= 0 || s.height <= 0) return ScreenOrientation::Unknown;
  return s.width >= s.height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

void Screen::setOrientation(ScreenOrientation orientation) { State().requested = orientation; }
void Screen::ForceOrientation(ScreenOrientation orientation) { State().forced = orientation; }

bool Screen::autorotateToPortrait() { return State().rotatePortrait; }
void Screen::setAutorotateToPortrait(bool allowed) { State().rotatePortrait = allowed; }
bool Screen::autorotateToPortraitUpsideDown() { return State().rotatePortraitUpsideDown; }
void Screen::setAutorotateToPortraitUpsideDown(bool allowed) { State().rotatePortraitUpsideDown = allowed; }
bool Screen::autorotateToLandscapeLeft() { return State().rotateLandscapeLeft; }
void Screen::setAutorotateToLandscapeLeft(bool allowed) { State().rotateLandscapeLeft = allowed; }
bool Screen::autorotateToLandscapeRight() { return State().rotateLandscapeRight; }
void Screen::setAutorotateToLandscapeRight(bool allowed) { State().rotateLandscapeRight = allowed; }

int Screen::sleepTimeout() { return State().sleepTimeout; }

void Screen::setSleepTimeout(int timeout) {
  State().sleepTimeout = timeout;
  // Only a running display has a screen saver to switch; headless runs just keep the value.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  // Any value but NeverSleep, a number of seconds included, turns the screen saver on.
  if (timeout == SleepTimeout::NeverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

// The size returns to 1280 by 800 without raising resized, and listeners stay registered because
// their list lives outside this state.
void Screen::Reset() { State() = ScreenState{}; }

}  // namespace engine
