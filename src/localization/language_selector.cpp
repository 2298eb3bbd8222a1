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
  const int language = int(table->CurrentLanguage());
  tabs->StartIndex = language;
  tabs->setIndex(language);
}

void LanguageSelector::OnEnable() {
  stopListening();
  if (Localization* table = Localization::Instance()) {
    engine::Ref<LanguageSelector> self(this);
    listener_ = table->OnLanguageChanged.AddListener(
        [self] {
          if (LanguageSelector* selector = self.get()) selector->onLanguageChanged();
        },
        this);
    listenedTable_ = table;
  }
  onLanguageChanged();
}

void LanguageSelector::OnDisable() { stopListening(); }

void LanguageSelector::stopListening() {
  if (auto* table = static_cast<Localization*>(listenedTable_.get()))
    table->OnLanguageChanged.RemoveListener(listener_);
  listenedTable_.reset();
}

}  // namespace hikaya
