#include "src/localization/ui_text_localizer.h"

#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "src/localization/font_localizer.h"
#include "src/localization/localization.h"
#include "src/util/utiles.h"

namespace hikaya {

HIKAYA_REFLECT(UITextLocalizer, engine::Behaviour) {
  kind.field("m_key", &UITextLocalizer::m_key)
      .field("m_text", &UITextLocalizer::m_text)
      .field("localizedStr", &UITextLocalizer::localizedStr)
      .nonPublic()
      .field("localizedLanguage", &UITextLocalizer::localizedLanguage)
      .nonPublic()
      .property("key", &UITextLocalizer::key, &UITextLocalizer::setKey)
      .method("setKey", &UITextLocalizer::setKey)
      .method("onLanguageChanged", &UITextLocalizer::onLanguageChanged);
}

namespace {

int CurrentLanguageValue() {
  Localization* table = Localization::Instance();
  return int(table ? table->CurrentLanguage() : Languages::English);
}

}  // namespace

engine::Text* UITextLocalizer::text() const {
  if (!m_text) {
    auto* self = const_cast<UITextLocalizer*>(this);
    self->m_text = GetComponent<engine::Text>();
    if (!m_text && !loggedNoText_) {
      self->loggedNoText_ = true;
      engine::Debug::LogError("UITextLocalizer: no text component on " + UTILES::GetPath(gameObject()), this);
    }
  }
  return m_text.get();
}

engine::Font* UITextLocalizer::currentFont() const {
  engine::Text* label = text();
  return label ? label->font() : nullptr;
}

void UITextLocalizer::setKey(const std::string& value) {
  if (value == m_key || !UTILES::IsLocalizable(value)) return;
  m_key = value;
  onLanguageChanged();
}

void UITextLocalizer::onLanguageChanged() {
  engine::Text* label = text();
  localizedLanguage = CurrentLanguageValue();
  if (m_key.empty()) {
    // A label that never had a key is not localized: its text stays (an empty key would
    // otherwise blank it), and only the font follows the language.
    localizedStr = label ? label->text() : std::string();
  } else {
    localizedStr = Localization::GetString(m_key, UTILES::GetPath(gameObject()));
  }
  if (!label) return;
  // The font follows the script of the text shown rather than the interface language
  // alone: a language tab reads "English" in Arabic and "العربية" in English, and neither
  // font of a pair draws the other's letters.
  const Languages fontLanguage = UTILES::IsArabic(localizedStr) ? Languages::Arabic : Languages::English;
  label->setFont(FontLocalizer::GetLocalizedFont(fontLanguage, this));
  if (label->text() != localizedStr) label->setText(localizedStr);
}

void UITextLocalizer::OnEnable() {
  engine::Text* label = text();
  if (m_key.empty() && label) setKey(label->text());
  if (localizedLanguage != CurrentLanguageValue()) onLanguageChanged();
  languageListener_.Listen(this, &UITextLocalizer::onLanguageChanged);
}

void UITextLocalizer::OnDisable() { languageListener_.Stop(); }


void UITextLocalizer::Update() {
  engine::Text* label = m_text.get();
  if (label && label->text() != localizedStr) setKey(label->text());
}

}  // namespace hikaya
