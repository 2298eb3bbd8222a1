/*
 * Maps (kind, property) pairs to getters and setters, and builds clips on top of that map.
 * Transform's position, scale and Euler angles are bound by hand; for other pairs Find asks
 * ReflectedBinding and stores a successful answer, so reflection resolves each such pair once. A
 * clip stores only names and curves, and looks up binding and target again on each sampling.
 * LoadFromJson fills the clip through SetCurve, so loaded and hand-set curves follow the same
 * rules.
 */
#include "engine/tween/animation_clip.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <map>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/tween/animation_reflected.h"

namespace engine {

namespace {

using BindingKey = std::pair<std::string, std::string>;

// A function-local static is built on first use, so static initialisers in other source files can
// register bindings whatever order they run in.
std::map<BindingKey, AnimationBinding>& Registry() {
  static std::map<BindingKey, AnimationBinding> registry;
  return registry;
}

// The Transform's vector properties, one binding per component.
void RegisterVector(const std::string& name, glm::vec3 (*read)(const Transform&),
                    void (*write)(Transform&, const glm::vec3&)) {
  const char* axes[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    AnimationBinding b;
    b.get = [read, i](SceneObject* target) -> std::optional<float> {
      if (!target || !target->transform()) return std::nullopt;
      return read(*target->transform())[i];
    };
    // Reads the whole vector, replaces one component and writes it back, so a curve on x leaves y
    // and z as they were.
    b.set = [read, write, i](SceneObject* target, float value) {
      if (!target || !target->transform()) return false;
      glm::vec3 v = read(*target->transform());
      v[i] = value;
      write(*target->transform(), v);
      return true;
    };
    Registry()[{"Transform", name + "." + axes[i]}] = std::move(b);
  }
}

// The result carries no information; it exists so that initialising a constant can run the
// registration.
bool RegisterTransformBindings() {
  RegisterVector(
      "localPosition", [](const Transform& t) { return t.localPosition(); },
      [](Transform& t, const glm::vec3& v) { t.setLocalPosition(v); });
  RegisterVector(
      "localScale", [](const Transform& t) { return t.localScale(); },
      [](Transform& t, const glm::vec3& v) { t.setLocalScale(v); });
  RegisterVector(
      "localEulerAngles", [](const Transform& t) { return t.localEulerAngles(); },
      [](Transform& t, const glm::vec3& v) { t.setLocalEulerAngles(v); });
  return true;
}

[[maybe_unused]] const bool kTransformBindings = RegisterTransformBindings();

// Names are matched exactly, including case. "Clamp" is accepted as a second spelling of Once.
std::optional<WrapMode> ParseWrapMode(const std::string& name) {
  for (WrapMode m :
       {WrapMode::Default, WrapMode::Once, WrapMode::Loop, WrapMode::PingPong, WrapMode::ClampForever})
    if (name == ToString(m)) return m;
  if (name == "Clamp") return WrapMode::Once;
  return std::nullopt;
}

}  // namespace

void AnimationBindings::Register(const std::string& kind, const std::string& property,
                                 AnimationBinding binding) {
  // Make sure the built-in bindings exist before anyone adds to or replaces them.
  (void)kTransformBindings;
  Registry()[{kind, property}] = std::move(binding);
}

const AnimationBinding* AnimationBindings::Find(const std::string& kind, const std::string& property) {
  (void)kTransformBindings;
  // std::map never moves its nodes, so a returned pointer survives later registrations;
  // registering the same pair again changes the binding behind that pointer.
  auto it = Registry().find({kind, property});
  if (it != Registry().end()) return &it->second;
  // Any other float, or channel of a colour or vector, that the kind registry knows.
  std::optional<AnimationBinding> reflected = ReflectedBinding(kind, property);
  // A miss is not stored, so a pair unknown now is looked up afresh next time and can still
  // succeed once something registers it.
  if (!reflected) return nullptr;
  return &(Registry()[{kind, property}] = std::move(*reflected));
}

float AnimationClip::length() const {
  // A forced length wins even when it is shorter than the keys.
  if (lengthOverride_) return *lengthOverride_;
  // Keys are sorted by time, so back() is each curve's latest. Curves ending at 0.5 and 1.25 give
  // 1.25; a clip without keys gives 0.
  float end = 0;
  for (auto& c : curves_)
    if (!c.curve.keys().empty()) end = std::max(end, c.curve.keys().back().time);
  return end;
}

void AnimationClip::SetCurve(const std::string& relativePath, const std::string& type,
                             const std::string& property, const AnimationCurve& curve) {
  auto same = [&](const AnimationCurveBinding& c) {
    return c.path == relativePath && c.type == type && c.property == property;
  };
  auto it = std::find_if(curves_.begin(), curves_.end(), same);
  // An empty curve is never stored: it removes the existing one, or does nothing if there is none.
  if (curve.length() == 0) {
    if (it != curves_.end()) curves_.erase(it);
    return;
  }
  // The curve is stored despite the warning. It counts towards length(), and starts to play if a
  // binding for it is registered later.
  if (!AnimationBindings::Find(type, property))
    Debug::LogWarning("ANIMATION: clip '" + name() + "' animates " + type + "." + property +
                          ", which nothing can drive; the curve is ignored",
                      this);
  if (it != curves_.end())
    it->curve = curve;
  else
    curves_.push_back({relativePath, type, property, curve});
}

SceneObject* FindAnimationTarget(SceneObject* root, const std::string& path) {
  if (!root) return nullptr;
  if (path.empty()) return root;
  // A non-empty path needs a Transform on the root to search from; without one the result is null.
  Transform* t = root->transform() ? root->transform()->Find(path) : nullptr;
  return t ? t->gameObject() : nullptr;
}

// Writes each curve at full strength, with no blending by weight as in Animation::apply. Outside
// its keys, a curve follows its own pre and post wrap modes.
void AnimationClip::SampleAnimation(SceneObject* root, float time) const {
  for (auto& c : curves_) {
    const AnimationBinding* binding = AnimationBindings::Find(c.type, c.property);
    if (!binding) continue;
    if (SceneObject* target = FindAnimationTarget(root, c.path)) binding->set(target, c.curve.Evaluate(time));
  }
}

// Everything is parsed into locals first and the members are assigned only after the last check,
// which is why a failure leaves the clip as it was.
bool AnimationClip::LoadFromJson(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  rapidjson::Document doc;
  // Accepts comments and trailing commas, which strict JSON forbids.
  doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(text.c_str(), text.size());
  if (doc.HasParseError())
    return fail(std::string("not JSON at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(doc.GetParseError()));
  if (!doc.IsObject()) return fail("a clip is a JSON object");

  std::optional<float> length;
  if (doc.HasMember("length")) {
    if (!doc["length"].IsNumber() || doc["length"].GetDouble() < 0)
      return fail("'length' must be a number >= 0");
    length = doc["length"].GetFloat();
  }
  WrapMode wrap = WrapMode::Default;
  if (doc.HasMember("wrapMode")) {
    // A value that is not text takes the same error path as an unknown name.
    auto parsed = doc["wrapMode"].IsString() ? ParseWrapMode(doc["wrapMode"].GetString()) : std::nullopt;
    if (!parsed) return fail("'wrapMode' must be one of Default, Once, Loop, PingPong, ClampForever");
    wrap = *parsed;
  }
  std::vector<AnimationCurveBinding> curves;
  if (doc.HasMember("curves")) {
    if (!doc["curves"].IsArray()) return fail("'curves' must be an array");
    int index = 0;
    for (auto& item : doc["curves"].GetArray()) {
      // Curves are counted from 0 in messages. Once the names are read, the type and property are
      // appended, so later errors name both.
      std::string where = "curve " + std::to_string(index++);
      if (!item.IsObject()) return fail(where + " is not an object");
      AnimationCurveBinding c;
      for (auto [field, out] : {std::pair<const char*, std::string*>{"path", &c.path},
                                {"type", &c.type},
                                {"property", &c.property}}) {
        if (!item.HasMember(field)) {
          // Only the path may be left out; it stays "", the animated object itself.
          if (std::string(field) == "path") continue;
          return fail(where + ": missing '" + field + "'");
        }
        if (!item[field].IsString()) return fail(where + ": '" + field + "' must be text");
        *out = item[field].GetString();
      }
      where += " (" + c.type + "." + c.property + ")";
      if (!item.HasMember("keys") || !item["keys"].IsArray())
        return fail(where + ": 'keys' must be an array");
      std::vector<Keyframe> keys;
      for (auto& k : item["keys"].GetArray()) {
        if (!k.IsArray() || (k.Size() != 2 && k.Size() != 4))
          return fail(where + ": a key is [time, value] or [time, value, inTangent, outTangent]");
        for (auto& n : k.GetArray())
          if (!n.IsNumber()) return fail(where + ": key entries must be numbers");
        Keyframe key(k[0].GetFloat(), k[1].GetFloat());
        // A two-number key keeps both tangents at 0, so [0, 0] and [1, 1] ease in and out rather
        // than forming a straight line.
        if (k.Size() == 4) {
          key.inTangent = k[2].GetFloat();
          key.outTangent = k[3].GetFloat();
        }
        keys.push_back(key);
      }
      // The constructor sorts the keys and drops repeated times, so a file may list them in any
      // order.
      c.curve = AnimationCurve(std::move(keys));
      // Must follow the assignment of c.curve, which would otherwise reset both modes to their
      // defaults.
      for (auto [field, out] : {std::pair<const char*, WrapMode*>{"preWrapMode", &c.curve.preWrapMode},
                                {"postWrapMode", &c.curve.postWrapMode}}) {
        if (!item.HasMember(field)) continue;
        auto parsed = item[field].IsString() ? ParseWrapMode(item[field].GetString()) : std::nullopt;
        if (!parsed) return fail(where + ": '" + field + "' is not a wrap mode");
        *out = *parsed;
      }
      curves.push_back(std::move(c));
    }
  }
  // If two entries share path, type and property, the later one replaces the earlier, and one with
  // no keys removes it.
  curves_.clear();
  for (auto& c : curves) SetCurve(c.path, c.type, c.property, c.curve);
  // Without "length" in the file this is empty, which also clears a length forced earlier by
  // setLength.
  lengthOverride_ = length;
  wrapMode = wrap;
  return true;
}

}  // namespace engine
