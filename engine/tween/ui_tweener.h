#pragma once
// The tween base: a behaviour that advances a factor from 0 to 1 over `duration`, shapes it
// by an easing method and a curve, and hands the result to its subclass's OnUpdate.
//
//   auto* tw = TweenPosition::Begin(go, 0.5f, {100, 0, 0});
//   tw->method = TweenMethod::EaseOut;
//   tw->onFinished.AddListener([] { ... });
//
// Timing. Each frame while enabled the factor moves by amountPerDelta() × the frame's
// delta (real seconds with ignoreTimeScale, game seconds otherwise). A run waits `delay`
// seconds of that same time first; the part of a frame left over after the delay counts.
// Style Once ends when the factor leaves 0..1: the tween is sampled at the end as
// finished, disables itself and then announces the finish (onFinished, with
// UITweener::current pointing at it during the call). A run that comes within a
// millionth of its end finishes on that frame, so sixty 1/60 s frames end a one-second
// tween on the sixtieth frame whatever the float rounding.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/easing.h"

namespace engine {

class UITweener : public Behaviour {
 public:
  using Method = TweenMethod;
  using Style = TweenStyle;
  enum class Direction { Reverse = -1, Toggle = 0, Forward = 1 };

  // The tween whose finish is being announced; null outside onFinished.
  static UITweener* current;

  // The curve a new tween (and every Begin) starts with: a straight line 0 → 1.
  static AnimationCurve DefaultCurve() { return AnimationCurve::Linear(0, 0, 1, 1); }

  // Settings (serialised) ---------------------------------------------------------------
  Method method = Method::Linear;
  Style style = Style::Once;
  AnimationCurve animationCurve = DefaultCurve();  // applied after the method
  bool ignoreTimeScale = true;  // real time, so interface motion runs while the game is paused
  bool steeperCurves = false;   // see ApplyEasing
  float delay = 0;              // seconds before a run starts (in the tween's own time)
  float duration = 1;           // seconds for the factor to go 0 → 1; 0 finishes on the first frame
  int tweenGroup = 0;           // lets several tweens of one kind share an object
  UIEvent<> onFinished;         // after a Once run has ended (the tween is disabled by then)

  // State -------------------------------------------------------------------------------
  // Factor per second, signed by the direction (1000 for a zero duration).
  float amountPerDelta();
  float tweenFactor() const { return factor_; }
  void setTweenFactor(float factor);  // clamped to 0..1; applied on the next sample
  Direction direction();

  // Control -----------------------------------------------------------------------------
  void Play(bool forward = true);  // sets the direction and enables; a disabled tween waits its delay again
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  // Reverses a tween on its way, or plays forward one sitting at 0.
  void Toggle();
  // Back to the start of the current direction (factor 0 forward, 1 reverse), sampled
  // at once; the delay applies again. Does not enable the tween.
  void ResetToBeginning();
  // Applies `factor` (clamped to 0..1, then shaped) at once.
  void Sample(float factor, bool isFinished);

  // Finish listeners in code: Set replaces the runtime listeners, Add appends one.
  ListenerId SetOnFinished(std::function<void()> callback);
  ListenerId AddOnFinished(std::function<void()> callback);

  // Subclasses copy their live value into from / to.
  virtual void SetStartToCurrentValue() {}
  virtual void SetEndToCurrentValue() {}

  // The generic start: the tween of kind T on `go` (tweenGroup 0 preferred; added when
  // there is none) restarted at factor 0, forward, style Once, the default curve, no
  // finish listeners, the given duration, enabled. Method and delay are kept.
  template <class T>
  static T* Begin(SceneObject* go, float duration);

 protected:
  UITweener() = default;
  // The one thing a subclass supplies: write the value for the shaped factor.
  virtual void OnUpdate(float factor, bool isFinished) = 0;
  void Update() override;

  // Restart bookkeeping shared by every Begin<T>.
  static void Restart(UITweener* tween, float duration);

 private:
  void finish();

  bool started_ = false;
  double delayLeft_ = 0;
  double factor_ = 0;  // double so long runs of small frames stay exact
  float amountPerDelta_ = 1000;
  float knownDuration_ = 0;  // duration that amountPerDelta_ was computed for
};

template <class T>
T* UITweener::Begin(SceneObject* go, float duration) {
  static_assert(std::is_base_of_v<UITweener, T>, "Begin<T> needs a tween kind");
  if (!go) return nullptr;
  T* tween = nullptr;
  for (T* candidate : go->GetComponents<T>()) {
    if (!tween) tween = candidate;
    if (candidate->tweenGroup == 0) {
      tween = candidate;
      break;
    }
  }
  if (!tween) tween = go->AddComponent<T>();
  Restart(tween, duration);
  return tween;
}

}  // namespace engine
