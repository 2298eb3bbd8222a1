#pragma once
// A caption band built in code as the page view template carries it: the band with its
// PageCaption, the word highlight, the caption and the translation. Header-only, for the
// caption and read-aloud tests.

#include <string>

#include "engine/text/font.h"
#include "engine/ui/image.h"
#include "src/localization/arabic_text.h"
#include "src/reader/page_caption.h"
#include "tests/src/reader/book_scene.h"

namespace reader_test {

// Found once the engine runs (fonts are engine objects).
struct CaptionFonts {
  engine::Font* latin = nullptr;
  engine::Font* arabic = nullptr;
  bool Find() {
    latin = engine::Font::Find("DejaVuSans");
    arabic = engine::Font::Find("NotoNaskhArabic-Regular");
    return latin && arabic;
  }
};

// A band across the bottom of `parent`, inactive until it is shown text.
inline hikaya::PageCaption* MakeCaption(engine::Transform* parent, const CaptionFonts& fonts) {
  auto* band = MakeUI("Caption", parent, {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-20, 0});
  band->AddComponent<engine::Image>()->setColor({1, 1, 1, 0.8f});
  auto* caption = band->AddComponent<hikaya::PageCaption>();
  caption->highlight = Fill("Highlight", band->transform())->AddComponent<hikaya::WordHighlight>();
  caption->caption = Fill("Text", band->transform())->AddComponent<hikaya::ArabicText>();
  caption->translation = Fill("Translation", band->transform())->AddComponent<hikaya::ArabicText>();
  caption->latinFont = fonts.latin;
  caption->arabicFont = fonts.arabic;
  band->SetActive(false);
  return caption;
}

}  // namespace reader_test
