// UTILES: paths, searches and changes of the scene hierarchy.
#include <algorithm>

#include "src/util/utiles.h"

namespace hikaya {
namespace {

std::vector<engine::Ref<engine::SceneObject>> ChildrenOf(const engine::SceneObject* object) {
  std::vector<engine::Ref<engine::SceneObject>> out;
  for (auto& child : object->children()) out.emplace_back(child.get());
  return out;
}

// The chain from the node up to its root. Templates hang under the engine's hidden holder
// object, but they are roots as far as paths go: their data files and every caller name
// them from their own top object.
std::vector<const engine::SceneObject*> Chain(const engine::Transform* node) {
  const engine::SceneObject* holder =
      engine::Engine::IsRunning() ? engine::Engine::Get().templateHolder() : nullptr;
  std::vector<const engine::SceneObject*> chain;
  for (const engine::SceneObject* o = node->gameObject(); o && o != holder; o = o->parent())
    chain.push_back(o);
  return chain;
}

}  // namespace

std::string UTILES::GetPath(const engine::Transform* node) {
  if (!node) return {};
  const auto chain = Chain(node);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += "/" + (*it)->name();
  return path;
}

std::string UTILES::GetPathWithoutRoot(const engine::Transform* node) {
  if (!node) return {};
  auto chain = Chain(node);
  if (!chain.empty()) chain.pop_back();  // the root
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty() || it != chain.rbegin()) path += "/";
    path += (*it)->name();
  }
  return path;
}

engine::Transform* UTILES::Find(std::string_view path) {
  if (!engine::Engine::IsRunning()) return nullptr;
  std::vector<engine::SceneObject*> all = engine::Engine::Get().AllSceneObjects();
  std::erase(all, engine::Engine::Get().templateHolder());  // not an object of the program's own
  std::vector<std::string> paths;
  paths.reserve(all.size());
  for (engine::SceneObject* o : all) paths.push_back(GetPath(o));

  std::string instancePath(path);
  instancePath.insert(std::min<size_t>(1, instancePath.size()), "_inst_");
  for (size_t i = 0; i < all.size(); ++i)
    if (paths[i] == instancePath) return all[i]->transform();
  for (size_t i = 0; i < all.size(); ++i)
    if (paths[i] == path) return all[i]->transform();
  return nullptr;
}

engine::SceneObject* UTILES::FindGO(std::string_view path) {
  engine::Transform* node = Find(path);
  return node ? node->gameObject() : nullptr;
}

engine::SceneObject* UTILES::findChildByName(const engine::SceneObject* object, std::string_view name) {
  if (!alive(object)) return nullptr;
  for (auto& child : object->children()) {
    if (!alive(child.get())) continue;
    if (child->name() == name) return child.get();
    if (engine::SceneObject* found = findChildByName(child.get(), name)) return found;
  }
  return nullptr;
}

void UTILES::AddAsRoot(engine::SceneObject* object, engine::SceneObject* newParent) {
  if (!alive(object)) return;
  engine::Transform* node = object->transform();
  node->SetParent(NodeOf(newParent));
  node->setLocalPosition(glm::vec3(0.0f));
  node->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  node->setLocalScale(glm::vec3(1.0f));
}

void UTILES::clearChildren(engine::SceneObject* object) {
  if (!alive(object)) return;
  // A snapshot first: each destruction removes the child from the list we would walk.
  for (auto& child : ChildrenOf(object))
    if (child) engine::Object::DestroyImmediate(child.get());
}

void UTILES::enableWhere(engine::SceneObject* object, bool active,
                         const std::function<bool(const engine::SceneObject&)>& matches) {
  if (!alive(object)) return;
  // A snapshot, and handles: switching a child runs its OnEnable/OnDisable, which may
  // change or destroy parts of the tree we are walking.
  for (auto& child : ChildrenOf(object)) {
    if (!child) continue;
    if (matches(*child))
      child->SetActive(active);
    else
      enableWhere(child.get(), active, matches);
  }
}

}  // namespace hikaya
