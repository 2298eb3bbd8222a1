#pragma once
// LanguageSelector: keeps the language tab group (tab 0 English, tab 1 Arabic) showing the
// current language. Writing the index it already has raises nothing, so a tab group whose
// index event is wired to Localization.setCurrentLanguageIndex starts no second change.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "src/hud/tab_buttons_group.h"
#include "src/localization/localization.h"

namespace hikaya {

class LanguageSelector : public engine::Behaviour {
 public:
  // Sets the tab group's StartIndex and Index to the current language.
  void onLanguageChanged();

  engine::Ref<TabButtonsGroup> languageSelector;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  LanguageListener languageListener_;
};

}  // namespace hikaya
