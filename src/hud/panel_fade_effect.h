#pragma once
// PanelFadeEffect: fades a panel in when it is switched on, and out — then deactivates it —
// when it is switched off, through the canvas group of the panel's object.
//
//   UTILES::SetFadeEnable(panel, true);   // adds the effect when missing, fades in
//   UTILES::SetFadeEnable(panel, false);  // fades out over 0.25 s, then the panel is inactive

#include "engine/core/component.h"
#include "engine/ui/canvas.h"

namespace hikaya {

class PanelFadeEffect : public engine::Behaviour {
 public:
  static inline float Duration = 0.25f;  // seconds for a whole fade in or out

  // The effect's own target: true = faded in. Not the component's enabled switch.
  bool Enabled() const { return _enabled; }
  // Switching on starts the fade in from alpha 0; either way the object is made active so
  // that a fade out can run. Nothing happens when the value is the current target and the
  // object's own active flag already agrees.
  void setFadeEnabled(bool value);

  // The object's canvas group, added on first use when it has none.
  engine::CanvasGroup* canvasGroup();
  // Signed seconds of a full fade: Duration while fading in, −Duration while fading out.
  float duration() const { return _enabled ? Duration : -Duration; }

 protected:
  void OnEnable() override { _enabled = true; }
  void Update() override;

 private:
  bool _enabled = true;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
};

}  // namespace hikaya
