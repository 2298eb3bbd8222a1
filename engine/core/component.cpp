/*
 * Implements the enabled switch, routine control and size-change notice of behaviours on top of
 * the core's bookkeeping. A change of the switch goes through CoreAccess::Refresh, which delivers
 * OnEnable or OnDisable, while routines depend on the object being active in the hierarchy.
 */
#include "engine/core/component.h"

#include "engine/core/core_access.h"
#include "engine/core/engine_state.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/routine/routines.h"

namespace engine {

using detail::CoreAccess;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

Behaviour::~Behaviour() {
  if (CoreAccess::current == this) CoreAccess::current = nullptr;
  if (!routines_.empty()) Routines::StopAllOf(this);
  CoreAccess::Unregister(this);
}

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject()) CoreAccess::Refresh(this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (!Engine::IsRunning()) {
    Debug::LogError("Routine not started: the engine is not running", this);
    return {};
  }
  SceneObject* owner = gameObject();
  // enabled_ is not tested: a disabled behaviour on an active object may still start routines.
  if (!owner || isDestroyed() || CoreAccess::TearingDown(this) || CoreAccess::TearingDown(owner) ||
      !owner->activeInHierarchy()) {
    Debug::LogError("Routine not started: the object is inactive", this);
    return {};
  }
  return CoreAccess::routines().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
  // An empty handle, or one of another behaviour, is ignored without a message.
  if (!handle.state_ || handle.state_->owner != this) return;
  Routines::Stop(handle.state_);
}

void Behaviour::StopAllRoutines() { Routines::StopAllOf(this); }

void Behaviour::SendRectTransformDimensionsChange(SceneObject* object) {
  if (!object || CoreAccess::TearingDown(object)) return;
  // Handles instead of pointers, because a callback may change the component list or free a
  // behaviour further on, whose target is then null.
  std::vector<std::shared_ptr<detail::Liveness>> snapshot;
  for (auto& c : object->components())
    if (dynamic_cast<Behaviour*>(c.get())) snapshot.push_back(c->liveness());
  for (auto& live : snapshot) {
    auto* b = static_cast<Behaviour*>(live->target);
    if (b && b->isActiveAndEnabled())
      CoreAccess::Guarded("OnRectTransformDimensionsChange", b,
                          [&] { b->OnRectTransformDimensionsChange(); });
  }
}

}  // namespace engine
