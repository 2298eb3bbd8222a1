#pragma once
// SoundSwitch: the interface's sound on/off button. A click flips the application
// controller's sound switch (stored at once); the button shows the state by which of its
// two marks is on: `onMark` while sound plays, `offMark` while it is off. Turning the sound
// off also stops the sound that plays.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace hikaya {

class SoundSwitch : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> onMark;   // shown while sound is on
  engine::Ref<engine::SceneObject> offMark;  // shown while sound is off

  void Toggle();
  void setSoundOn(bool on);
  // Brings the marks in line with the stored switch.
  void Refresh();

 protected:
  void OnEnable() override { Refresh(); }
};

}  // namespace hikaya
