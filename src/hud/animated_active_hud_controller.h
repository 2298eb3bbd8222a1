#pragma once
// AnimatedActiveHUDController: a panel shown and hidden by a clip of the Animation on its
// object, played by hand in real time: forward from its start to show (OnShow first, then
// OnShowDone at the clip's end), backward from its end to hide, after which the object is
// switched off. A request in mid-clip restarts the clip from its start or its end.

#include <string>

#include "engine/core/event.h"
#include "engine/tween/animation.h"
#include "src/hud/hud_anim_controller.h"

namespace hikaya {

class AnimatedActiveHUDController : public HUDAnimController {
 public:
  engine::UIEvent<> OnShow;      // the panel starts to show
  engine::UIEvent<> OnShowDone;  // the show clip has reached its end
  std::string showAnimation;     // the clip's name; played backward to hide

  engine::Animation* animation();
  // The clip state being driven; none when idle.
  engine::AnimationState* animState();
  // No clip is being driven, or it has reached its end.
  bool fullVisible();

 protected:
  void OnEnable() override;
  void VisibilityChanged() override;
  void Update() override;

 private:
  engine::Ref<engine::Animation> _animation;
  // The state is the animation's; it is looked up by name while driven, never kept.
  bool driving_ = false;
};

}  // namespace hikaya
