/*
 * Drives one animation clip by hand as a panel's way of appearing and going. A visibility change
 * readies the clip's state and puts its time at one end, then each Update moves that time on by
 * real seconds until it passes the other end. The driving_ flag links the two: while it is false,
 * animState gives nothing and Update does no work.
 */
#include "src/hud/animated_active_hud_controller.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace hikaya {

engine::Animation* AnimatedActiveHUDController::animation() {
  if (!_animation) _animation = gameObject()->GetComponent<engine::Animation>();
  return _animation.get();
}

engine::AnimationState* AnimatedActiveHUDController::animState() {
  if (!driving_) return nullptr;
  engine::Animation* player = animation();
  return player ? player->GetState(showAnimation) : nullptr;
}

bool AnimatedActiveHUDController::fullVisible() {
  engine::AnimationState* state = animState();
  return !state || state->time() >= state->length();
}

void AnimatedActiveHUDController::OnEnable() {
  if (!visible) setAlpha(0);
}

void AnimatedActiveHUDController::VisibilityChanged() {
  HUDAnimController::VisibilityChanged();
  engine::Animation* player = animation();
  engine::AnimationState* state = player ? player->GetState(showAnimation) : nullptr;
  driving_ = state != nullptr;
  if (state) {
    player->Stop();
    // Speed 0 leaves the clip's time to Update alone, while enabled with full weight lets the pose
    // it sets there show.
    state->setEnabled(true);
    state->setWeight(1);
    state->setSpeed(0);
    state->setTime(visible ? 0 : state->length());
  }
  if (visible) {
    OnShow.Invoke();
    gameObject()->SetActive(true);
  } else if (!state) {
    // Without its clip there is nothing to play backward: the panel goes at once.
    gameObject()->SetActive(false);
  }
}

void AnimatedActiveHUDController::Update() {
  engine::AnimationState* state = animState();
  if (!state) return;
  UpdateDeltaTime();
  // With fadeSpeed 2 and a frame of 0.1 s the clip moves 0.2 s, forward to show and backward to
  // hide.
  state->setTime(state->time() + (visible ? 1.0f : -1.0f) * DeltaTime * fadeSpeed);
  if (!visible) {
    if (state->time() <= 0) gameObject()->SetActive(false);
  } else if (state->time() >= state->length()) {
    // Cleared before the event, so a listener already finds the panel idle and fullVisible true.
    driving_ = false;
    OnShowDone.Invoke();
  }
}

HIKAYA_REFLECT(AnimatedActiveHUDController, HUDAnimController) {
  kind.field("OnShow", &AnimatedActiveHUDController::OnShow)
      .field("OnShowDone", &AnimatedActiveHUDController::OnShowDone)
      .field("showAnimation", &AnimatedActiveHUDController::showAnimation);
}

}  // namespace hikaya
