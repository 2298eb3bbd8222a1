/*
 * Plays clips by name on a scene object. Each name has a state with its own time, speed and
 * weight; LateUpdate advances the enabled states, and apply blends their curve values and writes
 * them through AnimationBindings. states_ is read only after buildStates has run, so clips placed
 * straight in the fields are found by any later call. Play, Stop and the rest just change state
 * flags and times; the scene itself changes only in apply, reached from LateUpdate or Sample.
 */
#include "engine/tween/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/log.h"

namespace engine {

// AnimationState ------------------------------------------------------------------------------

float AnimationState::length() const {
  AnimationClip* c = clip_.get();
  return c ? c->length() : 0.0f;
}

float AnimationState::normalizedTime() const {
  float len = length();
  // A state without a clip, or with a zero-length one, reports 0 rather than dividing by zero.
  return len > 0 ? time_ / len : 0.0f;
}

void AnimationState::setNormalizedTime(float t) { time_ = t * length(); }

WrapMode AnimationState::effectiveWrapMode() const {
  if (wrapMode_ != WrapMode::Default) return wrapMode_;
  AnimationClip* c = clip_.get();
  if (c && c->wrapMode != WrapMode::Default) return c->wrapMode;
  return WrapMode::Once;
}

float AnimationState::sampleTime() const {
  float len = length();
  if (len <= 0) return 0;
  switch (effectiveWrapMode()) {
    case WrapMode::Loop: {
      // fmod keeps the sign of time_, so backward play needs the shift: with len 1, time -0.25
      // gives r = -0.25 and then 0.75.
      float r = std::fmod(time_, len);
      return r < 0 ? r + len : r;
    }
    case WrapMode::PingPong: {
      // One period is there and back, 2 * len. With len 1, time 1.25 lies on the way back and
      // shows 0.75.
      float r = std::fmod(time_, 2 * len);
      if (r < 0) r += 2 * len;
      return r <= len ? r : 2 * len - r;
    }
    default:
      // Once and ClampForever give the same pose here; they differ in LateUpdate, which stops only
      // Once states.
      return std::clamp(time_, 0.0f, len);
  }
}

// Animation -----------------------------------------------------------------------------------

void Animation::buildStates() {
  // Scene data fills `clip` and `clips` directly; their states appear on first use.
  auto ensure = [&](AnimationClip* c) {
    if (!c) return;
    // The first state to hold a name keeps it. A field clip whose name was already taken, by
    // AddClip for instance, gets no state of its own.
    for (auto& s : states_)
      if (s->name() == c->name()) return;
    auto state = std::make_unique<AnimationState>(c->name(), c);
    // The mode is copied at creation; changing the component's wrapMode later does not reach
    // existing states.
    state->setWrapMode(wrapMode);
    states_.push_back(std::move(state));
  };
  ensure(clip.get());
  for (auto& c : clips) ensure(c.get());
}

AnimationState* Animation::GetStateNoBuild(const std::string& name) {
  for (auto& s : states_)
    if (s->name() == name) return s.get();
  return nullptr;
}

void Animation::AddClip(AnimationClip* newClip, const std::string& name) {
  if (!newClip) {
    Debug::LogWarning("ANIMATION: AddClip('" + name + "') without a clip is ignored", this);
    return;
  }
  buildStates();
  // A taken name is overwritten in place: pointers from GetState stay valid, but time, speed,
  // weight and the enabled flag fall back to their defaults.
  for (auto& s : states_)
    if (s->name() == name) {
      *s = AnimationState(name, newClip);
      s->setWrapMode(wrapMode);
      return;
    }
  auto state = std::make_unique<AnimationState>(name, newClip);
  state->setWrapMode(wrapMode);
  states_.push_back(std::move(state));
}

void Animation::RemoveClip(const std::string& name) {
  // The state, the list entry and the default clip must all go, or the next buildStates would
  // create the state again. Pointers to the removed state dangle afterwards.
  buildStates();
  std::erase_if(states_, [&](const std::unique_ptr<AnimationState>& s) { return s->name() == name; });
  std::erase_if(clips, [&](const Ref<AnimationClip>& c) { return c && c->name() == name; });
  if (clip && clip->name() == name) clip = nullptr;
}

AnimationClip* Animation::GetClip(const std::string& name) {
  AnimationState* s = GetState(name);
  return s ? s->clip() : nullptr;
}

int Animation::GetClipCount() {
  buildStates();
  return static_cast<int>(states_.size());
}

AnimationState* Animation::GetState(const std::string& name) {
  buildStates();
  return GetStateNoBuild(name);
}

const std::vector<std::unique_ptr<AnimationState>>& Animation::states() {
  buildStates();
  return states_;
}

bool Animation::Play() {
  if (!clip) {
    Debug::LogWarning("ANIMATION: Play without a default clip", this);
    return false;
  }
  // Goes through the name, so a clip that AddClip put under the default clip's name is the one
  // played.
  return Play(clip->name());
}

bool Animation::Play(const std::string& name) {
  AnimationState* state = GetState(name);
  if (!state || !state->clip()) {
    Debug::LogWarning("ANIMATION: no clip named '" + name + "' to play", this);
    return false;
  }
  // Only the other states are rewound. The chosen one keeps its time and speed, so a time set by
  // hand before Play is where it starts.
  for (auto& s : states_)
    if (s.get() != state && s->enabled()) {
      s->setEnabled(false);
      s->setTime(0);
    }
  state->setEnabled(true);
  state->setWeight(1);
  return true;
}

void Animation::Stop() {
  buildStates();
  for (auto& s : states_) {
    s->setEnabled(false);
    s->setTime(0);
  }
}

void Animation::Stop(const std::string& name) {
  if (AnimationState* s = GetState(name)) {
    s->setEnabled(false);
    s->setTime(0);
  }
}

void Animation::Rewind() {
  buildStates();
  for (auto& s : states_) s->setTime(0);
}

bool Animation::isPlaying() {
  buildStates();
  return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled(); });
}

