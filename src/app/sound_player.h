#pragma once
// SoundPlayer: what the application controller needs of the sound-effects player. The
// player itself (AudioPlayer, src/theme) is built on the controller's sound switch, so the
// controller knows it only through this face and finds it on the "SFXPlayer" template.

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace hikaya {

class SoundPlayer : public engine::Behaviour {
 public:
  // Plays the clip once, cutting off whatever plays; nothing while the sound switch is off.
  virtual void playOneSound(engine::AudioClip* clip) = 0;
  // Stops the sound and releases the audio data of the clips it started.
  virtual void Stop() = 0;
};

}  // namespace hikaya
