/*
 * Plays the app's named sounds from one shared data asset. The static calls fetch the directory
 * through Instance and pass one of its links to PlayOneSound, which resolves the clip at that
 * moment and hands it to AppController. Without the asset they play nothing.
 */
#include "src/theme/audio_directory.h"

#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "src/app/app_controller.h"
#include "src/localization/localization.h"

namespace hikaya {

AudioDirectory* AudioDirectory::Instance() {
  static engine::Ref<AudioDirectory> instance;
  if (!instance) {
    // Nothing is stored after a failed load, so null is returned and the next call tries again. A
    // loaded directory is flagged against the unloading of unused assets.
    if (AudioDirectory* loaded = engine::Resources::Load<AudioDirectory>(kAssetName)) {
      loaded->setHideFlags(engine::HideFlags::DontUnloadUnusedAsset);
      instance = loaded;
    }
  }
  return instance.get();
}

void AudioDirectory::PlayOneSound(const AudioClipLink* link) {
  // A link that names no sound is unset: it plays nothing rather than cut off the sound.
  if (!link || link->path.empty()) return;
  // Load gives the silent clip for a missing file, so a link that has a path always reaches the
  // player with a clip.
  AppController::PlayOneSound(link->Load());
}

void AudioDirectory::PlaySalamAlikom() {
  if (AudioDirectory* directory = Instance()) PlayOneSound(&directory->SALAM_ALAIKOM);
}

// Call this after the language has changed: both the choice of link and the folder it resolves in
// follow the current language.
void AudioDirectory::PlayLanguageChange() {
  AudioDirectory* directory = Instance();
  const Localization* table = Localization::Instance();
  if (!directory || !table) return;
  PlayOneSound(table->CurrentLanguageIndex() != 0 ? &directory->CHANGE_LANGUAGE_ARABIC
                                                  : &directory->CHANGE_LANGUAGE_ENGLISH);
}

// Matches the exact field name, case included: "PAGE_TURN" is found, "PageTurn" gives null. The
// result points into this directory and is valid only while it lives. A new sound needs a row here
// as well as a field in the reflection below.
const AudioClipLink* AudioDirectory::Find(const std::string& sound) const {
  static const std::pair<const char*, AudioClipLink AudioDirectory::*> kSounds[] = {
      {"SALAM_ALAIKOM", &AudioDirectory::SALAM_ALAIKOM},
      {"SELECT_CHARACTER", &AudioDirectory::SELECT_CHARACTER},
      {"CHANGE_LANGUAGE_ARABIC", &AudioDirectory::CHANGE_LANGUAGE_ARABIC},
      {"CHANGE_LANGUAGE_ENGLISH", &AudioDirectory::CHANGE_LANGUAGE_ENGLISH},
      {"PLAY_COLOR_BOOK", &AudioDirectory::PLAY_COLOR_BOOK},
      {"PAGE_TURN", &AudioDirectory::PAGE_TURN},
      {"STAR", &AudioDirectory::STAR},
      {"TAP", &AudioDirectory::TAP},
  };
  for (const auto& [name, member] : kSounds)
    if (sound == name) return &(this->*member);
  return nullptr;
}

// The two prompts are bound through their lower-case instance methods, because a static function
// has no member pointer to register.
HIKAYA_REFLECT(AudioDirectory, engine::Object) {
  kind.field("SALAM_ALAIKOM", &AudioDirectory::SALAM_ALAIKOM)
      .field("SELECT_CHARACTER", &AudioDirectory::SELECT_CHARACTER)
      .field("CHANGE_LANGUAGE_ARABIC", &AudioDirectory::CHANGE_LANGUAGE_ARABIC)
      .field("CHANGE_LANGUAGE_ENGLISH", &AudioDirectory::CHANGE_LANGUAGE_ENGLISH)
      .field("PLAY_COLOR_BOOK", &AudioDirectory::PLAY_COLOR_BOOK)
      .field("PAGE_TURN", &AudioDirectory::PAGE_TURN)
      .field("STAR", &AudioDirectory::STAR)
      .field("TAP", &AudioDirectory::TAP)
      .method("PlaySalamAlikom", &AudioDirectory::playSalamAlikom)
      .method("PlayLanguageChange", &AudioDirectory::playLanguageChange)
      .method("PlayPageTurn", &AudioDirectory::PlayPageTurn)
      .method("PlayStar", &AudioDirectory::PlayStar)
      .method("PlayTap", &AudioDirectory::PlayTap);
}

}  // namespace hikaya
