// The core's kinds as data files and wired listeners see them. Scene objects' names and
// active flags are part of the data-file syntax, not fields.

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

}  // namespace engine
