#pragma once
// DirectorySound: plays one of the AudioDirectory's named sounds from the scene: when its
// object is enabled (a greeting on a page), on a wired event (Play), or after every
// committed language change (the prompt of the new language, which only then is current).

#include <string>

#include "engine/core/component.h"
#include "src/localization/localization.h"

namespace hikaya {

class DirectorySound : public engine::Behaviour {
 public:
  std::string sound;                     // a field name of the directory: "SALAM_ALAIKOM", "TAP", ...
  bool playOnEnable = false;             // each time the object is shown
  bool playAfterLanguageChange = false;  // the language-change prompt, after the change

  // The named sound; a name the directory does not have logs an error and plays nothing.
  void Play();

 protected:
  void OnEnable() override;
  void OnDisable() override { languageListener_.Stop(); }

 private:
  void onLanguageChanged();
  LanguageListener languageListener_;
};

}  // namespace hikaya
