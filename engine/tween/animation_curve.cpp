/*
 * Stores keyframes in time order and evaluates the cubic between them. The constructors, setKeys
 * and MoveKey finish with sort(), while AddKey inserts at the right place and refuses a taken
 * time, so key times are strictly ascending. Evaluate depends on that order for its binary search
 * and for a non-zero gap to divide by. Times outside the keys are first mapped by WrapTime.
 */
#include "engine/tween/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

const char* ToString(WrapMode mode) {
  switch (mode) {
    case WrapMode::Default:
      return "Default";
    case WrapMode::Once:
      return "Once";
    case WrapMode::Loop:
      return "Loop";
    case WrapMode::PingPong:
      return "PingPong";
    case WrapMode::ClampForever:
      return "ClampForever";
  }
  // Reached only by a value that is none of the enumerators.
  return "Default";
}

bool operator==(const Keyframe& a, const Keyframe& b) {
  return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent;
}

bool operator==(const AnimationCurve& a, const AnimationCurve& b) {
  return a.keys_ == b.keys_ && a.preWrapMode == b.preWrapMode && a.postWrapMode == b.postWrapMode;
}

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) { sort(); }
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { sort(); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // Equal times would divide by zero below, so the line shrinks to one key.
  if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
  // With this slope at both ends the cubic becomes a straight line: from (0, 0) to (2, 4) the
  // slope is 2, and time 1 gives 2. The outer tangents are never used, hence 0.
  float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve{Keyframe(timeStart, valueStart, 0, slope), Keyframe(timeEnd, valueEnd, slope, 0)};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
  // Flat tangents at both ends: from (0, 0) to (1, 1), time 0.25 gives 0.15625.
  return AnimationCurve{Keyframe(timeStart, valueStart, 0, 0), Keyframe(timeEnd, valueEnd, 0, 0)};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, value)};
  return AnimationCurve{Keyframe(timeStart, value), Keyframe(timeEnd, value)};
}

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
  keys_ = std::move(keys);
  sort();
}

void AnimationCurve::sort() {
  // The sort must be stable: among keys at one time, the one given first has to stay in front to
  // survive the erase below.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  // Two keys at one time would make a zero-length segment; the first one wins.
  keys_.erase(std::unique(keys_.begin(), keys_.end(),
                          [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
              keys_.end());
}

int AnimationCurve::AddKey(Keyframe key) {
  // Finds the first key not earlier than the new one, the only place where an equal time can be.
  auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (at != keys_.end() && at->time == key.time) return -1;
  auto inserted = keys_.insert(at, key);
  return static_cast<int>(inserted - keys_.begin());
}

// The key may end up at another index. Moved onto an occupied time, whichever of the two has the
// lower index survives, so the curve can lose a key. A bad index is ignored.
void AnimationCurve::MoveKey(int index, Keyframe key) {
  if (index < 0 || index >= length()) return;
  keys_[static_cast<size_t>(index)] = key;
  sort();
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

namespace {

// Maps a time outside [start, end] back inside it for the looping modes.
float WrapTime(float time, float start, float end, WrapMode mode) {
  float span = end - start;
  if (span <= 0) return start;
  if (mode == WrapMode::Loop) {
    // With keys from 1 to 3, time 3.5 gives r = 0.5 and maps to 1.5; time 0.5 gives r = -0.5,
    // shifted to 1.5, and maps to 2.5.
    float r = std::fmod(time - start, span);
    if (r < 0) r += span;
    return start + r;
  }
  if (mode == WrapMode::PingPong) {
    // The same keys send time 3.5 to r = 2.5, past the span of 2, so it folds back to 1.5 and maps
    // to 2.5.
    float r = std::fmod(time - start, 2 * span);
    if (r < 0) r += 2 * span;
    return start + (r <= span ? r : 2 * span - r);
  }
  return std::clamp(time, start, end);
}

}  // namespace

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1) return keys_.front().value;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  // A time exactly on an end key is not wrapped, so a looping curve still shows its last value
  // there.
  if (time < first.time)
    time = WrapTime(time, first.time, last.time, preWrapMode);
  else if (time > last.time)
    time = WrapTime(time, first.time, last.time, postWrapMode);
  // Wrapping can land on an end. Returning here leaves only times strictly between the end keys,
  // so both next and the key before it exist.
  if (time <= first.time) return first.value;
  if (time >= last.time) return last.value;

  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  // Must come before the polynomial, where an infinite tangent would yield infinity or NaN.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  // Tangents are slopes per unit of time while s runs from 0 to 1, so both are scaled by dt below.
  float dt = b.time - a.time;
  float s = (time - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
