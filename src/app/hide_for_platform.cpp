#include "src/app/hide_for_platform.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace hikaya {

void HideForPlatform::Awake() { gameObject()->SetActive(engine::Application::platform() != platform); }

// Scene data names platforms by the engine's identifiers; the platform switches are the
// first kinds to hold one.
using engine::RuntimePlatform;
HIKAYA_REFLECT_ENUM(RuntimePlatform, {"LinuxPlayer", RuntimePlatform::LinuxPlayer},
                    {"WindowsPlayer", RuntimePlatform::WindowsPlayer}, {"OSXPlayer", RuntimePlatform::OSXPlayer},
                    {"Android", RuntimePlatform::Android}, {"IPhonePlayer", RuntimePlatform::IPhonePlayer},
                    {"Unknown", RuntimePlatform::Unknown});

HIKAYA_REFLECT(HideForPlatform, engine::Behaviour) { kind.field("platform", &HideForPlatform::platform); }

}  // namespace hikaya
