/*
 * Builds bindings for members known to the reflection registry, so they can be animated without a
 * hand-written getter and setter. ReflectedBinding checks kind, member and channel once, then
 * returns two closures. Each call of a closure searches the target for the component again and
 * goes through Registry::Get, with ReadChannel or WriteChannel handling the single float; the
 * setter ends in Registry::Set.
 */
#include "engine/tween/animation_reflected.h"

#include "engine/core/component.h"
#include "engine/reflect/registry.h"

namespace engine {

namespace {

// Colour and vector letters share indices, so "color.x" and "color.r" address the same channel.
int ChannelIndex(const std::string& channel) {
  if (channel == "r" || channel == "x") return 0;
  if (channel == "g" || channel == "y") return 1;
  if (channel == "b" || channel == "z") return 2;
  if (channel == "a" || channel == "w") return 3;
  return -1;
}

Component* FindOfKind(SceneObject* target, const KindInfo& kind) {
  if (!target) return nullptr;
  // The first live component that matches is used; if a target carries two of the kind, the second
  // is not animated.
  for (auto& c : target->components()) {
    if (c->isDestroyed()) continue;
    const KindInfo* k = Registry::KindOf(c.get());
    if (k && k->IsA(kind)) return c.get();
  }
  return nullptr;
}

// Reads channel `index` (-1: the value itself) of a float, colour or vector value.
std::optional<float> ReadChannel(const Value& v, int index) {
  if (index < 0) {
    if (auto* f = v.as<float>()) return *f;
    if (auto* i = v.as<int>()) return float(*i);
    return std::nullopt;
  }
  if (auto* c = v.as<Color>()) {
    const float channels[] = {c->r, c->g, c->b, c->a};
    return channels[index];
  }
  // The index is checked against the vector's size, so asking for z of a vec2 falls through to
  // nothing.
  if (auto* v2 = v.as<glm::vec2>(); v2 && index < 2) return (*v2)[index];
  if (auto* v3 = v.as<glm::vec3>(); v3 && index < 3) return (*v3)[index];
  if (auto* v4 = v.as<glm::vec4>()) return (*v4)[index];
  return std::nullopt;
}

std::optional<Value> WriteChannel(const Value& v, int index, float x) {
  if (index < 0) {
    // An int member also gets a float Value; no rounding happens here.
    if (v.as<float>() || v.as<int>()) return Value(x);
    return std::nullopt;
  }
  // Copies the value, changes one channel and returns the whole, so the other channels survive the
  // write.
  if (auto* c = v.as<Color>()) {
    Color out = *c;
    float* channels[] = {&out.r, &out.g, &out.b, &out.a};
    *channels[index] = x;
    return Value(out);
  }
  if (auto* v2 = v.as<glm::vec2>(); v2 && index < 2) {
    glm::vec2 out = *v2;
    out[index] = x;
    return Value(out);
  }
  if (auto* v3 = v.as<glm::vec3>(); v3 && index < 3) {
    glm::vec3 out = *v3;
    out[index] = x;
    return Value(out);
  }
  if (auto* v4 = v.as<glm::vec4>()) {
    glm::vec4 out = *v4;
    out[index] = x;
    return Value(out);
  }
  return std::nullopt;
}

}  // namespace

std::optional<AnimationBinding> ReflectedBinding(const std::string& kindName, const std::string& property) {
  const KindInfo* kind = Registry::Find(kindName);
  if (!kind) return std::nullopt;
  std::string member = property;
  int channel = -1;
  // Splits at the last dot: "color.a" becomes member "color" and channel 3. Without a dot the
  // channel stays -1, the whole value.
  if (auto dot = property.rfind('.'); dot != std::string::npos) {
    member = property.substr(0, dot);
    channel = ChannelIndex(property.substr(dot + 1));
    // A suffix that is no channel letter rejects the property, rather than being taken as part of
    // a member name.
    if (channel < 0) return std::nullopt;
  }
  const TypeDesc* type = nullptr;
  // A field hides a property of the same name. A property must be readable as well as writable,
  // since the setter reads the value before changing it.
  if (const FieldInfo* f = kind->FindField(member))
    type = f->type;
  else if (const PropertyInfo* p = kind->FindProperty(member); p && p->readable && p->writable)
    type = p->type;
  if (!type) return std::nullopt;
  // Refusing a misfit such as z on a Vec2 here makes AnimationBindings::Find return null, which
  // lets SetCurve warn.
  bool fits = channel < 0 ? (type->kind == TypeKind::Float || type->kind == TypeKind::Int)
                          : (type->kind == TypeKind::Color || type->kind == TypeKind::Vec4 ||
                             (type->kind == TypeKind::Vec3 && channel < 3) ||
                             (type->kind == TypeKind::Vec2 && channel < 2));
  if (!fits) return std::nullopt;

  AnimationBinding b;
  // The closures keep the KindInfo pointer, and AnimationBindings::Find stores them in a static
  // map, so that object must outlive them. The member name is copied.
  b.get = [kind, member, channel](SceneObject* target) -> std::optional<float> {
    Component* c = FindOfKind(target, *kind);
    if (!c) return std::nullopt;
    std::optional<Value> v = Registry::Get(c, member);
    return v ? ReadChannel(*v, channel) : std::nullopt;
  };
  b.set = [kind, member, channel](SceneObject* target, float x) {
    Component* c = FindOfKind(target, *kind);
    if (!c) return false;
    std::optional<Value> v = Registry::Get(c, member);
    if (!v) return false;
    std::optional<Value> out = WriteChannel(*v, channel, x);
    // False means nothing was written because the value had no such channel, or that Set itself
    // reported failure.
    return out && Registry::Set(c, member, *out);
  };
  return b;
}

}  // namespace engine
