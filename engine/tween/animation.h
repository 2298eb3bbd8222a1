#pragma once
// Clip playback: the Animation component holds clips by name, one AnimationState each, and
// evaluates the enabled states once per frame in game time (in LateUpdate, so a state's
// time set by hand in any Update is shown the same frame).
//
// Each frame: every enabled state's time moves by deltaTime × speed; the clip is sampled
// at that time under the state's wrap mode and written with the state's weight (weights
// of the states driving one property are normalised when they add up to more than 1;
// below 1 the rest is the property's current value). Wrap Once: a state that runs past
// its end (or below 0 backward) is sampled at the end, then stops and rewinds to 0. A
// state with speed 0 never stops by itself: its time is moved by hand.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/animation_clip.h"

namespace engine {

class AnimationState {
 public:
  AnimationState(std::string name, AnimationClip* clip) : name_(std::move(name)), clip_(clip) {}

  const std::string& name() const { return name_; }
  AnimationClip* clip() const { return clip_.get(); }

  float time() const { return time_; }  // seconds
  void setTime(float seconds) { time_ = seconds; }
  float length() const;          // the clip's length in seconds (0 without a clip)
  float normalizedTime() const;  // time ÷ length
  void setNormalizedTime(float t);
  float speed() const { return speed_; }  // 1 plays at game speed, -1 backward, 0 holds
  void setSpeed(float speed) { speed_ = speed; }
  float weight() const { return weight_; }
  void setWeight(float weight) { weight_ = weight; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  WrapMode wrapMode() const { return wrapMode_; }  // Default: the clip's
  void setWrapMode(WrapMode mode) { wrapMode_ = mode; }
  // The wrap mode in force: own, else the clip's, else Once.
  WrapMode effectiveWrapMode() const;
  // The time inside the clip that the state shows, after wrapping.
  float sampleTime() const;

 private:
  std::string name_;
  Ref<AnimationClip> clip_;
  float time_ = 0;
  float speed_ = 1;
  float weight_ = 1;
  bool enabled_ = false;
  WrapMode wrapMode_ = WrapMode::Default;
};

class Animation : public Behaviour {
 public:
  // Settings (serialised) ---------------------------------------------------------------
  Ref<AnimationClip> clip;                // the default clip
  std::vector<Ref<AnimationClip>> clips;  // every clip, found by its name
  bool playAutomatically = true;          // play `clip` when enabled
  WrapMode wrapMode = WrapMode::Default;  // given to states created from here on

  // Clips and states --------------------------------------------------------------------
  void AddClip(AnimationClip* clip, const std::string& name);
  void RemoveClip(const std::string& name);
  AnimationClip* GetClip(const std::string& name);
  int GetClipCount();
  // The state of a clip by name; null when there is none.
  AnimationState* GetState(const std::string& name);
  AnimationState* operator[](const std::string& name) { return GetState(name); }
  const std::vector<std::unique_ptr<AnimationState>>& states();

  // Playback ----------------------------------------------------------------------------
  // Stops every other state and plays this one (weight 1); a state already playing keeps
  // its time. Returns false (with a warning) when no such clip exists. Play() plays `clip`.
  bool Play();
  bool Play(const std::string& name);
  void Stop();  // every state: disabled and rewound to 0
  void Stop(const std::string& name);
  void Rewind();     // every state's time to 0
  bool isPlaying();  // any state enabled
  bool IsPlaying(const std::string& name);
  // Writes the enabled states' current poses now, without advancing time.
  void Sample();

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void buildStates();
  AnimationState* GetStateNoBuild(const std::string& name);
  void apply();

  std::vector<std::unique_ptr<AnimationState>> states_;
  struct Accum {
    const AnimationCurveBinding* curve;
    SceneObject* target;
    float sum;
    float weight;
  };
  std::vector<Accum> accum_;  // kept between frames so sampling does not allocate
};

}  // namespace engine
