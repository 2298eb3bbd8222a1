#pragma once
// The swipe recogniser: follows each touch from down to up and, when the finger travelled
// far enough and fast enough, raises the process-wide swipe event with the direction,
// the finger index, the start position and the speed.
//
//   id = SwipeRecognizer::OnSwipe().Add([](int finger, glm::vec2 start, SwipeDirection dir,
//                                          float velocity) { ... });
//   SwipeRecognizer::OnSwipe().Remove(id);
//
// Thresholds (fields, so a scene may tune them): the straight distance from down to up is
// at least `minDistance` pixels (50: well past the jitter of a tap, well under the width
// of a page) and the average speed over it at least `minVelocity` pixels per real second
// (300: a deliberate flick; a slow drag of a page corner stays a drag). The direction is
// the axis the finger moved most along; Up is toward the top of the screen. Positions are
// Input's: pixels, bottom-left origin. Speed is measured in real time, so a paused game
// still recognises swipes.

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

enum class SwipeDirection { None, Left, Right, Up, Down };
const char* ToString(SwipeDirection direction);

class SwipeRecognizer : public Behaviour {
 public:
  // fingerIndex, startPosition, direction, velocity (pixels per second).
  using SwipeEvent = CallbackList<int, glm::vec2, SwipeDirection, float>;
  static SwipeEvent& OnSwipe();

  float minDistance = 50;   // pixels
  float minVelocity = 300;  // pixels per second of real time
  // Logs every swipe it raises ("Swipe Left finger 0 from 1024,400"), for authors and
  // end-to-end scripts checking what a gesture did. Off by default.
  bool logSwipes = false;

  // The direction of a movement by its dominant axis (None for no movement); a tie goes
  // to the horizontal, the axis pages turn on.
  static SwipeDirection DirectionOf(glm::vec2 delta);

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  struct Tracked {
    int fingerId;
    glm::vec2 start;
    double startTime;
  };
  std::vector<Tracked> tracked_;
};

}  // namespace engine
