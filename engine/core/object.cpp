/*
 * Gives objects their id and liveness record, and routes their creation, destruction and survival
 * across scene loads into the engine's state. Destroy marks an object and queues its liveness
 * record for the end of the frame, while DestroyImmediate tears it down at once unless an
 * enumeration is running. With no engine running, new objects go to a process-long list and
 * destruction only sets a flag.
 */
#include "engine/core/object.h"

#include <atomic>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/core_access.h"
#include "engine/core/engine_state.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"

namespace engine {

// The log sits below this layer; it asks us for the name to print beside a line.
extern std::string (*g_logContextName)(const Object*);

// A component is logged under its scene object's name, and null gives an empty string.
std::string ObjectLogName(const Object* object) {
  if (!object) return {};
  if (auto* c = dynamic_cast<const Component*>(object); c && c->gameObject()) return c->gameObject()->name();
  return object->name();
}

namespace {
std::atomic<uint64_t> g_nextId{1};
std::atomic<int> g_nextKindSlot{0};

// Lines logged with an object before Engine::Init still carry its name.
const bool g_logNamesInstalled = [] {
  g_logContextName = &ObjectLogName;
  return true;
}();

// Objects created while no engine runs: kept to the end of the process rather than
// handing out a pointer to freed memory.
std::vector<std::unique_ptr<Object>>& Orphans() {
  static std::vector<std::unique_ptr<Object>> orphans;
  return orphans;
}
}  // namespace

int detail::NextKindSlot() {
  // As many kinds as an object's two records have bits.
  const int slot = g_nextKindSlot++;
  // Slots run from 0 to 63; the 65th request and later ones get -1, which makes FindObjectsOfType
  // walk every object instead of using a list per kind.
  return slot < 64 ? slot : -1;
}

Object::Object(std::string name) : name_(std::move(name)), id_(g_nextId++) { (void)g_logNamesInstalled; }

Object::~Object() {
  destroyRequested_ = true;
  // Handles may outlive the object; clearing the shared record lets them see that it is gone.
  if (liveness_) liveness_->target = nullptr;
}

const std::shared_ptr<detail::Liveness>& Object::liveness() const {
  // Made on first request, then shared by every later caller, so one write in the destructor
  // reaches them all.
  if (!liveness_) liveness_ = std::make_shared<detail::Liveness>(detail::Liveness{const_cast<Object*>(this)});
  return liveness_;
}

void Object::adopt(std::unique_ptr<Object> object) {
  if (!Engine::IsRunning()) {
    Debug::LogError("Object \"" + object->name() + "\" created before Engine::Init; it is never freed");
    Orphans().push_back(std::move(object));
    return;
  }
  detail::CoreAccess::state().assets.push_back(std::move(object));
}

void Object::Destroy(Object* object) {
  if (!object || object->destroyRequested_ || object->tearingDown_) return;
  if (auto* t = dynamic_cast<Transform*>(object); t && t->gameObject()) {
    Debug::LogError("A Transform cannot be destroyed on its own; destroy its scene object instead", object);
    return;
  }
  if (!Engine::IsRunning()) {
    DestroyImmediate(object);
    return;
  }
  // Handled before the mark below, so the refused holder is neither flagged as destroyed nor
  // queued.
  if (object == detail::CoreAccess::state().holder) {
    detail::CoreAccess::DestroyNow(object);  // refused there, with the error
    return;
  }
  object->destroyRequested_ = true;
  // The queue holds the record, not a raw pointer: if the object is freed before the queue is
  // processed, the target reads null.
  detail::CoreAccess::state().destroyQueue.push_back(object->liveness());
}

void Object::DestroyImmediate(Object* object) {
  // Unlike Destroy, this ignores destroyRequested_, so an object already queued can still be
  // destroyed now.
  if (!object || object->tearingDown_) return;
  if (auto* t = dynamic_cast<Transform*>(object); t && t->gameObject()) {
    Debug::LogError("A Transform cannot be destroyed on its own; destroy its scene object instead", object);
    return;
  }
  if (!Engine::IsRunning()) {
    object->destroyRequested_ = true;
    return;
  }
  if (detail::CoreAccess::state().enumerating > 0) {
    Debug::LogError(
        "DestroyImmediate while the engine enumerates its objects; destroyed at the end of the frame",
        object);
    Destroy(object);
    return;
  }
  detail::CoreAccess::DestroyNow(object);
}

void Object::DontDestroyOnLoad(SceneObject* object) {
  if (!object || object->isDestroyed() || !Engine::IsRunning()) return;
  auto& s = detail::CoreAccess::state();
  // Only roots are kept by a scene, so passing a grandchild moves its whole tree, siblings
  // included.
  SceneObject* root = object;
  while (root->parent_) root = root->parent_;
  if (root->scene_ == &s.templates) {
    Debug::LogError("A template cannot be kept across scene loads", object);
    return;
  }
  if (root->scene_ == &s.survivors) return;
  // Detach hands over ownership of the root; if it yields nothing, the object stays unmarked and
  // is not attached elsewhere.
  std::unique_ptr<SceneObject> owned = detail::CoreAccess::Detach(root);
  if (!owned) return;
  owned->survivesSceneLoad_ = true;
  detail::CoreAccess::Attach(std::move(owned), nullptr, &s.survivors);
}

}  // namespace engine
