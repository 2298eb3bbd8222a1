#pragma once
// The screen: its size in pixels, which way up it is held, and whether it may sleep.
//
// On the desktop the orientation follows the window: width >= height is LandscapeLeft,
// otherwise Portrait, unless the command line forced one (ForceOrientation) or the program
// asked for one (setOrientation with anything but AutoRotation).

#include "engine/core/event.h"

namespace engine {

enum class ScreenOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
  Landscape = LandscapeLeft,
};
const char* ToString(ScreenOrientation orientation);

struct SleepTimeout {
  static constexpr int NeverSleep = -1;     // keep the display on while the program runs
  static constexpr int SystemSetting = -2;  // let the system's own timeout apply
};

class Screen {
 public:
  // Size -----------------------------------------------------------------------------------
  static int width();   // pixels
  static int height();  // pixels
  static float dpi();   // 0 when unknown
  // Set by the display (window creation and resizes) and by headless runs.
  static void SetSize(int width, int height);
  static void setDpi(float dpi);
  // Raised after the size changed, with the new width and height.
  static CallbackList<int, int>& resized();

  // Orientation ------------------------------------------------------------------------------
  static ScreenOrientation orientation();
  static void setOrientation(ScreenOrientation orientation);
  // The command line's --landscape / --portrait; Unknown clears it.
  static void ForceOrientation(ScreenOrientation orientation);
  static bool autorotateToPortrait();
  static void setAutorotateToPortrait(bool allowed);
  static bool autorotateToPortraitUpsideDown();
  static void setAutorotateToPortraitUpsideDown(bool allowed);
  static bool autorotateToLandscapeLeft();
  static void setAutorotateToLandscapeLeft(bool allowed);
  static bool autorotateToLandscapeRight();
  static void setAutorotateToLandscapeRight(bool allowed);

  // Sleep --------------------------------------------------------------------------------------
  // Seconds of inactivity before the display sleeps, or a SleepTimeout constant. NeverSleep
  // turns the desktop screen saver off while the program runs.
  static int sleepTimeout();
  static void setSleepTimeout(int timeout);

  // Back to the start-up state (tests).
  static void Reset();
};

}  // namespace engine
