#pragma once
// Scales its object's local scale from `from` to `to`. Unclamped like the position tween,
// so a pop-in curve that overshoots makes the object swell past its size and settle.

#include <glm/glm.hpp>

#include "engine/tween/ui_tweener.h"

namespace engine {

class TweenScale : public UITweener {
 public:
  glm::vec3 from{1.0f};
  glm::vec3 to{1.0f};

  glm::vec3 value() const;
  void setValue(const glm::vec3& scale);

  // From the current scale to `scale` over `duration`; ≤ 0 applies it at once, disabled.
  static TweenScale* Begin(SceneObject* go, float duration, const glm::vec3& scale);

  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
