#pragma once
// UITextLocalizer: keeps the text component beside it equal to the localized string of its
// key, in its font pair's font for the script of that string (Arabic letters take the
// Arabic font, anything else the English one). Any Latin text that other code writes into the
// text component becomes the key on the next frame (write "Book" and the label shows the
// key's text in the current language); Arabic text or text without a Latin letter is left
// on screen as written and the key stays.

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/text/font.h"
#include "engine/ui/text.h"
#include "src/localization/localization.h"

namespace hikaya {

class UITextLocalizer : public engine::Behaviour {
 public:
  const std::string& key() const { return m_key; }
  // A new, localizable value becomes the key and the label refreshes; anything else is
  // ignored.
  void setKey(const std::string& value);
  // The text component of this object, found on first use.
  engine::Text* text() const;
  engine::Font* currentFont() const;
  // Fetches the key's text in the current language, picks its font and shows it.
  void onLanguageChanged();

  std::string m_key;
  engine::Ref<engine::Text> m_text;
  std::string localizedStr;    // the text last fetched for the key
  int localizedLanguage = -1;  // the language localizedStr was fetched in

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  LanguageListener languageListener_;
  bool loggedNoText_ = false;
};

}  // namespace hikaya
