#pragma once
// Keyframed clips and the properties they can drive.
//
// A clip holds one curve per animated property. A property is addressed the way a scene
// names it: the path of the target object relative to the animated object ("" for the
// object itself, "Panel/Title" below it), the component kind ("Transform", "Graphic",
// "CanvasGroup", ...) and the property name ("localPosition.x", "color.a", ...).
//
// What each (kind, property) pair means lives in a registry of bindings, so the clip knows
// nothing of the UI layer: this file binds the Transform's local position, scale and
// Euler angles, and the layers above register their own (a graphic's colour channels, a
// canvas group's alpha) from their source files.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/animation_curve.h"

namespace engine {

class SceneObject;

// Reads and writes one float property of a target object; both return false / nothing
// when the target lacks the component.
struct AnimationBinding {
  std::function<std::optional<float>(SceneObject* target)> get;
  std::function<bool(SceneObject* target, float value)> set;
};

class AnimationBindings {
 public:
  // Registers (or replaces) the binding of `property` on component kind `kind`.
  static void Register(const std::string& kind, const std::string& property, AnimationBinding binding);
  static const AnimationBinding* Find(const std::string& kind, const std::string& property);
};

struct AnimationCurveBinding {
  std::string path;      // relative object path; "" is the animated object
  std::string type;      // component kind
  std::string property;  // property name
  AnimationCurve curve;
};

class AnimationClip : public Object {
 public:
  explicit AnimationClip(std::string name = {}) : Object(std::move(name)) {}

  // Seconds: the time of the last key over all curves (or what setLength forced).
  float length() const;
  void setLength(float seconds) { lengthOverride_ = seconds; }
  float frameRate = 60;                   // keys per second when authored; informational
  WrapMode wrapMode = WrapMode::Default;  // a state's Default falls back to this; Default here means Once
  bool legacy = true;                     // clips are always played by the Animation component

  // Sets or (with an empty curve) removes the curve of one property. An unknown kind or
  // property is logged once here and ignored when playing.
  void SetCurve(const std::string& relativePath, const std::string& type, const std::string& property,
                const AnimationCurve& curve);
  void ClearCurves() { curves_.clear(); }
  const std::vector<AnimationCurveBinding>& curves() const { return curves_; }

  // Writes every curve's value at `time` (clamped to the keyed range) into the hierarchy
  // below `root`. Targets that are missing are skipped.
  void SampleAnimation(SceneObject* root, float time) const;

  // Data files: { "length": 1.5?, "wrapMode": "Loop"?, "curves": [ { "path": "", "type":
  // "Transform", "property": "localPosition.x", "keys": [[t, v], [t, v, in, out], ...],
  // "preWrapMode"?: ..., "postWrapMode"?: ... } ] }. Returns false with `error` naming
  // the curve and the field; the clip is left untouched then.
  bool LoadFromJson(const std::string& text, std::string* error);

 private:
  std::vector<AnimationCurveBinding> curves_;
  std::optional<float> lengthOverride_;
};

// Finds the object at `path` below `root` ("" is root itself); null when there is none.
SceneObject* FindAnimationTarget(SceneObject* root, const std::string& path);

}  // namespace engine
