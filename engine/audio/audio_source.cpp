/*
 * Whether a voice still plays is worked out from its start time, its clip's length and the clock,
 * so the answer does not depend on the mixer channel. Play and PlayOneShot both build their voices
 * through start, and Update drops finished ones and passes volume and pause changes on to
 * AudioSystem. Stop, which OnDisable and OnDestroy also run, halts and forgets them all.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/time.h"

namespace engine {

double AudioSource::now() const { return followTimeScale ? Time::time() : Time::unscaledTime(); }

bool AudioSource::finished(const Voice& v) const {
  if (!v.clip) return true;  // its clip was destroyed
  // A looping clip of zero length falls through and counts as finished at once.
  if (v.loop && v.length > 0) return false;
  return now() - v.start >= v.length;
}

std::optional<AudioSource::Voice> AudioSource::start(AudioClip* c, bool loopVoice, float volumeScale) {
  if (!c) return std::nullopt;
  // Loading comes before length() is read and before StartVoice, which turns away a clip that is
  // not Loaded.
  if (c->loadState() != AudioDataLoadState::Loaded) c->LoadAudioData();
  Voice v;
  v.clip = c;
  v.raw = c;
  v.start = now();
  v.length = c->length();
  v.loop = loopVoice;
  v.volumeScale = volumeScale;
  float heard = mute ? 0.0f : volume * volumeScale;
  v.channel = AudioSystem::StartVoice(*c, heard, loopVoice);
  return v;
}

void AudioSource::stopVoice(Voice& v) {
  // Once the clip is destroyed null is passed, which Owns rejects, so no channel is touched.
  AudioSystem::StopVoice(v.channel, v.clip ? v.raw : nullptr);
  v.channel = -1;
}

void AudioSource::Play() {
  if (main_) stopVoice(*main_);
  main_ = start(clip.get(), loop, 1);
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
  if (auto v = start(oneShot, false, volumeScale)) oneShots_.push_back(*v);
}

void AudioSource::Stop() {
  if (main_) stopVoice(*main_);
  main_.reset();
  for (auto& v : oneShots_) stopVoice(v);
  oneShots_.clear();
}

bool AudioSource::isPlaying() const {
  if (main_ && !finished(*main_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const Voice& v) { return !finished(v); });
}

float AudioSource::time() const {
  if (!main_ || finished(*main_)) return 0;
  double elapsed = now() - main_->start;
  // 7 seconds into a looping 3-second clip gives 1.
  if (main_->loop && main_->length > 0) elapsed = std::fmod(elapsed, main_->length);
  return static_cast<float>(elapsed);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::Update() {
  // Finished voices are dropped; the rest follow the volume, mute and pause settings.
  if (main_ && finished(*main_)) main_.reset();
  // Dropping comes before sync: a voice whose clip is gone counts as finished, so the raw pointers
  // passed on below belong to live clips.
  std::erase_if(oneShots_, [&](const Voice& v) { return finished(v); });
  if (!AudioSystem::mixerActive()) return;
  bool pause = followTimeScale && Time::timeScale() == 0;
  auto sync = [&](Voice& v) {
    AudioSystem::SetVoiceVolume(v.channel, v.raw, mute ? 0.0f : volume * v.volumeScale);
    if (pause != paused_) AudioSystem::PauseVoice(v.channel, v.raw, pause);
  };
  if (main_) sync(*main_);
  for (auto& v : oneShots_) sync(v);
  paused_ = pause;
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
