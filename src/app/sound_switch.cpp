/*
 * Toggle goes through the same setter as a direct setting: store the value, stop sounds if it is
 * off, then redraw the marks.
 */
#include "src/app/sound_switch.h"

#include "engine/reflect/registry.h"
#include "src/app/app_controller.h"

namespace hikaya {

void SoundSwitch::Toggle() { setSoundOn(!AppController::EnableSound()); }

void SoundSwitch::setSoundOn(bool on) {
  AppController::setEnableSound(on);
  if (!on) AppController::StopSounds();
  Refresh();
}

void SoundSwitch::Refresh() {
  // Reads the stored value rather than taking an argument, so OnEnable can also use it.
  const bool on = AppController::EnableSound();
  if (onMark) onMark->SetActive(on);
  if (offMark) offMark->SetActive(!on);
}

HIKAYA_REFLECT(SoundSwitch, engine::Behaviour) {
  kind.field("onMark", &SoundSwitch::onMark)
      .field("offMark", &SoundSwitch::offMark)
      .method("Toggle", &SoundSwitch::Toggle)
      .method("setSoundOn", &SoundSwitch::setSoundOn)
      .method("Refresh", &SoundSwitch::Refresh);
}

}  // namespace hikaya
