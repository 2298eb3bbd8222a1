#pragma once
// Keyframed curves: a value over time, smooth between keys (cubic Hermite on each key's
// tangents). Tweens use one to reshape their progress; animation clips hold one per
// animated property.

#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key (value per unit of time)
  float outTangent = 0;  // slope leaving the key; an infinite one holds the value (a step)

  constexpr Keyframe() = default;
  constexpr Keyframe(float t, float v) : time(t), value(v) {}
  constexpr Keyframe(float t, float v, float in, float out)
      : time(t), value(v), inTangent(in), outTangent(out) {}
};

// What a curve (or a clip) does outside its keyed range.
enum class WrapMode {
  Default = 0,  // the owner's choice (for a clip state: its clip's mode)
  Once = 1,     // a curve holds the end value; a clip state stops at the end
  Loop = 2,
  PingPong = 4,
  ClampForever = 8,  // holds the end value and keeps playing
};
const char* ToString(WrapMode mode);

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line between two keys; and an S curve with flat ends.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

  // The value at `time`. An empty curve gives 0; a single key gives its value everywhere.
  float Evaluate(float time) const;

  // Keys ----------------------------------------------------------------------------------
  // Inserted in time order; returns the key's index, or -1 when a key already sits at that
  // time (the curve is left unchanged).
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  void MoveKey(int index, Keyframe key);  // replaces key `index` and keeps the order
  void RemoveKey(int index);
  const std::vector<Keyframe>& keys() const { return keys_; }
  void setKeys(std::vector<Keyframe> keys);  // sorted, one key per time
  int length() const { return static_cast<int>(keys_.size()); }

  WrapMode preWrapMode = WrapMode::ClampForever;   // before the first key
  WrapMode postWrapMode = WrapMode::ClampForever;  // after the last key

  friend bool operator==(const AnimationCurve&, const AnimationCurve&);

 private:
  void sort();
  std::vector<Keyframe> keys_;
};

bool operator==(const Keyframe& a, const Keyframe& b);

}  // namespace engine
