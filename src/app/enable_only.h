#pragma once
// EnableOnly: keeps its object on only on the listed platforms, decided once on its first
// frame; an empty list switches it off everywhere.

#include <vector>

#include "engine/core/component.h"
#include "engine/platform/application.h"

namespace hikaya {

class EnableOnly : public engine::Behaviour {
 public:
  std::vector<engine::RuntimePlatform> platforms;

 protected:
  void Start() override;
};

}  // namespace hikaya
