/*
 * Starts sound effects one at a time and lets go of their data once they have run out. A request
 * passes the sound switch and the duplicate check, then Stop silences the source and empties the
 * list before the new clip is listed and played. Update later compares the end time stored in each
 * entry with the game clock.
 */
#include "src/theme/audio_player.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/reflect/registry.h"
#include "src/app/app_controller.h"

namespace hikaya {

// A clip of 2 seconds listed at game time 10 gets 12 as its end; a null clip ends at the present
// moment.
AudioPlayer::TimedAudio::TimedAudio(engine::AudioClip* clip)
    : audioClip(clip), time(float(engine::Time::time()) + (clip ? clip->length() : 0.0f)) {}

bool AudioPlayer::TimedAudio::isFinished() const { return float(engine::Time::time()) > time; }

bool AudioPlayer::TimedAudio::Unload() {
  engine::AudioClip* clip = audioClip.get();
  return clip && clip->UnloadAudioData();
}

void AudioPlayer::playOneSound(engine::AudioClip* clip) {
  if (!AppController::EnableSound() || !clip) return;
  if (std::any_of(audios.begin(), audios.end(), [clip](const TimedAudio& a) { return a.isEqualClip(clip); }))
    return;
  Stop();
  audios.emplace_back(clip);
  if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(clip);
}

void AudioPlayer::Stop() {
  if (engine::AudioSource* source = audioSource.get()) source->Stop();
  Clear();
}

void AudioPlayer::Clear() {
  for (TimedAudio& entry : audios) entry.Unload();
  audios.clear();
}

void AudioPlayer::Update() {
  const float now = float(engine::Time::time());
  // The index moves on only when nothing was erased, because erasing shifts the next entry into
  // the same slot.
  for (size_t i = 0; i < audios.size();) {
    if (audios[i].time < now) {
      audios[i].Unload();
      audios.erase(audios.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
}

using AudioPlayerTimedAudio = AudioPlayer::TimedAudio;
HIKAYA_REFLECT_IMPL(AudioPlayerTimedAudio, void, "AudioPlayer.TimedAudio", true) {
  kind.field("audioClip", &AudioPlayerTimedAudio::audioClip).field("time", &AudioPlayerTimedAudio::time);
}

HIKAYA_REFLECT(AudioPlayer, SoundPlayer) {
  kind.field("audioSource", &AudioPlayer::audioSource).field("audios", &AudioPlayer::audios);
}

}  // namespace hikaya
