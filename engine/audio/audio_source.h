#pragma once
// Plays clips on a scene object: one main voice (clip, Play, Stop, time) and any number of
// one-shots on top of it (PlayOneShot).
//
// Timing is the source's own and is the same whether the mixer or the silent backend
// plays: a voice started at time t0 plays until t0 + its clip's length (forever when it
// loops), counted in real time, or in game time with followTimeScale (a game paused at
// time scale 0 then holds the voice, and the mixer pauses it). isPlaying is true while
// the main voice or a one-shot plays. A clip whose data is not loaded is loaded when it
// starts; a clip that cannot be loaded plays silently for zero seconds.

#include <optional>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  // Settings (serialised) ---------------------------------------------------------------
  Ref<AudioClip> clip;
  float volume = 1;         // 0..1
  float pitch = 1;          // kept for scene data; clips always play at their own speed
  bool loop = false;        // the main voice starts over at its end
  bool mute = false;        // plays on, unheard
  bool playOnAwake = true;  // plays `clip` when enabled (nothing without a clip)
  bool followTimeScale = false;

  // Playback ----------------------------------------------------------------------------
  void Play();  // `clip` from the start, replacing the main voice
  // `clip` once more, at volume × volumeScale, alongside whatever plays.
  void PlayOneShot(AudioClip* oneShot, float volumeScale = 1);
  void Stop();  // every voice, one-shots included
  bool isPlaying() const;
  float time() const;  // seconds into the main voice's clip; 0 when it is not playing

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Voice {
    Ref<AudioClip> clip;
    const AudioClip* raw = nullptr;  // for the backend's ownership check
    int channel = -1;
    double start = 0;
    double length = 0;
    bool loop = false;
    float volumeScale = 1;
  };
  double now() const;
  bool finished(const Voice& v) const;
  std::optional<Voice> start(AudioClip* c, bool loopVoice, float volumeScale);
  void stopVoice(Voice& v);

  std::optional<Voice> main_;
  std::vector<Voice> oneShots_;
  bool paused_ = false;
};

}  // namespace engine
