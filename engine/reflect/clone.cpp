#include "engine/reflect/clone.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

namespace engine {

namespace {

using CopyMap = std::unordered_map<Object*, Object*>;
using CopyOrder = std::vector<std::pair<Object*, Object*>>;  // tree order, for a stable copy

// Builds the copy's objects and components, recording source → copy for every one.
void CopyStructure(const SceneObject* source, Transform* parent, CopyMap& map, CopyOrder& order) {
  SceneObject* copy = SceneObject::Create(source->name(), parent);
  map[const_cast<SceneObject*>(source)] = copy;
  order.emplace_back(const_cast<SceneObject*>(source), copy);
  copy->setHideFlags(source->hideFlags());
  if (!source->activeSelf()) copy->SetActive(false);
  bool first = true;
  for (auto& c : source->components()) {
    Component* component = c.get();
    if (component->isDestroyed()) continue;
    if (first) {
      first = false;
      // The node: a plain Transform is already there; a subclass replaces it.
      Transform* node = copy->transform();
      if (typeid(*component) != typeid(Transform)) {
        const KindInfo* kind = Registry::KindOf(component);
        std::unique_ptr<Object> made = kind && kind->canCreate() ? kind->Create() : nullptr;
        if (auto* t = dynamic_cast<Transform*>(made.get())) {
          made.release();
          node = static_cast<Transform*>(copy->AddComponent(std::unique_ptr<Component>(t)));
        } else {
          Debug::LogWarning("Instantiate: the node of \"" + source->name() +
                                "\" has an unregistered kind; the copy gets a plain Transform",
                            source);
        }
      }
      if (node) {
        node->setName(component->name());
        node->setHideFlags(component->hideFlags());
        map[component] = node;
        order.emplace_back(component, node);
      }
      continue;
    }
    const KindInfo* kind = Registry::KindOf(component);
    if (!kind || !kind->canCreate()) {
      Debug::LogWarning(
          "Instantiate: a component of \"" + source->name() + "\" has an unregistered kind and is not copied",
          source);
      continue;
    }
    std::unique_ptr<Object> made = kind->Create();
    auto* typed = dynamic_cast<Component*>(made.get());
    if (!typed) continue;
    made.release();
    Component* added = copy->AddComponent(std::unique_ptr<Component>(typed));
    if (!added) continue;
    added->setName(component->name());
    added->setHideFlags(component->hideFlags());
    map[component] = added;
    order.emplace_back(component, added);
  }
  for (auto& child : source->children())
    if (!child->isDestroyed()) CopyStructure(child.get(), copy->transform(), map, order);
}

// Copies every instance field of `from` into `to`, remapping references through `map`.
void CopyFields(const Object* from, Object* to, const CopyMap* map) {
  const KindInfo* kind = Registry::KindOf(from);
  if (!kind) return;
  auto remap = [map](Object* o) -> Object* {
    if (!map || !o) return o;
    auto it = map->find(o);
    return it == map->end() ? o : it->second;
  };
  for (const FieldInfo* f : kind->AllFields()) {
    if (f->isStatic) continue;
    Value v = f->get(f->owner->self(from));
    if (map && f->type->holdsReferences()) v = Registry::MapReferences(v, remap);
    std::string error;
    if (!f->set(f->owner->self(to), v, &error))
      Debug::LogError(
          "Instantiate: field \"" + f->name + "\" of \"" + from->name() + "\" not copied: " + error, to);
  }
}

}  // namespace

SceneObject* Instantiate(const SceneObject* source, Transform* parent, bool worldPositionStays) {
  if (!source || source->isDestroyed()) {
    Debug::LogError("Instantiate: nothing to copy (the source is none or destroyed)");
    return nullptr;
  }
  if (!Engine::IsRunning()) {
    Debug::LogError("Instantiate: the engine is not running");
    return nullptr;
  }
  // Built under an inactive staging object: nothing wakes up before its fields are set.
  SceneObject* holder = Engine::Get().templateHolder();
  SceneObject* staging = SceneObject::Create("(cloning)", holder ? holder->transform() : nullptr);
  staging->SetActive(false);
  staging->setHideFlags(HideFlags::HideAndDontSave);
  CopyMap map;
  CopyOrder order;
  CopyStructure(source, staging->transform(), map, order);
  for (auto& [from, to] : order) CopyFields(from, to, &map);
  SceneObject* copy = static_cast<SceneObject*>(map[const_cast<SceneObject*>(source)]);

  // Placed while still aside (the staging object sits at the origin, so local is world
  // there); attaching may wake behaviours that move or even destroy the copy.
  const bool keepWorld = !parent || worldPositionStays;
  if (keepWorld) {
    copy->transform()->setPosition(source->transform()->position());
    copy->transform()->setRotation(source->transform()->rotation());
  }
  const Ref<SceneObject> alive(copy);
  copy->transform()->SetParent(parent, keepWorld);
  if (Ref<SceneObject>(staging)) Object::DestroyImmediate(staging);
  return alive.get();
}

Object* InstantiateAsset(const Object* source) {
  if (!source || source->isDestroyed()) {
    Debug::LogError("Instantiate: nothing to copy (the source is none or destroyed)");
    return nullptr;
  }
  if (auto* so = dynamic_cast<const SceneObject*>(source)) return Instantiate(so);
  if (auto* c = dynamic_cast<const Component*>(source)) return Instantiate(c);
  const KindInfo* kind = Registry::KindOf(source);
  if (!kind || (!kind->canCreate() && !kind->hasCopier())) {
    Debug::LogError("Instantiate: \"" + source->name() + "\" has a kind that cannot be created", source);
    return nullptr;
  }
  if (kind->hasCopier()) {
    Object* copy = kind->Copy(source);
    if (copy) copy->setName(source->name());
    return copy;
  }
  Object* copy = kind->CreateFreeStanding();
  copy->setName(source->name());
  CopyFields(source, copy, nullptr);
  return copy;
}

}  // namespace engine
