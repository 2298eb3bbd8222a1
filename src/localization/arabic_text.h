#pragma once
// ArabicText: a text component that keeps its text in logical order (as typed) and draws
// Arabic right to left over as many lines as the layout needs. A text without Arabic letters
// is drawn exactly as the plain text component draws it.
//
// An Arabic text is drawn in two layouts: the words, each shaped into its display form and
// kept in logical order, are laid out once to learn where the lines break; then every line's
// words are reversed so it reads right to left, and the result is laid out again with the
// first line still on top.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/text.h"

namespace hikaya {

class ArabicText : public engine::Text {
 public:
  ArabicText();

  // The text the second layout draws (display forms, lines reversed word by word); the
  // text itself when it has no Arabic letter. Brings the layout up to date first.
  std::string shownText();

  // Scratch quad used while building.
  std::vector<engine::UIVertex> m_TempVerts;

  // The display text for a layout of `source`: exposed for tests of the line rebuilding.
  // `lineStarts` are the first character (code point) of each line of the shaped text.
  static std::string RebuildLines(const std::u32string& shaped, const std::vector<int>& lineStarts);
  // Every word (pieces between U+0020) shaped on its own, joined by single spaces.
  static std::string ShapeWords(const std::string& logical);

 protected:
  void OnPopulateMesh(std::vector<engine::UIQuad>& out, const engine::Rect& rect) override;
  bool meshStale() const override;

 private:
  float canvasScale() const;
  bool builtArabic_ = false;
  float builtScale_ = 1.0f;
  const engine::Font* builtFont_ = nullptr;  // compared only, never followed
  uint64_t builtRevision_ = 0;
  std::string shown_;
};

}  // namespace hikaya
