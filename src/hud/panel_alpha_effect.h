#pragma once
// PanelAlphaEffect: holds one alpha and forces it onto the render alpha of every UI graphic
// of a panel after each frame's updates, so nothing else changes how see-through the panel
// is while the effect is there.

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"

namespace hikaya {

class PanelAlphaEffect : public engine::Behaviour {
 public:
  float Duration = 1;  // seconds; kept for scenes that set it, no fade reads it
  std::vector<engine::Ref<engine::Graphic>> graphics;  // collected on the first frame

  // The effect's own on state (not the component switch). Switching on collects the
  // graphics when there are none, sets Alpha to 0 and activates the object; switching off
  // only clears the flag.
  bool Enabled() const { return _enabled; }
  void setEffectEnabled(bool value);

  // The forced alpha, kept within 0..1; a changed value is applied to `graphics` at once.
  float Alpha() const { return alpha; }
  void setAlpha(float value);

  // Every UI graphic of the object and its active descendants, then the object's own once
  // more.
  void CollectGraphics();

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void Apply();
  bool _enabled = false;
  float alpha = 1;
};

}  // namespace hikaya
