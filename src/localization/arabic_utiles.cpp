/*
 * Connects labels to the shaper and to their localizer.
 */
#include "src/localization/arabic_utiles.h"

#include "src/localization/char_set_control.h"
#include "src/localization/ui_text_localizer.h"

namespace hikaya {

// The shaper entry used here orders the text right to left and caches results.
std::string ArabicUtiles::ToArabic(const std::string& utf8) { return CharSetControl::fixArabicSymbols(utf8); }

void ArabicUtiles::SetTextValue(engine::Text* text, const std::string& value) {
  if (!engine::alive(text)) return;
  if (UITextLocalizer* localizer = text->GetComponent<UITextLocalizer>()) {
    localizer->setKey(value);
    // Returning here keeps the raw value from overwriting the localizer's text.
    return;
  }
  text->setText(value);
}

}  // namespace hikaya
