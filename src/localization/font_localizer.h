#pragma once
// FontLocalizer: the "FontLocalizer" data asset (resources/FontLocalizer.json), pairs of an
// English and an Arabic font. A text localizer asks it for the font of a language: a text
// in one font of a pair moves to the pair's other font.
//
//   { "kind": "FontLocalizer",
//     "fields": { "fonts": [ { "name": "Body", "fonts": [ { "asset": "Fonts/DejaVuSans" },
//                                                         { "asset": "Fonts/NotoNaskhArabic-Regular" } ] } ]
//                                                         } }

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/text/font.h"
#include "src/books/languages.h"

namespace hikaya {

class UITextLocalizer;

// One pair: fonts[0] English, fonts[1] Arabic; either may be empty.
struct FontClassify {
  std::string name;  // a label for the pair
  std::vector<engine::Ref<engine::Font>> fonts = std::vector<engine::Ref<engine::Font>>(2);
};

class FontLocalizer : public engine::Object {
 public:
  FontLocalizer() : Object(DATA_NAME()) {}
  static std::string DATA_NAME() { return "FontLocalizer"; }

  // Loads "FontLocalizer" on first use; none while the asset is missing.
  static FontLocalizer* Instance();

  // The localizer's font for the current language / for a language. Without the asset, or
  // when no pair holds the current font with a font for the language, the current font.
  static engine::Font* GetLocalizedFont(const UITextLocalizer* localizer);
  static engine::Font* GetLocalizedFont(Languages language, const UITextLocalizer* localizer);
  // The same choice for a font.
  engine::Font* LocalizedFont(Languages language, engine::Font* current) const;

  std::vector<FontClassify> fonts;

 private:
  static engine::Ref<FontLocalizer> instance_;
};

}  // namespace hikaya
