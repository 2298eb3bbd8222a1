/*
 * Looks the running platform up in a list on Start and makes the result the object's active state.
 */
#include "src/app/enable_only.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "src/util/utiles.h"

namespace hikaya {

void EnableOnly::Start() { gameObject()->SetActive(UTILES::Find(platforms, engine::Application::platform())); }

HIKAYA_REFLECT(EnableOnly, engine::Behaviour) { kind.field("platforms", &EnableOnly::platforms); }

}  // namespace hikaya
