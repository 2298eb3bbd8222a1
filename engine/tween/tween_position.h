#pragma once
// Moves its object from `from` to `to`: the local position, or the world position with
// worldSpace. The factor is not clamped, so an overshooting curve carries the object past
// the target and back.

#include <glm/glm.hpp>

#include "engine/tween/ui_tweener.h"

namespace engine {

class TweenPosition : public UITweener {
 public:
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  bool worldSpace = false;

  // The position this tween drives (local or world, by worldSpace).
  glm::vec3 value() const;
  void setValue(const glm::vec3& position);

  // From the current position to `position` over `duration`; a duration ≤ 0 puts the
  // object there at once and leaves the tween disabled.
  static TweenPosition* Begin(SceneObject* go, float duration, const glm::vec3& position);
  static TweenPosition* Begin(SceneObject* go, float duration, const glm::vec3& position, bool worldSpace);

  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
