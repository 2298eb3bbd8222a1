#pragma once
// Scene objects: named nodes of the scene hierarchy that own their components and their
// children. Every scene object has exactly one Transform (its hierarchy node), which is
// always its first component; a UI object's transform is a RectTransform (engine/ui).

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class Transform;
class Scene;

class SceneObject final : public Object {
 public:
  // Creates an active scene object under `parent` (a root of the active scene when none).
  // The new object is owned by its parent or its scene.
  static SceneObject* Create(std::string name, Transform* parent = nullptr);
  // Same, with a RectTransform as its node (needs engine/ui linked in).
  static SceneObject* CreateUI(std::string name, Transform* parent = nullptr);
  // Installed by engine/ui at static-initialisation time: makes the node CreateUI uses.
  // Without one, CreateUI logs an error and falls back to a plain Transform.
  static void SetUINodeFactory(std::unique_ptr<Transform> (*factory)());
  ~SceneObject() override;
  // Renames the object and the components that carried its old name.
  void setName(std::string name);

  // Activity -----------------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  // It and all its ancestors are active.
  bool activeInHierarchy() const;
  // Delivers OnEnable/OnDisable (and Awake on first activation) to the subtree, once each.
  void SetActive(bool active);

  // Hierarchy (also reachable through transform()) -----------------------------------------
  Transform* transform() const;
  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  Scene* scene() const { return scene_; }

  // Components ---------------------------------------------------------------------------
  // Adds a default-constructed component. Adding a Transform subclass replaces the node in
  // place (the placement and children are kept). A component added during a frame gets its
  // Start call on the next frame.
  // Returns null when refused, or when the component's own Awake/OnEnable destroyed it.
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(addComponent(std::make_unique<T>()));
  }
  Component* AddComponent(std::unique_ptr<Component> component) { return addComponent(std::move(component)); }
  // Deferred, like Object::Destroy(component).
  void RemoveComponent(Component* component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = KindCast<T>(c.get()); t && !c->isDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = KindCast<T>(c.get()); t && !c->isDestroyed()) out.push_back(t);
    return out;
  }
  // Own components first, then children depth first in sibling order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  // Own components first, then each ancestor's.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Transform;
  friend class Engine;
  friend class Scene;
  friend class Object;
  friend struct detail::CoreAccess;
  explicit SceneObject(std::string name);
  Component* addComponent(std::unique_ptr<Component> component);

  bool activeSelf_ = true;
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
  std::vector<std::unique_ptr<SceneObject>> children_;  // sibling order = drawing order
  bool survivesSceneLoad_ = false;
};

}  // namespace engine
