/*
 * Drives an object's local scale as a weighted mix of two sizes, starting from its present scale.
 */
#include "engine/tween/tween_scale.h"

#include "engine/core/transform.h"

namespace engine {

glm::vec3 TweenScale::value() const {
  Transform* t = transform();
  // Without a transform the answer is 1, the unscaled size, not 0.
  return t ? t->localScale() : glm::vec3(1.0f);
}

void TweenScale::setValue(const glm::vec3& scale) {
  if (Transform* t = transform()) t->setLocalScale(scale);
}

void TweenScale::OnUpdate(float factor, bool /*isFinished*/) {
  setValue(from * (1.0f - factor) + to * factor);
}

TweenScale* TweenScale::Begin(SceneObject* go, float duration, const glm::vec3& scale) {
  TweenScale* tween = UITweener::Begin<TweenScale>(go, duration);
  if (!tween) return nullptr;
  tween->from = tween->value();
  tween->to = scale;
  if (duration <= 0) {
    // Applies the final scale without invoking onFinished.
    tween->Sample(1, true);
    tween->setEnabled(false);
  }
  return tween;
}

}  // namespace engine
