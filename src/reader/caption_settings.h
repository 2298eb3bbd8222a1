#pragma once
// How captions are drawn: a device setting (the settings store), not the reader's profile,
// since it follows the eyes in front of the screen rather than the child's progress.
// Every change is saved at once and announced, so the captions on screen follow it.

#include "engine/core/event.h"

namespace hikaya {

class CaptionSettings {
 public:
  static constexpr const char* kLargeTypeKey = "CaptionLargeType";          // int 0/1, default 0
  static constexpr const char* kBothLanguagesKey = "CaptionBothLanguages";  // int 0/1, default 0
  static constexpr const char* kVowelMarksKey = "CaptionVowelMarks";        // int 0/1, default 1

  static bool LargeType();
  static void setLargeType(bool on);
  // The translation under the caption, when the page has one.
  static bool BothLanguages();
  static void setBothLanguages(bool on);
  // Vowel marks on Arabic captions: beginning readers need them, fluent readers do not.
  static bool VowelMarks();
  static void setVowelMarks(bool on);

  // Raised after every change that took effect.
  static engine::CallbackList<>& OnChanged();
};

}  // namespace hikaya
