/*
 * Looks a sound up by name in the shared audio directory and plays the link it finds. Without a
 * directory Play returns silently, while an unknown name is logged.
 */
#include "src/theme/directory_sound.h"

#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "src/theme/audio_directory.h"

namespace hikaya {

void DirectorySound::Play() {
  AudioDirectory* directory = AudioDirectory::Instance();
  if (!directory) return;
  const AudioClipLink* link = directory->Find(sound);
  if (!link) {
    engine::Debug::LogError("DirectorySound: the audio directory has no sound \"" + sound + "\"", this);
    return;
  }
  AudioDirectory::PlayOneSound(link);
}

void DirectorySound::OnEnable() {
  // The flag is read only here, so setting it on an enabled object takes effect at the next
  // enabling. OnDisable stops the listener whatever the flag says.
  if (playAfterLanguageChange) languageListener_.Listen(this, &DirectorySound::onLanguageChanged);
  if (playOnEnable) Play();
}

void DirectorySound::onLanguageChanged() { AudioDirectory::PlayLanguageChange(); }

HIKAYA_REFLECT(DirectorySound, engine::Behaviour) {
  kind.field("sound", &DirectorySound::sound)
      .field("playOnEnable", &DirectorySound::playOnEnable)
      .field("playAfterLanguageChange", &DirectorySound::playAfterLanguageChange)
      .method("Play", &DirectorySound::Play);
}

}  // namespace hikaya
