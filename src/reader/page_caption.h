#pragma once
// The caption of a page, drawn as text over the page in a band of translucent paper near its
// bottom. The band is a child of the page view, so it moves, turns and is clipped with the
// page in the curl.
//
// The caption is in the book's language (Arabic shaped and right-aligned, vowel marks on
// their letters unless the reader hides them); the translation, when the page has one and
// the reader asked for both languages, goes under it in a smaller size. The band grows to
// the lines it holds.
//
// Read to me lights one word at a time: a box of colour behind the word's glyphs, drawn by
// WordHighlight under the caption, so the caption's own layout is never touched: an Arabic
// word keeps its joined forms and the line does not move.

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/graphic.h"
#include "src/books/book_text.h"
#include "src/books/languages.h"

namespace engine {
class Font;
class Image;
}  // namespace engine

namespace hikaya {

class ArabicText;

// Plain boxes of its colour, in the local units of its rectangle.
class WordHighlight : public engine::Graphic {
 public:
  const std::vector<engine::Rect>& boxes() const { return boxes_; }
  void setBoxes(std::vector<engine::Rect> boxes);

 protected:
  void OnPopulateMesh(std::vector<engine::UIQuad>& out, const engine::Rect& rect) override;

 private:
  std::vector<engine::Rect> boxes_;
};

class PageCaption : public engine::Behaviour {
 public:
  // Scene-set ---------------------------------------------------------------------------------
  engine::Ref<ArabicText> caption;
  engine::Ref<WordHighlight> highlight;  // same rectangle as `caption`, drawn before it
  engine::Ref<ArabicText> translation;
  engine::Ref<engine::Font> latinFont;
  engine::Ref<engine::Font> arabicFont;
  int fontSize = 26;        // units
  int largeFontSize = 34;   // units, with the larger type setting
  float translationScale = 0.8f;  // of the caption's size
  float padding = 12;       // units between the band's edge and its text
  float gap = 6;            // units between the caption and the translation

  // Showing ------------------------------------------------------------------------------------
  // The page's text in a book of `bookLanguage`; none hides the band (a page without text
  // looks as it always did).
  void Show(const PageText* text, Languages bookLanguage);
  const std::optional<PageText>& pageText() const { return text_; }
  Languages language() const { return language_; }
  // Draws the current text with the current settings (called on every settings change).
  void Refresh();

  // Lighting ------------------------------------------------------------------------------------
  // Lights word `index` of the caption (−1 lights none).
  void LightWord(int index);
  int litWord() const { return lit_; }
  // The boxes that light word `index`, in the caption's local units: per line the word is
  // on, from the left of its first glyph to the right of its last and over the whole line's
  // height (and any mark reaching above or below it). Empty when the word is not drawn.
  std::vector<engine::Rect> WordBoxes(int index);
  // The characters of the drawn caption (as the caption's layout counts them) that make up
  // each word of the caption, in the caption's word order: one or more [begin, end) runs per
  // word (more when a word too long for a line was broken). Empty when the drawn text does
  // not have the caption's words.
  std::vector<std::vector<std::pair<int, int>>> WordCharacters();

  // The caption as drawn: the words of the page's caption, marks left out when hidden.
  std::string ShownCaption() const;

 protected:
  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  HIKAYA_REFLECT_FRIEND(PageCaption);
  void Layout();
  bool Arabic(Languages language) const { return language == Languages::Arabic; }

  std::optional<PageText> text_;
  Languages language_ = Languages::English;
  int lit_ = -1;
  float laidWidth_ = -1;  // the caption's width at the last layout, units
  engine::ListenerId settingsListener_;
  bool listening_ = false;
};

}  // namespace hikaya
