// What scene data and data files see of the tweens and clips, and the loader of clip files.

#include <filesystem>

#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "engine/tween/animation.h"
#include "engine/tween/animation_clip.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/tween_position.h"
#include "engine/tween/tween_scale.h"
#include "engine/tween/ui_tweener.h"

namespace engine {

// These names repeat the ones ToString returns in easing.cpp, so adding or renaming a method means
// changing both places.
HIKAYA_REFLECT_ENUM(TweenMethod, {"Linear", TweenMethod::Linear}, {"EaseIn", TweenMethod::EaseIn},
                    {"EaseOut", TweenMethod::EaseOut}, {"EaseInOut", TweenMethod::EaseInOut},
                    {"BounceIn", TweenMethod::BounceIn}, {"BounceOut", TweenMethod::BounceOut});
HIKAYA_REFLECT_ENUM(TweenStyle, {"Once", TweenStyle::Once}, {"Loop", TweenStyle::Loop},
                    {"PingPong", TweenStyle::PingPong});
HIKAYA_REFLECT_ENUM(WrapMode, {"Default", WrapMode::Default}, {"Once", WrapMode::Once},
                    {"Loop", WrapMode::Loop}, {"PingPong", WrapMode::PingPong},
                    {"ClampForever", WrapMode::ClampForever});

HIKAYA_REFLECT_RECORD(Keyframe) {
  kind.field("time", &Keyframe::time)
      .field("value", &Keyframe::value)
      .field("inTangent", &Keyframe::inTangent)
      .field("outTangent", &Keyframe::outTangent);
}

// The keys are registered as a getter and setter pair, so a loaded list passes through setKeys
// instead of being written straight into the curve.
HIKAYA_REFLECT_RECORD(AnimationCurve) {
  kind.field("keys", &AnimationCurve::keys, &AnimationCurve::setKeys)
      .field("preWrapMode", &AnimationCurve::preWrapMode)
      .field("postWrapMode", &AnimationCurve::postWrapMode);
}

HIKAYA_REFLECT(UITweener, Behaviour) {
  kind.field("method", &UITweener::method)
      .field("style", &UITweener::style)
      .field("animationCurve", &UITweener::animationCurve)
      .field("ignoreTimeScale", &UITweener::ignoreTimeScale)
      .field("steeperCurves", &UITweener::steeperCurves)
      .field("delay", &UITweener::delay)
      .field("duration", &UITweener::duration)
      .field("tweenGroup", &UITweener::tweenGroup)
      .field("onFinished", &UITweener::onFinished)
      .property("tweenFactor", &UITweener::tweenFactor, &UITweener::setTweenFactor)
      .method("Play", &UITweener::Play)
      .method("PlayForward", &UITweener::PlayForward)
      .method("PlayReverse", &UITweener::PlayReverse)
      .method("Toggle", &UITweener::Toggle)
      .method("ResetToBeginning", &UITweener::ResetToBeginning);
}

// Adds just the end points and the space flag; method, duration and the other timing settings are
// registered once, on the UITweener base named here.
HIKAYA_REFLECT(TweenPosition, UITweener) {
  kind.field("from", &TweenPosition::from)
      .field("to", &TweenPosition::to)
      .field("worldSpace", &TweenPosition::worldSpace);
}

HIKAYA_REFLECT(TweenScale, UITweener) { kind.field("from", &TweenScale::from).field("to", &TweenScale::to); }

// The length is registered with a getter and no setter, so data can read it but has no way to set
// it.
HIKAYA_REFLECT(AnimationClip, Object) {
  kind.field("frameRate", &AnimationClip::frameRate)
      .field("wrapMode", &AnimationClip::wrapMode)
      .field("legacy", &AnimationClip::legacy)
      .property("length", &AnimationClip::length);
}

// Play and Stop have overloads, so each cast picks the one to register: Play taking a string, and
// Stop without arguments. A bare member pointer would be ambiguous.
HIKAYA_REFLECT(Animation, Behaviour) {
  kind.field("clip", &Animation::clip)
      .field("clips", &Animation::clips)
      .field("playAutomatically", &Animation::playAutomatically)
      .field("wrapMode", &Animation::wrapMode)
      .method("Play", static_cast<bool (Animation::*)(const std::string&)>(&Animation::Play))
      .method("Stop", static_cast<void (Animation::*)()>(&Animation::Stop))
      .method("Rewind", &Animation::Rewind)
      .method("Sample", &Animation::Sample);
}

namespace {

// "<path>.anim": a clip as JSON (see AnimationClip::LoadFromJson), named like the file.
std::vector<Object*> LoadClipFile(const std::string& file) {
  std::string error;
  // An unreadable file is logged and gives an empty list, before any clip object exists.
  auto text = FileIO::ReadFile(file, &error);
  if (!text) {
    Debug::LogError("ANIMATION: " + error);
    return {};
  }
  // The stem drops the folders and the last extension, so "ui/fade.anim" gives a clip named
  // "fade". The object has to exist first because LoadFromJson fills in the clip it is called on.
  auto* clip = Object::Create<AnimationClip>(std::filesystem::path(file).stem().string());
  if (!clip->LoadFromJson(*text, &error)) {
    Debug::LogError("ANIMATION: " + file + ": " + error);
    // A clip that failed to parse is destroyed here, as nothing else holds the pointer and it
    // would otherwise stay behind half filled.
    Object::DestroyImmediate(clip);
    return {};
  }
  return {clip};
}

// The comma expression registers the loader and then yields true, so the call runs while this
// constant is initialised. Nothing reads the constant, hence maybe_unused.
[[maybe_unused]] const bool kClipLoader =
    (Resources::RegisterLoader<AnimationClip>(".anim", &LoadClipFile), true);

}  // namespace

}  // namespace engine
