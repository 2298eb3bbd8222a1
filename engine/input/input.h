#pragma once
// Pointer, touch, keys and device orientation, as of the current frame.
//
// Coordinates: Input reports screen pixels with the origin at the BOTTOM-LEFT corner and y
// growing upward (mousePosition, Touch::position, swipe start positions), the convention
// the UI layout uses for its world space. SDL, the automation scripts and the injection
// calls use the top-left origin; the conversion happens once, when an event is taken in:
// y_input = Screen::height() - y_top.
//
// Frames: PumpEvents runs at the input point of each frame (the engine's input hook).
// "Down" and "Up" queries are true for the one frame in which the change was taken in.
// A pointer or key gets at most one press and one release per frame: a release that
// arrives in the same pump as its press waits for the next frame, so a quick click or an
// injected tap is always seen as down on one frame and up on the next, like a real one.
//
// Touches: fingers of a touch screen are touches with their own ids; on the desktop the
// mouse's left button held down is touch 0 (touches synthesised by SDL from the mouse, or
// mouse events synthesised from fingers, are not counted twice).

#include <glm/glm.hpp>
#include <string>
#include <string_view>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* ToString(TouchPhase phase);

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};       // pixels, bottom-left origin
  glm::vec2 deltaPosition{0.0f};  // since the previous frame
  float deltaTime = 0;            // real seconds since the touch last changed
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

enum class DeviceOrientation {
  Unknown,
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
  FaceUp,
  FaceDown
};
const char* ToString(DeviceOrientation orientation);

class Input {
 public:
  // Pointer ----------------------------------------------------------------------------------
  static glm::vec3 mousePosition();        // pixels, bottom-left origin, z = 0
  static bool GetMouseButton(int button);  // 0 left, 1 right, 2 middle: held
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool mousePresent() { return true; }

  // Touch ------------------------------------------------------------------------------------
  static int touchCount();
  static Touch GetTouch(int index);  // a default Touch for an index out of range
  static bool touchSupported() { return true; }
  static bool multiTouchEnabled();
  static void setMultiTouchEnabled(bool enabled);

  // Keys, by lower-case name: "escape", "return", "space", "left", "a", "f1", ... The
  // Android back button is "escape". -------------------------------------------------------
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool anyKey();      // any key or mouse button held
  static bool anyKeyDown();  // any key or mouse button pressed this frame

  // Orientation ------------------------------------------------------------------------------
  // On the desktop the device is held the way the screen is: landscape-left when the
  // screen is at least as wide as it is tall, portrait otherwise, unless overridden.
  static DeviceOrientation deviceOrientation();
  static void OverrideDeviceOrientation(DeviceOrientation orientation);  // Unknown clears it

  // The frame --------------------------------------------------------------------------------
  // Takes in SDL's queued events (when SDL's event system runs) and the injected ones.
  // Quit requests go to Application::Quit, window resizes to Screen::SetSize.
  static void PumpEvents();

  // Injection (automation scripts, tests): top-left-origin pixels, like SDL. Queued and
  // taken in at the next PumpEvents, exactly like events from the display. The pointer is
  // the left mouse button and touch 0.
  static void InjectPointerDown(float x, float y);
  static void InjectPointerMove(float x, float y);
  static void InjectPointerUp(float x, float y);
  // A press and release of the key: down on one frame, up on the next.
  static void InjectKey(std::string_view name);
  static void InjectKeyDown(std::string_view name);
  static void InjectKeyUp(std::string_view name);

  // Forgets all state and queued events (tests, and a program started again).
  static void Reset();

  // The name Input uses for an SDL key name ("Escape" → "escape", "AC Back" → "escape").
  static std::string NormalizeKeyName(std::string_view sdlName);
};

}  // namespace engine
