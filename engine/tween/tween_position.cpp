/*
 * Drives an object's position as a weighted mix of two points, and starts such a tween from
 * wherever the object is now.
 */
#include "engine/tween/tween_position.h"

#include "engine/core/transform.h"

namespace engine {

glm::vec3 TweenPosition::value() const {
  Transform* t = transform();
  if (!t) return glm::vec3(0.0f);
  return worldSpace ? t->position() : t->localPosition();
}

void TweenPosition::setValue(const glm::vec3& position) {
  Transform* t = transform();
  if (!t) return;
  if (worldSpace)
    t->setPosition(position);
  else
    t->setLocalPosition(position);
}

void TweenPosition::OnUpdate(float factor, bool /*isFinished*/) {
  // At factor 1 the first term vanishes and the result is exactly `to`. From 0 to 100, a factor of
  // 1.1 gives 110.
  setValue(from * (1.0f - factor) + to * factor);
}

TweenPosition* TweenPosition::Begin(SceneObject* go, float duration, const glm::vec3& position) {
  TweenPosition* tween = UITweener::Begin<TweenPosition>(go, duration);
  if (!tween) return nullptr;
  tween->from = tween->value();
  tween->to = position;
  if (duration <= 0) {
    // Sampling moves the object but does not invoke onFinished. Disabling follows because the base
    // Begin has just enabled the tween.
    tween->Sample(1, true);
    tween->setEnabled(false);
  }
  return tween;
}

TweenPosition* TweenPosition::Begin(SceneObject* go, float duration, const glm::vec3& position,
                                    bool worldSpace) {
  TweenPosition* tween = UITweener::Begin<TweenPosition>(go, duration);
  if (!tween) return nullptr;
  tween->worldSpace = worldSpace;
  // The flag must be set before this read, since value() uses it to choose between world and local
  // position.
  tween->from = tween->value();
  tween->to = position;
  if (duration <= 0) {
    tween->Sample(1, true);
    tween->setEnabled(false);
  }
  return tween;
}

}  // namespace engine
