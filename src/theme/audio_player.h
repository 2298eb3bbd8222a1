#pragma once
// AudioPlayer: the sound-effects player of the "SFXPlayer" template. It plays one clip at a
// time: a clip still playing is not started again, any other sound is cut off when a new
// one starts, and the audio data of clips that have finished is released.
//
// "Finished" is counted in game time (the start plus the clip's length), so while the time
// scale is 0 (a capture transition waiting for its picture) a clip stays listed and cannot
// be restarted until time runs again and its length has passed.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "src/app/sound_player.h"

namespace hikaya {

class AudioPlayer : public SoundPlayer {
 public:
  struct TimedAudio {
    engine::Ref<engine::AudioClip> audioClip;
    float time = 0;  // game time at which its playback ends

    TimedAudio() = default;
    explicit TimedAudio(engine::AudioClip* clip);
    bool isEqualClip(const engine::AudioClip* clip) const { return audioClip.get() == clip && clip; }
    bool isFinished() const;
    // Releases the clip's audio data; the clip loads it again when next played.
    bool Unload();
  };

  engine::Ref<engine::AudioSource> audioSource;  // set in the template
  std::vector<TimedAudio> audios;                // started and not yet released, in start order

  // With the sound switch on and a clip: nothing when that clip is listed; otherwise Stop,
  // then the clip once on the source.
  void playOneSound(engine::AudioClip* clip) override;
  void Stop() override;  // stops the source, then Clear
  void Clear();          // releases every listed clip's data, empties the list

 protected:
  void Update() override;  // releases the entries whose end has passed
};

}  // namespace hikaya
