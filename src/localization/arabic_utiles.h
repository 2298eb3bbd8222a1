#pragma once
// The text helpers that need the shaper or the text localizer, beside UTILES (src/util),
// which cannot see this folder. The four that need neither are UTILES's own and are
// repeated here so callers find all six in one place.

#include <string>
#include <string_view>

#include "engine/ui/text.h"
#include "src/util/utiles.h"

namespace hikaya {

class ArabicUtiles {
 public:
  ArabicUtiles() = delete;

  static bool IsArabic(std::string_view utf8) { return UTILES::IsArabic(utf8); }
  static bool IsLocalizable(std::string_view utf8) { return UTILES::IsLocalizable(utf8); }
  static std::string FlipWords(std::string_view utf8) { return UTILES::FlipWords(utf8); }
  template <class B>
  static engine::Text* TextComponent(const B* button) {
    return UTILES::TextComponent(button);
  }
  // The display string of a text in logical order, for a right-to-left paragraph.
  static std::string ToArabic(const std::string& utf8);
  // Through the object's UITextLocalizer when it has one (the text becomes its key and
  // the label shows the key's localized string); otherwise the text is shown as given.
  static void SetTextValue(engine::Text* text, const std::string& value);
};

}  // namespace hikaya
