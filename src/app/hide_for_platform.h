#pragma once
// HideForPlatform: switches its object off on one platform, once, on creation (a control
// that makes no sense there, say). See also EnableOnly.

#include "engine/core/component.h"
#include "engine/platform/application.h"

namespace hikaya {

class HideForPlatform : public engine::Behaviour {
 public:
  engine::RuntimePlatform platform = engine::RuntimePlatform::Unknown;

 protected:
  void Awake() override;
};

}  // namespace hikaya
