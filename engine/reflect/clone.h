#pragma once
// Cloning: copies of scene objects (with their subtrees and every component), of a
// component's object, and of free-standing assets.
//
// Every component is copied field by field through the registry. References that pointed
// inside the source subtree (to its objects or components, in fields, lists, records and
// the targets of wired listeners) are remapped to the matching copies; references to
// anything else are kept. The copy keeps the source's name, active flags, hide flags and
// placement. The subtree is built inactive and out of every scene, then attached, so the
// copies wake up (Awake, OnEnable) only once every field is in place.
//
// Components of kinds the registry does not know cannot be copied: they are left out with
// a warning naming the object.

#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {

class Transform;

// The copy hangs under `parent` (a root of the active scene when null). Without a parent,
// or with worldPositionStays, the copy takes the source's world position and rotation;
// otherwise its local placement is the source's local placement.
SceneObject* Instantiate(const SceneObject* source, Transform* parent = nullptr,
                         bool worldPositionStays = false);

// A free-standing copy of an asset (a material, a data asset) with the same kind, name and
// field values, or made by the kind's own copier when it registered one (copiedBy). Null,
// with an error, for a kind the registry cannot create.
Object* InstantiateAsset(const Object* source);

// A component: clones its object and returns the copy's matching component.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* source, Transform* parent = nullptr,
                                                        bool worldPositionStays = false) {
  if (!source || !source->gameObject()) return nullptr;
  const SceneObject* object = source->gameObject();
  int index = 0;
  for (auto& c : object->components()) {
    if (c.get() == source) break;
    ++index;
  }
  SceneObject* copy = Instantiate(object, parent, worldPositionStays);
  if (!copy || index >= int(copy->components().size())) return nullptr;
  return dynamic_cast<T*>(copy->components()[size_t(index)].get());
}

// An asset of a known kind.
template <class T>
requires(std::is_base_of_v<Object, T> && !std::is_base_of_v<Component, T> &&
         !std::is_same_v<T, SceneObject>) T* Instantiate(const T* source) {
  return dynamic_cast<T*>(InstantiateAsset(source));
}

}  // namespace engine
