/*
 * Watches Input's touches each frame and raises a shared event when one ends far enough and fast
 * enough from where it began. Update remembers the start of each touch in tracked_ and judges it
 * on Ended. That phase lasts a single frame, so Update has to run between pumps or the swipe is
 * lost.
 */
#include "engine/input/swipe_recognizer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"

namespace engine {

const char* ToString(SwipeDirection direction) {
  switch (direction) {
    case SwipeDirection::None:
      return "None";
    case SwipeDirection::Left:
      return "Left";
    case SwipeDirection::Right:
      return "Right";
    case SwipeDirection::Up:
      return "Up";
    case SwipeDirection::Down:
      return "Down";
  }
  return "None";
}

SwipeRecognizer::SwipeEvent& SwipeRecognizer::OnSwipe() {
  static SwipeEvent event;
  return event;
}

SwipeDirection SwipeRecognizer::DirectionOf(glm::vec2 delta) {
  if (delta.x == 0 && delta.y == 0) return SwipeDirection::None;
  if (std::abs(delta.x) >= std::abs(delta.y))
    return delta.x < 0 ? SwipeDirection::Left : SwipeDirection::Right;
  return delta.y < 0 ? SwipeDirection::Down : SwipeDirection::Up;
}

// Forgets touches in progress, so one that ends after re-enabling is not measured from an old
// start.
void SwipeRecognizer::OnDisable() { tracked_.clear(); }

void SwipeRecognizer::Update() {
  double now = Time::unscaledTime();
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch touch = Input::GetTouch(i);
    auto it = std::find_if(tracked_.begin(), tracked_.end(),
                           [&](const Tracked& t) { return t.fingerId == touch.fingerId; });
    switch (touch.phase) {
      case TouchPhase::Began:
        // Input reuses finger ids, so an entry whose end was not seen is replaced rather than
        // duplicated.
        if (it != tracked_.end()) tracked_.erase(it);
        tracked_.push_back({touch.fingerId, touch.position, now});
        break;
      case TouchPhase::Canceled:
        if (it != tracked_.end()) tracked_.erase(it);
        break;
      case TouchPhase::Ended: {
        if (it == tracked_.end()) break;  // went down before we were watching
        // Copied because erasing invalidates the iterator.
        Tracked t = *it;
        tracked_.erase(it);
        glm::vec2 delta = touch.position - t.start;
        float distance = glm::length(delta);
        double elapsed = now - t.startTime;
        // The elapsed check also keeps the division below from dividing by zero.
        if (distance < minDistance || elapsed <= 0) break;
        // With the default limits, 120 pixels in 0.2 s is 600 per second and counts; 60 pixels in
        // 0.5 s is 120 and does not.
        float velocity = static_cast<float>(distance / elapsed);
        if (velocity < minVelocity) break;
        if (logSwipes) {
          Debug::Log(std::string("Swipe ") + ToString(DirectionOf(delta)) + " finger " + std::to_string(t.fingerId) +
                         " from " + std::to_string(int(t.start.x)) + "," + std::to_string(int(t.start.y)),
                     this);
        }
        OnSwipe().Invoke(t.fingerId, t.start, DirectionOf(delta), velocity);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace engine
