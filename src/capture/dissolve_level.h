#pragma once
// DissolveLevel: lets an animation clip drive the dissolve of the graphic on its object.
// Clips animate plain float members; the dissolve amount lives in the graphic's material
// ("_Level", 0 shows everything, 1 nothing), so this component holds the float and writes
// it through. A graphic without a material gets a dissolve material of its own, which goes
// with this component.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/render/material.h"

namespace hikaya {

class DissolveLevel : public engine::Behaviour {
 public:
  static constexpr const char* kLevelProperty = "_Level";

  float level() const { return level_; }  // 0..1, default 0
  void setLevel(float value);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Material* Target();
  float level_ = 0;
  engine::Ref<engine::Material> own_;  // made here when the graphic had none
};

}  // namespace hikaya
