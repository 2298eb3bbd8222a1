#pragma once
// AudioDirectory: the app's named sounds, the data asset "AudioDirectory"
// (resources/AudioDirectory.json). Each sound is a themed clip link, resolved under the
// current theme and language when it is played, and played through the application
// controller's sound player (one sound at a time, only with the sound switch on).
//
//   AudioDirectory::PlayLanguageChange();   // the prompt in the language now current
//
// Scene events can play them too: a listener whose target is {"asset": "AudioDirectory"}
// and whose method is PlayPageTurn, PlayStar, PlayTap, PlaySalamAlikom or
// PlayLanguageChange.

#include <string>

#include "engine/core/object.h"
#include "src/theme/asset_link.h"

namespace hikaya {

class AudioDirectory : public engine::Object {
 public:
  static constexpr const char* kAssetName = "AudioDirectory";

  // Voice prompts.
  AudioClipLink SALAM_ALAIKOM;            // the greeting
  AudioClipLink SELECT_CHARACTER;         // nothing plays it yet
  AudioClipLink CHANGE_LANGUAGE_ARABIC;   // after a change to Arabic
  AudioClipLink CHANGE_LANGUAGE_ENGLISH;  // after a change to English
  AudioClipLink PLAY_COLOR_BOOK;          // nothing plays it yet
  // Feedback sounds.
  AudioClipLink PAGE_TURN;  // a page turned
  AudioClipLink STAR;       // a star given
  AudioClipLink TAP;        // a button pressed

  // Loaded on first use and kept; none while the asset is missing (tried again next time).
  static AudioDirectory* Instance();
  // Resolves the link (the silent clip when its sound is missing) and plays it; none plays
  // nothing.
  static void PlayOneSound(const AudioClipLink* link);
  static void PlaySalamAlikom();
  // The prompt of the current language: Arabic for any index but 0.
  static void PlayLanguageChange();

  // The sound of that field name ("PAGE_TURN"); none for another name.
  const AudioClipLink* Find(const std::string& sound) const;

  // For scene events, which call methods of an object.
  void playSalamAlikom() { PlaySalamAlikom(); }
  void playLanguageChange() { PlayLanguageChange(); }
  void PlayPageTurn() { PlayOneSound(&PAGE_TURN); }
  void PlayStar() { PlayOneSound(&STAR); }
  void PlayTap() { PlayOneSound(&TAP); }
};

}  // namespace hikaya
