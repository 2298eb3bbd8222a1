/*
 * Builds scene objects, switches them on and off, attaches their components and frees the whole
 * subtree. Both creation calls end in MakeSceneObject, which puts the node in first and then gives
 * the object to its parent or to the active scene, so the raw pointer returned is never an owning
 * one. Whether an object is active in the hierarchy is not stored: it is worked out by walking up
 * the parents, and SetActive compares that answer before and after its change to decide whether
 * the subtree needs a refresh.
 */
#include "engine/core/scene_object.h"

#include "engine/core/component.h"
#include "engine/core/core_access.h"
#include "engine/core/engine_state.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"

namespace engine {

using detail::CoreAccess;

namespace {
std::unique_ptr<Transform> (*g_uiNodeFactory)() = nullptr;
}

void SceneObject::SetUINodeFactory(std::unique_ptr<Transform> (*factory)()) { g_uiNodeFactory = factory; }

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children first, from the last; then the components, from the last, the node last.
  while (!children_.empty()) children_.pop_back();
  while (!components_.empty()) components_.pop_back();
}

namespace {
SceneObject* MakeSceneObject(std::unique_ptr<SceneObject> object, std::unique_ptr<Transform> node,
                             Transform* parent) {
  SceneObject* raw = object.get();
  node->setName(raw->name());
  // Added while components_ is still empty, so the node lands in slot 0, which transform() casts
  // to Transform without a check.
  object->AddComponent(std::move(node));
  SceneObject* parentObject = parent ? parent->gameObject() : nullptr;
  // Made under an object that is being destroyed: it goes with it, never coming alive.
  if (CoreAccess::TearingDown(parentObject)) CoreAccess::MarkTearingDown(raw);
  // Ownership leaves this function here, which is why raw was taken at the top. The scene is
  // passed only for a root; under a parent it is null.
  CoreAccess::Attach(std::move(object), parentObject, parentObject ? nullptr : &Engine::Get().activeScene());
  if (parentObject) CoreAccess::ChildrenChanged(parentObject);
  return raw;
}
}  // namespace

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  if (!Engine::IsRunning()) {
    Debug::LogError("Scene object \"" + name + "\" cannot be created before Engine::Init");
    return nullptr;
  }
  return MakeSceneObject(std::unique_ptr<SceneObject>(new SceneObject(std::move(name))),
                         std::make_unique<Transform>(), parent);
}

SceneObject* SceneObject::CreateUI(std::string name, Transform* parent) {
  if (!Engine::IsRunning()) {
    Debug::LogError("Scene object \"" + name + "\" cannot be created before Engine::Init");
    return nullptr;
  }
  std::unique_ptr<Transform> node = g_uiNodeFactory ? g_uiNodeFactory() : nullptr;
  if (!node) {
    Debug::LogError("No UI node factory installed; \"" + name + "\" gets a plain Transform");
    node = std::make_unique<Transform>();
  }
  return MakeSceneObject(std::unique_ptr<SceneObject>(new SceneObject(std::move(name))), std::move(node),
                         parent);
}

void SceneObject::setName(std::string name) {
  // Components are matched against the old name, so the object's own name has to change last. A
  // component that was given a different name keeps it.
  for (auto& c : components_)
    if (c->name() == this->name()) c->setName(name);
  Object::setName(std::move(name));
}

bool SceneObject::activeInHierarchy() const {
  const SceneObject* o = this;
  for (; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
    if (!o->parent_) break;
  }
  // The loop stops with o at the root, and only the root's scene_ is consulted. While that scene
  // is loading, everything under it counts as inactive, whatever the flags say.
  return !(o && o->scene_ && o->scene_->loading_);
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // An object being torn down may still be switched off, but not on again.
  if (active && tearingDown_) return;
  const bool before = activeInHierarchy();
  activeSelf_ = active;
  // Under an inactive parent both answers are false, so only the flag changes; it counts once the
  // parent becomes active.
  if (before != activeInHierarchy()) CoreAccess::RefreshSubtree(this);
}

Transform* SceneObject::transform() const {
  return components_.empty() ? nullptr : static_cast<Transform*>(components_.front().get());
}

Component* SceneObject::addComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  if (component->owner_) {
    Debug::LogError("Component already belongs to \"" + component->owner_->name() + "\"", this);
    return nullptr;
  }
  if (tearingDown_) {
    Debug::LogError("Cannot add a component to an object being destroyed", this);
    return nullptr;
  }
  Component* raw = component.get();
  raw->owner_ = this;
  if (raw->name().empty()) raw->setName(name());
  if (auto* node = dynamic_cast<Transform*>(raw)) {
    // A new node takes the old one's place: placement kept, children stay where they are
    // (they hang off the scene object, not off the node).
    if (!components_.empty()) {
      // Must come before the assignment below, which frees the old node this reads from.
      node->copyPlacementFrom(*transform());
      components_.front() = std::move(component);
    } else {
      components_.push_back(std::move(component));
    }
    CoreAccess::ComponentAdded(node);
    node->touch();
    return node;
  }
  components_.push_back(std::move(component));
  CoreAccess::ComponentAdded(raw);
  auto* behaviour = dynamic_cast<Behaviour*>(raw);
  if (!behaviour) return raw;
  // Refresh can run the component's own Awake or OnEnable, which may free it and leave raw
  // dangling. The liveness block is shared and outlives the component, so its target is tested
  // instead of raw.
  const std::shared_ptr<detail::Liveness> live = raw->liveness();
  CoreAccess::Refresh(behaviour);
  return live->target ? raw : nullptr;
}

void SceneObject::RemoveComponent(Component* component) {
  if (!component || component->owner_ != this) return;
  Object::Destroy(component);
}

}  // namespace engine
