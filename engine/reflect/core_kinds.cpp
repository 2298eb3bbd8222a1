// The core's kinds as data files and wired listeners see them. Scene objects' names and
// active flags are part of the data-file syntax, not fields.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/registry.h"

namespace engine {

// Names and activity are properties for lookups by name (tools, the REF helpers); data files
// write them in their own syntax.
HIKAYA_REFLECT(Object, void) { kind.property("name", &Object::name, &Object::setName); }

HIKAYA_REFLECT(SceneObject, Object) {
  // Its own setter: renaming a scene object renames its components.
  kind.property("name", &SceneObject::name, &SceneObject::setName)
      .property("activeSelf", &SceneObject::activeSelf, &SceneObject::SetActive)
      .property("activeInHierarchy", &SceneObject::activeInHierarchy)
      .method("SetActive", &SceneObject::SetActive);
}

HIKAYA_REFLECT(Component, Object) {}

HIKAYA_REFLECT(Behaviour, Component) {
  kind.field("enabled", &Behaviour::enabled, &Behaviour::setEnabled)
      .property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled)
      .method("setEnabled", &Behaviour::setEnabled)
      .method("StopAllRoutines", &Behaviour::StopAllRoutines);
}

HIKAYA_REFLECT(Transform, Component) {
  kind.field("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
      .field("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
      .field("localScale", &Transform::localScale, &Transform::setLocalScale)
      .property("position", &Transform::position, &Transform::setPosition)
      .property("rotation", &Transform::rotation, &Transform::setRotation)
      .property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
      .property("lossyScale", &Transform::lossyScale)
      .property("childCount", &Transform::childCount)
      .method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .method("SetSiblingIndex", &Transform::SetSiblingIndex);
}

// Plain values as records: their parts by name, so a lookup can change one component of a
// vector or colour held in a member ("localPosition.x") and write the whole value back.
// Members of these types still read and write as whole values; these descriptions only
// answer Registry::Find(typeid(glm::vec3)) and the like.
namespace {

void Vec2Parts(KindBuilder<glm::vec2>& kind) { kind.field("x", &glm::vec2::x).field("y", &glm::vec2::y); }
void Vec3Parts(KindBuilder<glm::vec3>& kind) {
  kind.field("x", &glm::vec3::x).field("y", &glm::vec3::y).field("z", &glm::vec3::z);
}
void Vec4Parts(KindBuilder<glm::vec4>& kind) {
  kind.field("x", &glm::vec4::x)
      .field("y", &glm::vec4::y)
      .field("z", &glm::vec4::z)
      .field("w", &glm::vec4::w);
}
void QuatParts(KindBuilder<glm::quat>& kind) {
  kind.field("x", &glm::quat::x)
      .field("y", &glm::quat::y)
      .field("z", &glm::quat::z)
      .field("w", &glm::quat::w);
}
void ColorParts(KindBuilder<Color>& kind) {
  kind.field("r", &Color::r).field("g", &Color::g).field("b", &Color::b).field("a", &Color::a);
}

[[maybe_unused]] const bool g_valueParts =
    detail::RegisterKind<glm::vec2, void>("Vector2", &Vec2Parts, true) &&
    detail::RegisterKind<glm::vec3, void>("Vector3", &Vec3Parts, true) &&
    detail::RegisterKind<glm::vec4, void>("Vector4", &Vec4Parts, true) &&
    detail::RegisterKind<glm::quat, void>("Quaternion", &QuatParts, true) &&
    detail::RegisterKind<Color, void>("Color", &ColorParts, true);

}  // namespace

}  // namespace engine
