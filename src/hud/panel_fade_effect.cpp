/*
 * Moves a canvas group's alpha a little each frame towards the current target, using the sign of
 * duration() as the direction. Once a fade out reaches 0 the object deactivates itself, which ends
 * the updates.
 */
#include "src/hud/panel_fade_effect.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/registry.h"
#include "src/util/utiles.h"

namespace hikaya {

engine::CanvasGroup* PanelFadeEffect::canvasGroup() {
  if (auto* group = _canvasGroup.get()) return group;
  auto* group = GetComponent<engine::CanvasGroup>();
  if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
  _canvasGroup = group;
  return group;
}

void PanelFadeEffect::setFadeEnabled(bool value) {
  // Checking the active flag too lets a panel that was deactivated elsewhere, with its target
  // still true, be shown again.
  if (value == _enabled && value == gameObject()->activeSelf()) return;
  _enabled = value;
  if (value) canvasGroup()->setAlpha(0);
  gameObject()->SetActive(true);
}

void PanelFadeEffect::Update() {
  engine::CanvasGroup* group = canvasGroup();
  // With Duration 0.25 and a 0.05 s frame the step is +0.2 fading in and −0.2 fading out.
  const float alpha = std::clamp(group->alpha() + engine::Time::deltaTime() / duration(), 0.0f, 1.0f);
  group->setAlpha(alpha);
  if (!_enabled && alpha <= 0) gameObject()->SetActive(false);
}

void UTILES::SetFadeEnable(engine::SceneObject* panel, bool on) {
  if (!alive(panel)) return;
  auto* effect = panel->GetComponent<PanelFadeEffect>();
  if (!effect) effect = panel->AddComponent<PanelFadeEffect>();
  effect->setFadeEnabled(on);
}

HIKAYA_REFLECT(PanelFadeEffect, engine::Behaviour) {
  kind.property("Enabled", &PanelFadeEffect::Enabled, &PanelFadeEffect::setFadeEnabled);
}

}  // namespace hikaya
