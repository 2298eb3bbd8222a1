#pragma once
// Easing methods: how a tween shapes its linear progress 0..1 before applying it.

namespace engine {

enum class TweenMethod {
  Linear,
  EaseIn,     // starts slowly, ends at full speed (quarter sine)
  EaseOut,    // starts at full speed, slows into the end (quarter sine)
  EaseInOut,  // slow at both ends (half cosine)
  BounceIn,   // small hops away from the start that grow, then a fast finish
  BounceOut,  // a fast start that lands on the end and bounces to rest on it
};

enum class TweenStyle {
  Once,      // 0 → 1, then the tween disables itself
  Loop,      // 0 → 1, then again from 0
  PingPong,  // 0 → 1 → 0 → … back and forth
};

const char* ToString(TweenMethod method);

// Shapes `t`, clamped to 0..1 first. With `steeper` the ease-in/out curves are squared
// once more (quadratic on top of the sine) for a livelier motion; linear and the bounces
// ignore it. Every method gives exactly 0 at 0 and exactly 1 at 1.
float ApplyEasing(TweenMethod method, float t, bool steeper = false);

}  // namespace engine
