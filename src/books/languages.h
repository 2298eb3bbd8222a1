#pragma once
// The two languages of books and of the interface. The value indexes a localized item's
// texts and is what the settings store keeps; the name is what the profile file, the
// themed-resource folders and the analytics events use.

#include <cstdint>
#include <optional>
#include <string_view>

namespace hikaya {

enum class Languages : int32_t { English = 0, Arabic = 1 };

// "English" or "Arabic"; values outside the enumeration give "" (nothing stored under
// that name could be read back as a language anyway).
constexpr const char* LanguageName(Languages language) {
  switch (language) {
    case Languages::English:
      return "English";
    case Languages::Arabic:
      return "Arabic";
  }
  return "";
}

// The language with that exact name.
constexpr std::optional<Languages> ParseLanguage(std::string_view name) {
  if (name == "English") return Languages::English;
  if (name == "Arabic") return Languages::Arabic;
  return std::nullopt;
}

}  // namespace hikaya
