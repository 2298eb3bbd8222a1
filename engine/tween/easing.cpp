#include "engine/tween/easing.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kHalfPi = 1.57079632679489662f;
constexpr float kPi = 3.14159265358979324f;

// A ball dropped on the end value: one long fall, then three hops of a quarter of the
// previous height each (heights 1/4, 1/16, 1/64), all on one gravity constant so the
// pieces meet without jumps.
float BounceFromStartToEnd(float t) {
  constexpr float k = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return k * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return k * t * t + 0.984375f;
}

}  // namespace

const char* ToString(TweenMethod method) {
  switch (method) {
    case TweenMethod::Linear:
      return "Linear";
    case TweenMethod::EaseIn:
      return "EaseIn";
    case TweenMethod::EaseOut:
      return "EaseOut";
    case TweenMethod::EaseInOut:
      return "EaseInOut";
    case TweenMethod::BounceIn:
      return "BounceIn";
    case TweenMethod::BounceOut:
      return "BounceOut";
  }
  return "Linear";
}

float ApplyEasing(TweenMethod method, float t, bool steeper) {
  t = std::clamp(t, 0.0f, 1.0f);
  // The ends are pinned: a run that finishes must land exactly on its target whatever
  // rounding the trigonometry does.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (method) {
    case TweenMethod::Linear:
      return t;
    case TweenMethod::EaseIn: {
      float v = 1.0f - std::cos(t * kHalfPi);
      return steeper ? v * v : v;
    }
    case TweenMethod::EaseOut: {
      float v = std::sin(t * kHalfPi);
      return steeper ? 1.0f - (1.0f - v) * (1.0f - v) : v;
    }
    case TweenMethod::EaseInOut: {
      float v = 0.5f - 0.5f * std::cos(t * kPi);
      if (!steeper) return v;
      // Square each half towards its own end.
      return v < 0.5f ? 2.0f * v * v : 1.0f - 2.0f * (1.0f - v) * (1.0f - v);
    }
    case TweenMethod::BounceIn:
      return 1.0f - BounceFromStartToEnd(1.0f - t);
    case TweenMethod::BounceOut:
      return BounceFromStartToEnd(t);
  }
  return t;
}

}  // namespace engine
