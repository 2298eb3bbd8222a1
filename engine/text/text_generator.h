#pragma once
// Lays text out for a rectangle: lines, and four vertices per character for the text
// component to build its quads from.
//
// Text runs left to right (shaped Arabic arrives in display order already). Characters are
// Unicode code points of the UTF-8 input; character indices count code points. Every
// character laid out, spaces and line breaks included, has four vertices (a blank one has
// an empty quad at its pen position), in the order top-left, top-right, bottom-right,
// bottom-left. Positions are pixels relative to the rectangle's pivot, y up; UVs are in the
// font's atlas of the rendered size.
//
// Combining marks (vowel marks, accents) take no room of their own: they are drawn on their
// letter, placed by the font's mark anchors or, for a font without them, centred over the
// letter's glyph box, several on one letter stacking outwards. A mark's letter is the one
// after it when that is a right-to-left letter (shaped Arabic puts a letter's marks in front
// of it, in reverse order), otherwise the one before it. Widths, line breaks and alignment
// are those of the text without its marks.
//
// Wrapping breaks lines at spaces (the space stays at the end of the line it ends), a word
// wider than the rectangle is broken between characters, '\n' always breaks. Vertical
// truncation drops the lines whose bottom falls below the rectangle (the first line is
// always kept).

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/render/draw_list.h"

namespace engine {

class Font;
class Texture;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextGenerationSettings {
  Font* font = nullptr;
  int fontSize = 14;  // pixels at scale factor 1
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.0f;  // multiple of the font's line height
  float scaleFactor = 1.0f;  // canvas scale: glyphs rasterised at fontSize × scaleFactor
  Color color = Color::white();
  bool richText = false;              // markup is not interpreted; text is drawn as written
  glm::vec2 generationExtents{0, 0};  // rectangle size, units
  glm::vec2 pivot{0.5f, 0.5f};        // rectangle pivot, normalised
};

struct UILineInfo {
  int startCharIdx = 0;  // index of the line's first character
  float height = 0;      // line height, units
  float topY = 0;        // top of the line relative to the pivot, y up
};

struct UICharInfo {
  glm::vec2 cursorPos{0, 0};  // pen position on the baseline, relative to the pivot
  float charWidth = 0;        // advance
};

class TextGenerator {
 public:
  // Lays out `text`. False (and nothing laid out) without a usable font, with an error
  // logged once per generator.
  bool Populate(std::string_view text, const TextGenerationSettings& settings);
  bool Populate(const std::u32string& text, const TextGenerationSettings& settings);

  const std::vector<DrawVertex>& verts() const { return verts_; }
  const std::vector<UILineInfo>& lines() const { return lines_; }
  const std::vector<UICharInfo>& characters() const { return chars_; }
  int characterCount() const { return int(chars_.size()); }
  int lineCount() const { return int(lines_.size()); }
  int vertexCount() const { return int(verts_.size()); }
  // The atlas the UVs refer to (none before a successful Populate).
  Texture* texture() const { return texture_; }
  // The font's textureRevision() when this layout was made; populate again when it moved.
  uint64_t textureRevision() const { return revision_; }
  // Bounds of the laid-out glyph pens: min corner and size, relative to the pivot.
  glm::vec2 extentsMin() const { return extentsMin_; }
  glm::vec2 extentsSize() const { return extentsSize_; }

  // Width of the widest line without wrapping, units.
  float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  // Height of all lines when wrapped to the settings' width, units.
  float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

  static std::u32string DecodeUtf8(std::string_view text);
  // Combining marks as the layout treats them; below marks hang under their letter when the
  // font does not place them.
  static bool IsCombiningMark(char32_t c);
  static bool IsBelowMark(char32_t c);

 private:
  bool populate(const std::u32string& text, const TextGenerationSettings& settings, bool forPreferred);
  // Pen offsets of the marks of one line from where the layout put them; zero for the rest.
  void placeMarks(const std::u32string& text, size_t begin, size_t end, const std::vector<float>& penX,
                  Font& font, int pixelSize, std::vector<glm::vec2>& shift);

  std::vector<DrawVertex> verts_;
  std::vector<UILineInfo> lines_;
  std::vector<UICharInfo> chars_;
  Texture* texture_ = nullptr;
  uint64_t revision_ = 0;
  glm::vec2 extentsMin_{0, 0}, extentsSize_{0, 0};
  float widestLine_ = 0;
  float totalHeight_ = 0;
  bool loggedNoFont_ = false;
};

}  // namespace engine
