/*
 * Gathers SDL and injected input into one queue of events and replays it into a single
 * process-wide state that the query methods read. Input::PumpEvents drives this: it clears last
 * frame's edges, polls SDL into the queue, then applies events in order until one would reverse a
 * button, finger or key already changed in this pump. Whatever remains stays queued for the next
 * pump. Positions are flipped to a bottom-left origin before queueing, so later steps never
 * convert them again. Down and up answers and touch phases hold until the next pump, which
 * therefore has to run once per frame.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <set>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/screen.h"
#include "engine/core/application_events.h"
#include "engine/platform/application.h"

namespace engine {

namespace {

// One queued input change. The defaults matter: button 0 and fromTouch false make an injected
// pointer event act as a real left button, so it drives the mouse touch as well.
struct Event {
  enum class Kind { PointerDown, PointerMove, PointerUp, FingerDown, FingerMove, FingerUp, KeyDown, KeyUp };
  Event() = default;
  explicit Event(Kind k) : kind(k) {}
  Kind kind = Kind::PointerMove;
  int button = 0;            // mouse button 0..2
  SDL_FingerID finger = 0;   // SDL's finger id
  glm::vec2 position{0.0f};  // bottom-left origin
  bool fromTouch = false;    // a mouse event SDL made from a finger: moves the mouse only
  std::string key;
};

// Pairs the Touch that callers see with the source it came from. Touch::fingerId is renumbered
// from 0, so later SDL events are matched by fromMouse and finger instead.
struct TouchRecord {
  Touch touch;
  bool fromMouse = false;
  SDL_FingerID finger = 0;
  double lastChange = 0;
};

struct InputState {
  glm::vec2 mouse{0.0f};
  bool held[3] = {false, false, false};
  bool down[3] = {false, false, false};
  bool up[3] = {false, false, false};
  std::vector<TouchRecord> touches;
  std::set<std::string, std::less<>> keysHeld, keysDown, keysUp;
  std::deque<Event> queue;
  // Unknown doubles as "no override", so an override can never force the answer Unknown.
  DeviceOrientation deviceOverride = DeviceOrientation::Unknown;
  bool multiTouch = true;
};

InputState& State() {
  static InputState state;
  return state;
}

// Uses the screen height at the moment of the call: with a height of 800, a y of 100 from the top
// becomes 700. A resize afterwards does not move positions already queued.
glm::vec2 FromTopLeft(float x, float y) { return {x, static_cast<float>(Screen::height()) - y}; }

// Returns the lowest id no record holds: with ids 0 and 2 taken it gives 1. The loop ends because
// n records can block at most n ids. Touches that ended this frame still hold theirs, so an id is
// not reused within the frame.
int FreeFingerId(const std::vector<TouchRecord>& touches) {
  for (int id = 0;; ++id)
    if (std::none_of(touches.begin(), touches.end(),
                     [&](const TouchRecord& t) { return t.touch.fingerId == id; }))
      return id;
}

TouchRecord* FindTouch(bool fromMouse, SDL_FingerID finger) {
  for (auto& t : State().touches) {
    // An ended touch stays in the list until the next pump so callers can see it. Skipping it here
    // keeps later events from reviving it, and lets a new touch from the same source begin.
    if (t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled) continue;
    // There is one mouse, so its finger value is ignored; a real finger whose SDL id is 0 still
    // cannot be mistaken for it.
    if (t.fromMouse == fromMouse && (fromMouse || t.finger == finger)) return &t;
  }
  return nullptr;
}

void BeginTouch(bool fromMouse, SDL_FingerID finger, glm::vec2 position) {
  InputState& s = State();
  if (FindTouch(fromMouse, finger)) return;
  // With multi-touch off, a touch is refused while any record exists, even one that ended this
  // frame. The refused finger's later moves and release find no record and do nothing.
  if (!s.multiTouch && !s.touches.empty()) return;
  TouchRecord r;
  r.fromMouse = fromMouse;
  r.finger = finger;
  r.touch.fingerId = FreeFingerId(s.touches);
  r.touch.position = position;
  r.touch.phase = TouchPhase::Began;
  r.lastChange = Time::unscaledTime();
  s.touches.push_back(r);
}

void MoveTouch(bool fromMouse, SDL_FingerID finger, glm::vec2 position) {
  TouchRecord* r = FindTouch(fromMouse, finger);
  if (!r || r->touch.position == position) return;
  double now = Time::unscaledTime();
  // Adds up over the frame, since several moves may arrive in one pump: steps of 5 and 3 pixels
  // give a delta of 8. PumpEvents sets it back to zero.
  r->touch.deltaPosition += position - r->touch.position;
  r->touch.deltaTime = static_cast<float>(now - r->lastChange);
  r->lastChange = now;
  r->touch.position = position;
  // A touch that moves in its first frame keeps Began; otherwise a caller waiting for Began would
  // miss the start.
  if (r->touch.phase != TouchPhase::Began) r->touch.phase = TouchPhase::Moved;
}

void EndTouch(bool fromMouse, SDL_FingerID finger, glm::vec2 position) {
  // Moving first records the final position and its delta. The phase is set afterwards because
  // MoveTouch may leave it at Moved, and Ended has to win.
  MoveTouch(fromMouse, finger, position);
  if (TouchRecord* r = FindTouch(fromMouse, finger)) r->touch.phase = TouchPhase::Ended;
}

// Identity of whatever an event presses or releases, for the one-change-per-frame rule.
std::string Subject(const Event& e) {
  switch (e.kind) {
    case Event::Kind::PointerDown:
    case Event::Kind::PointerUp:
      return "mouse" + std::to_string(e.button);
    case Event::Kind::FingerDown:
    case Event::Kind::FingerUp:
      return "finger" + std::to_string(e.finger);
    case Event::Kind::KeyDown:
    case Event::Kind::KeyUp:
      return "key:" + e.key;
    default:
      // Moves press and release nothing, so they get an empty subject and never hold up the queue
      // themselves.
      return {};
  }
}

bool IsPress(Event::Kind k) {
  return k == Event::Kind::PointerDown || k == Event::Kind::FingerDown || k == Event::Kind::KeyDown;
}
bool IsRelease(Event::Kind k) {
  return k == Event::Kind::PointerUp || k == Event::Kind::FingerUp || k == Event::Kind::KeyUp;
}

void Apply(const Event& e) {
  InputState& s = State();
  switch (e.kind) {
    case Event::Kind::PointerDown:
      s.mouse = e.position;
      // The edge is set only on a real change, so a second press without a release between them
      // gives no second "down". e.button indexes three-element arrays and must be 0 to 2.
      if (!s.held[e.button]) s.down[e.button] = true;
      s.held[e.button] = true;
      // A mouse event made from a finger still moves the mouse and holds the button, but starts no
      // touch, because the finger's own event does that.
      if (e.button == 0 && !e.fromTouch) BeginTouch(true, 0, e.position);
      break;
    case Event::Kind::PointerMove:
      s.mouse = e.position;
      if (s.held[0] && !e.fromTouch) MoveTouch(true, 0, e.position);
      break;
    case Event::Kind::PointerUp:
      s.mouse = e.position;
      if (s.held[e.button]) s.up[e.button] = true;
      s.held[e.button] = false;
      if (e.button == 0 && !e.fromTouch) EndTouch(true, 0, e.position);
      break;
    case Event::Kind::FingerDown:
      BeginTouch(false, e.finger, e.position);
      break;
    case Event::Kind::FingerMove:
      MoveTouch(false, e.finger, e.position);
      break;
    case Event::Kind::FingerUp:
      EndTouch(false, e.finger, e.position);
      break;
    case Event::Kind::KeyDown:
      // insert reports whether the key was new, so pressing a key already held does not count as a
      // fresh press. KeyUp mirrors this: releasing a key that was not held leaves keysUp alone.
      if (s.keysHeld.insert(e.key).second) s.keysDown.insert(e.key);
      break;
    case Event::Kind::KeyUp:
      if (s.keysHeld.erase(e.key)) s.keysUp.insert(e.key);
      break;
  }
}

int MouseButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// Turns SDL's queued events into ours (top-left → bottom-left on the way).
void PollSdl() {
  // Without SDL's event system there is nothing to poll, but PumpEvents still goes on to apply
  // injected events.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  InputState& s = State();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        Application::Quit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        // A phone may end a program in the background without another event.
        ApplicationEvents::OnSuspending().Invoke();
        break;
      case SDL_WINDOWEVENT:
        // Applied at once rather than queued, so pointer events polled after the resize are
        // converted with the new height.
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          Screen::SetSize(ev.window.data1, ev.window.data2);
        break;
      case SDL_MOUSEMOTION: {
        Event e{Event::Kind::PointerMove};
        e.position = FromTopLeft(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
        e.fromTouch = ev.motion.which == SDL_TOUCH_MOUSEID;
        s.queue.push_back(e);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int button = MouseButtonIndex(ev.button.button);
        // Leaves the switch, not the loop: extra mouse buttons are dropped and polling goes on.
        if (button < 0) break;
        Event e{ev.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::PointerDown : Event::Kind::PointerUp};
        e.button = button;
        e.position = FromTopLeft(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
        e.fromTouch = ev.button.which == SDL_TOUCH_MOUSEID;
        s.queue.push_back(e);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Fingers SDL made up from the mouse: the mouse is touch 0 already.
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        Event e{ev.type == SDL_FINGERDOWN ? Event::Kind::FingerDown
                : ev.type == SDL_FINGERUP ? Event::Kind::FingerUp
                                          : Event::Kind::FingerMove};
        e.finger = ev.tfinger.fingerId;
        // Finger coordinates are 0..1 of the window, y downward.
        e.position = {ev.tfinger.x * static_cast<float>(Screen::width()),
                      (1.0f - ev.tfinger.y) * static_cast<float>(Screen::height())};
        s.queue.push_back(e);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat is dropped before queueing. A repeat would count as a press in PumpEvents
        // and push a release in the same pump back by a frame.
        if (ev.key.repeat) break;
        Event e{ev.type == SDL_KEYDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp};
        e.key = Input::NormalizeKeyName(SDL_GetKeyName(ev.key.keysym.sym));
        // SDL gives an empty name for a key it cannot name, and such a key could not be queried.
        if (e.key.empty()) break;
        s.queue.push_back(e);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

const char* ToString(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "Began";
    case TouchPhase::Moved:
      return "Moved";
    case TouchPhase::Stationary:
      return "Stationary";
    case TouchPhase::Ended:
      return "Ended";
    case TouchPhase::Canceled:
      return "Canceled";
  }
  return "Began";
}

const char* ToString(DeviceOrientation orientation) {
  switch (orientation) {
    case DeviceOrientation::Unknown:
      return "Unknown";
    case DeviceOrientation::Portrait:
      return "Portrait";
    case DeviceOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case DeviceOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case DeviceOrientation::LandscapeRight:
      return "LandscapeRight";
    case DeviceOrientation::FaceUp:
      return "FaceUp";
    case DeviceOrientation::FaceDown:
      return "FaceDown";
  }
  return "Unknown";
}

glm::vec3 Input::mousePosition() { return {State().mouse, 0.0f}; }

bool Input::GetMouseButton(int button) { return button >= 0 && button < 3 && State().held[button]; }
bool Input::GetMouseButtonDown(int button) { return button >= 0 && button < 3 && State().down[button]; }
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button < 3 && State().up[button]; }

int Input::touchCount() { return static_cast<int>(State().touches.size()); }

// The index is a place in this frame's list, not a fingerId, and may shift when ended touches are
// removed. An out-of-range default reads as finger 0 in phase Began, so check touchCount first.
Touch Input::GetTouch(int index) {
  auto& touches = State().touches;
  if (index < 0 || index >= static_cast<int>(touches.size())) return Touch{};
  return touches[static_cast<size_t>(index)].touch;
}

bool Input::multiTouchEnabled() { return State().multiTouch; }
// Turning it off does not end touches already down; it only stops new ones from beginning.
void Input::setMultiTouchEnabled(bool enabled) { State().multiTouch = enabled; }

// The queried name is normalised like the stored ones, so "ESC" and "Escape" both find "escape".
bool Input::GetKey(std::string_view name) { return State().keysHeld.contains(NormalizeKeyName(name)); }
bool Input::GetKeyDown(std::string_view name) { return State().keysDown.contains(NormalizeKeyName(name)); }
bool Input::GetKeyUp(std::string_view name) { return State().keysUp.contains(NormalizeKeyName(name)); }

bool Input::anyKey() {
  InputState& s = State();
  return !s.keysHeld.empty() || s.held[0] || s.held[1] || s.held[2];
}

bool Input::anyKeyDown() {
  InputState& s = State();
  return !s.keysDown.empty() || s.down[0] || s.down[1] || s.down[2];
}

DeviceOrientation Input::deviceOrientation() {
  InputState& s = State();
  if (s.deviceOverride != DeviceOrientation::Unknown) return s.deviceOverride;
  int w = Screen::width(), h = Screen::height();
  // A zero size says nothing about orientation, and without this check 0 by 0 would count as
  // landscape.
  if (w <= 0 || h <= 0) return DeviceOrientation::Unknown;
  return w >= h ? DeviceOrientation::LandscapeLeft : DeviceOrientation::Portrait;
}

void Input::OverrideDeviceOrientation(DeviceOrientation orientation) { State().deviceOverride = orientation; }

void Input::PumpEvents() {
  InputState& s = State();
  // What happened last frame is over.
  for (int b = 0; b < 3; ++b) s.down[b] = s.up[b] = false;
  s.keysDown.clear();
  s.keysUp.clear();
  // Ended touches go now, before new events are applied, so each one was visible for the whole
  // frame between two pumps.
  std::erase_if(s.touches, [](const TouchRecord& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.touches) {
    // Every surviving touch starts the frame as if at rest; Apply raises it to Moved or Ended if
    // an event says so.
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = glm::vec2(0.0f);
  }

  PollSdl();

  // These sets last for one pump only. With down, move, up queued for the left button, the down
  // puts "mouse0" in pressed, the move is applied and the up stops the loop. The next pump starts
  // with empty sets and applies the up first.
  std::set<std::string> pressed, released;
  while (!s.queue.empty()) {
    // The reference points into the queue, so the event has to be applied before it is popped.
    const Event& e = s.queue.front();
    std::string subject = Subject(e);
    if (!subject.empty()) {
      // A second change of the same button, finger or key waits for the next frame, and so
      // does everything queued after it, to keep the order.
      if (IsPress(e.kind) && released.contains(subject)) break;
      if (IsRelease(e.kind) && pressed.contains(subject)) break;
      (IsPress(e.kind) ? pressed : released).insert(subject);
    }
    Apply(e);
    s.queue.pop_front();
  }
}

void Input::InjectPointerDown(float x, float y) {
  Event e{Event::Kind::PointerDown};
  e.position = FromTopLeft(x, y);
  State().queue.push_back(e);
}

void Input::InjectPointerMove(float x, float y) {
  Event e{Event::Kind::PointerMove};
  e.position = FromTopLeft(x, y);
  State().queue.push_back(e);
}

void Input::InjectPointerUp(float x, float y) {
  Event e{Event::Kind::PointerUp};
  e.position = FromTopLeft(x, y);
  State().queue.push_back(e);
}

void Input::InjectKey(std::string_view name) {
  InjectKeyDown(name);
  InjectKeyUp(name);
}

void Input::InjectKeyDown(std::string_view name) {
  Event e{Event::Kind::KeyDown};
  e.key = NormalizeKeyName(name);
  if (!e.key.empty()) State().queue.push_back(e);
}

void Input::InjectKeyUp(std::string_view name) {
  Event e{Event::Kind::KeyUp};
  e.key = NormalizeKeyName(name);
  if (!e.key.empty()) State().queue.push_back(e);
}

// Also drops the orientation override and turns multi-touch back on.
void Input::Reset() { State() = InputState{}; }

std::string Input::NormalizeKeyName(std::string_view sdlName) {
  std::string name;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes of non-ASCII key names can be.
  for (char c : sdlName) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "ac back" || name == "back" || name == "esc") return "escape";
  if (name == "enter") return "return";
  return name;
}

}  // namespace engine
