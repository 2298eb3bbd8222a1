/*
 * Runs the clock of a tween and turns its progress into a shaped value. Each Update uses up the
 * delay, moves the factor by the signed rate, then wraps, reflects or ends it according to the
 * style. Sample passes the result through the easing and the curve to the subclass. The sign of
 * the rate is the direction, so Play and Toggle work by changing that sign.
 */
#include "engine/tween/ui_tweener.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace engine {

UITweener* UITweener::current = nullptr;

namespace {
constexpr double kFinishTolerance = 1e-6;
}

float UITweener::amountPerDelta() {
  if (duration <= 0) return amountPerDelta_ < 0 ? -1000.0f : 1000.0f;
  if (knownDuration_ != duration) {
    knownDuration_ = duration;
    float magnitude = 1.0f / duration;
    // A new duration keeps the old sign: a reverse run changed from 1 second to 4 goes from -1 to
    // -0.25 per second.
    amountPerDelta_ = amountPerDelta_ < 0 ? -magnitude : magnitude;
  }
  return amountPerDelta_;
}

void UITweener::setTweenFactor(float factor) { factor_ = std::clamp(factor, 0.0f, 1.0f); }

UITweener::Direction UITweener::direction() {
  return amountPerDelta() < 0 ? Direction::Reverse : Direction::Forward;
}

void UITweener::Play(bool forward) {
  float magnitude = std::abs(amountPerDelta());
  amountPerDelta_ = forward ? magnitude : -magnitude;
  // A tween that is already running keeps its delay state, so reversing it midway takes effect
  // without a new wait.
  if (!enabled()) {
    started_ = false;
    setEnabled(true);
  }
}

void UITweener::Toggle() {
  // A tween resting at 1 after a forward run therefore goes back, and one at 0 goes forward
  // whatever its last direction.
  if (factor_ > 0)
    Play(amountPerDelta() < 0);
  else
    Play(true);
}

void UITweener::ResetToBeginning() {
  started_ = false;
  factor_ = amountPerDelta() < 0 ? 1.0 : 0.0;
  Sample(static_cast<float>(factor_), false);
}

void UITweener::Sample(float factor, bool isFinished) {
  float value = ApplyEasing(method, factor, steeperCurves);
  value = animationCurve.Evaluate(value);
  OnUpdate(value, isFinished);
}

ListenerId UITweener::SetOnFinished(std::function<void()> callback) {
  onFinished.RemoveAllListeners();
  return onFinished.AddListener(std::move(callback), this);
}

ListenerId UITweener::AddOnFinished(std::function<void()> callback) {
  return onFinished.AddListener(std::move(callback), this);
}

void UITweener::Restart(UITweener* tween, float duration) {
  tween->started_ = false;
  tween->duration = duration;
  tween->factor_ = 0;
  tween->amountPerDelta_ = std::abs(tween->amountPerDelta());
  tween->style = Style::Once;
  tween->animationCurve = DefaultCurve();
  tween->onFinished.RemoveAllListeners();
  // Persistent listeners are held apart from the runtime ones, so they need clearing separately.
  tween->onFinished.persistentListeners().clear();
  tween->setEnabled(true);
}

void UITweener::Update() {
  double delta = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (!started_) {
    started_ = true;
    delayLeft_ = std::max(0.0f, delay);
  }
  if (delayLeft_ > 0) {
    if (delta <= delayLeft_) {
      delayLeft_ -= delta;
      return;
    }
    // With 0.05 s of delay left and a frame of 0.08 s, the run itself advances by 0.03 s.
    delta -= delayLeft_;
    delayLeft_ = 0;
  }

  float step = amountPerDelta();
  factor_ += step * delta;

  if (style == Style::Loop) {
    if (factor_ > 1)
      factor_ -= std::floor(factor_);
    else if (factor_ < 0)
      factor_ -= std::floor(factor_);
  } else if (style == Style::PingPong) {
    // Reflect off either end, possibly more than once for a long frame.
    while (factor_ > 1 || factor_ < 0) {
      // A factor of 2.3 becomes -0.3, then 0.3. The rate flips twice, so the tween still moves
      // forward.
      factor_ = factor_ > 1 ? 2 - factor_ : -factor_;
      amountPerDelta_ = -amountPerDelta_;
    }
  }

  if (style == Style::Once) {
    bool forwardDone = step > 0 && factor_ >= 1 - kFinishTolerance;
    bool reverseDone = step < 0 && factor_ <= kFinishTolerance;
    // A zero duration ends here even when the frame's delta is 0 and the factor has not moved.
    if (duration <= 0 || forwardDone || reverseDone) {
      factor_ = step > 0 ? 1.0 : 0.0;
      finish();
      return;
    }
  }
  Sample(static_cast<float>(factor_), false);
}

void UITweener::finish() {
  Sample(static_cast<float>(factor_), true);
  // Disabling comes before the listeners run, so one that restarts this tween leaves it enabled.
  setEnabled(false);
  UITweener* before = current;
  current = this;
  onFinished.Invoke();
  // Restoring the previous value keeps an outer announcement intact if another finish happens
  // inside a listener.
  current = before;
}

}  // namespace engine
