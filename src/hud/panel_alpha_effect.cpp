/*
 * Pushes one alpha value to the canvas renderers of a collected list of graphics. A change goes
 * out at once, and LateUpdate repeats the write each frame whether or not the Enabled flag is set.
 * The list is filled only while empty, so graphics added later are not covered until
 * CollectGraphics runs again.
 */
#include "src/hud/panel_alpha_effect.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"

namespace hikaya {

void PanelAlphaEffect::setEffectEnabled(bool value) {
  if (value == _enabled) return;
  _enabled = value;
  if (!value) return;
  // Collecting comes first so that the alpha change below reaches the graphics immediately.
  if (graphics.empty()) CollectGraphics();
  setAlpha(0);
  gameObject()->SetActive(true);
}

void PanelAlphaEffect::setAlpha(float value) {
  value = std::clamp(value, 0.0f, 1.0f);
  // The comparison follows the clamp, so 1.5 while alpha is 1 counts as no change.
  if (value == alpha) return;
  alpha = value;
  Apply();
}

void PanelAlphaEffect::CollectGraphics() {
  graphics.clear();
  std::vector<engine::Graphic*> found;
  gameObject()->GetComponentsInChildren<engine::Graphic>(found, false);
  for (auto* g : gameObject()->GetComponents<engine::Graphic>()) found.push_back(g);
  for (auto* g : found) graphics.emplace_back(g);
}

void PanelAlphaEffect::Start() {
  if (graphics.empty()) CollectGraphics();
}

void PanelAlphaEffect::LateUpdate() { Apply(); }

void PanelAlphaEffect::Apply() {
  for (auto& ref : graphics)
    if (auto* g = ref.get())
      if (auto* renderer = g->canvasRenderer()) renderer->SetAlpha(alpha);
}

HIKAYA_REFLECT(PanelAlphaEffect, engine::Behaviour) {
  kind.field("Duration", &PanelAlphaEffect::Duration)
      .field("graphics", &PanelAlphaEffect::graphics)
      .property("Enabled", &PanelAlphaEffect::Enabled, &PanelAlphaEffect::setEffectEnabled)
      .property("Alpha", &PanelAlphaEffect::Alpha, &PanelAlphaEffect::setAlpha);
}

}  // namespace hikaya
