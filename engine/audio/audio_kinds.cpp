// What scene data sees of clips and sources, and the loaders of sound files.

#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"

namespace engine {

HIKAYA_REFLECT_ENUM(AudioDataLoadState, {"Unloaded", AudioDataLoadState::Unloaded},
                    {"Loading", AudioDataLoadState::Loading}, {"Loaded", AudioDataLoadState::Loaded},
                    {"Failed", AudioDataLoadState::Failed});
HIKAYA_REFLECT_ENUM(AudioClipLoadType, {"DecompressOnLoad", AudioClipLoadType::DecompressOnLoad},
                    {"CompressedInMemory", AudioClipLoadType::CompressedInMemory},
                    {"Streaming", AudioClipLoadType::Streaming});

HIKAYA_REFLECT(AudioClip, Object) {
  kind.field("preloadAudioData", &AudioClip::preloadAudioData)
      .field("loadType", &AudioClip::loadType)
      .property("length", &AudioClip::length)
      .property("loadState", &AudioClip::loadState)
      .method("LoadAudioData", &AudioClip::LoadAudioData)
      .method("UnloadAudioData", &AudioClip::UnloadAudioData);
}

HIKAYA_REFLECT(AudioSource, Behaviour) {
  kind.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("followTimeScale", &AudioSource::followTimeScale)
      .property("isPlaying", &AudioSource::isPlaying)
      .property("time", &AudioSource::time)
      .method("Play", &AudioSource::Play)
      .method("Stop", &AudioSource::Stop);
}

namespace {

// A sound file is one clip named like the file. Clips measure themselves on load and keep
// their data only when it is asked for, so a folder of sounds costs little until played.
std::vector<Object*> LoadSound(const std::string& file) {
  return {AudioClip::FromFile(std::filesystem::path(file).stem().string(), file, false)};
}

[[maybe_unused]] const bool kSoundLoaders = (Resources::RegisterLoader<AudioClip>(".wav", &LoadSound),
                                             Resources::RegisterLoader<AudioClip>(".ogg", &LoadSound), true);

}  // namespace

}  // namespace engine
