/*
 * Passes an animated float through to the material of the graphic beside it, looking both up at
 * each write, so a replaced material is picked up by the next one.
 */
#include "src/capture/dissolve_level.h"

#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"

namespace hikaya {

engine::Material* DissolveLevel::Target() {
  auto* graphic = gameObject() ? gameObject()->GetComponent<engine::Graphic>() : nullptr;
  if (!graphic) return nullptr;
  if (!graphic->material()) {
    own_ = engine::Object::Create<engine::Material>("Dissolve", "DissolveLevel");
    graphic->setMaterial(own_.get());
  }
  return graphic->material();
}

void DissolveLevel::setLevel(float value) {
  // Stored even when there is no graphic to receive it; Awake writes the stored value again.
  level_ = value;
  if (engine::Material* material = Target()) material->SetFloat(kLevelProperty, level_);
}

void DissolveLevel::Awake() { setLevel(level_); }

void DissolveLevel::OnDestroy() {
  if (own_) engine::Object::Destroy(own_.get());
}

HIKAYA_REFLECT(DissolveLevel, engine::Behaviour) {
  kind.field("level", &DissolveLevel::level, &DissolveLevel::setLevel);
}

}  // namespace hikaya