bool Animation::IsPlaying(const std::string& name) {
  AnimationState* s = GetState(name);
  return s && s->enabled();
}

void Animation::OnEnable() {
  // The clip check keeps a component without a default clip from logging Play's warning each time
  // it is enabled.
  if (playAutomatically && clip) Play();
}

void Animation::LateUpdate() {
  buildStates();
  float dt = Time::deltaTime();
  for (auto& s : states_) {
    if (!s->enabled()) continue;
    s->setTime(s->time() + dt * s->speed());
  }
  apply();
  // States that ran off the end of a Once clip have shown their last pose; now they stop.
  for (auto& s : states_) {
    if (!s->enabled() || s->speed() == 0 || s->effectiveWrapMode() != WrapMode::Once) continue;
    // With length 1, a state at 0.98 and a step of 0.05 reaches 1.03, is shown at 1 and then
    // stops. Backward, a state started at time 0 stops after its first frame, so set its time to
    // the length first.
    bool pastEnd = s->speed() > 0 ? s->time() >= s->length() : s->time() <= 0;
    if (pastEnd) {
      s->setEnabled(false);
      s->setTime(0);
    }
  }
}

void Animation::Sample() {
  buildStates();
  apply();
}

void Animation::apply() {
  SceneObject* root = gameObject();
  if (!root) return;
  // Entries point into the clips' curve lists and are only meaningful within one call; last
  // frame's are dropped before anything reads them.
  accum_.clear();
  for (auto& s : states_) {
    AnimationClip* c = s->clip();
    if (!s->enabled() || !c || s->weight() <= 0) continue;
    float t = s->sampleTime();
    for (auto& curve : c->curves()) {
      SceneObject* target = FindAnimationTarget(root, curve.path);
      if (!target) continue;
      float v = curve.curve.Evaluate(t);
      // Matches on the resolved object, not the path, so two paths leading to one object blend
      // together.
      auto same = [&](const Accum& a) {
        return a.target == target && a.curve->type == curve.type && a.curve->property == curve.property;
      };
      auto it = std::find_if(accum_.begin(), accum_.end(), same);
      if (it == accum_.end())
        accum_.push_back({&curve, target, v * s->weight(), s->weight()});
      else {
        it->sum += v * s->weight();
        it->weight += s->weight();
      }
    }
  }
  for (auto& a : accum_) {
    const AnimationBinding* binding = AnimationBindings::Find(a.curve->type, a.curve->property);
    if (!binding) continue;
    float value;
    // Values 2 and 4, each at weight 1, sum to 6 over weight 2 and give 3. A lone value 8 at
    // weight 0.25 over a current 4 gives 4 * 0.75 + 2 = 5.
    if (a.weight >= 1) {
      value = a.sum / a.weight;
    } else {
      // With no getter, or nothing to read, the current value counts as 0.
      std::optional<float> current = binding->get ? binding->get(a.target) : std::nullopt;
      value = current.value_or(0) * (1 - a.weight) + a.sum;
    }
    binding->set(a.target, value);
  }
}

}  // namespace engine
