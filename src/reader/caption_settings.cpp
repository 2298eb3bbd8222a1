/*
 * Keeps three on/off caption options as integers and sends each change through one helper, which
 * stores, saves and then notifies.
 */
#include "src/reader/caption_settings.h"

#include "engine/platform/settings_store.h"

namespace hikaya {
namespace {

bool Read(const char* key, bool byDefault) { return engine::SettingsStore::Get().GetInt(key, byDefault ? 1 : 0) != 0; }

void Write(const char* key, bool on, bool byDefault) {
  // Setting the value already in force, defaults included, neither saves nor notifies.
  if (Read(key, byDefault) == on) return;
  engine::SettingsStore& store = engine::SettingsStore::Get();
  store.SetInt(key, on ? 1 : 0);
  // A child's parent sets this once; a crash later must not undo it.
  store.Save();
  // Comes after the store is updated, so listeners that read the options again get the new value.
  CaptionSettings::OnChanged().Invoke();
}

}  // namespace

bool CaptionSettings::LargeType() { return Read(kLargeTypeKey, false); }
void CaptionSettings::setLargeType(bool on) { Write(kLargeTypeKey, on, false); }
bool CaptionSettings::BothLanguages() { return Read(kBothLanguagesKey, false); }
void CaptionSettings::setBothLanguages(bool on) { Write(kBothLanguagesKey, on, false); }
// Getter and setter must pass the same default, or Write would compare against the wrong value
// while the key is unset.
bool CaptionSettings::VowelMarks() { return Read(kVowelMarksKey, true); }
void CaptionSettings::setVowelMarks(bool on) { Write(kVowelMarksKey, on, true); }

engine::CallbackList<>& CaptionSettings::OnChanged() {
  static engine::CallbackList<> list;
  return list;
}

}  // namespace hikaya
