/*
 * Mirrors the current language into a tab group: enabling subscribes to changes and syncs at once,
 * which catches changes made while disabled.
 */
#include "src/localization/language_selector.h"

#include "src/localization/localization.h"

namespace hikaya {

HIKAYA_REFLECT(LanguageSelector, engine::Behaviour) {
  kind.field("languageSelector", &LanguageSelector::languageSelector)
      .method("onLanguageChanged", &LanguageSelector::onLanguageChanged);
}

void LanguageSelector::onLanguageChanged() {
  TabButtonsGroup* tabs = languageSelector.get();
  Localization* table = Localization::Instance();
  if (!tabs || !table) return;
  // The language's number serves directly as the tab index, so tab order must follow the Languages
  // values.
  const int language = int(table->CurrentLanguage());
  tabs->StartIndex = language;
  tabs->setIndex(language);
}

void LanguageSelector::OnEnable() {
  languageListener_.Listen(this, &LanguageSelector::onLanguageChanged);
  onLanguageChanged();
}

void LanguageSelector::OnDisable() { languageListener_.Stop(); }


}  // namespace hikaya
