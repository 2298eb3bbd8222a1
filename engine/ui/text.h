#pragma once
// Text: a string drawn with a font inside its rectangle, laid out by the text generator
// (alignment, wrapping, line spacing) at the canvas's pixel scale so glyphs stay sharp.

#include <string>

#include "engine/core/object.h"
#include "engine/text/text_generator.h"
#include "engine/ui/graphic.h"

namespace engine {

class Font;

class Text : public Graphic {
 public:
  const std::string& text() const { return text_; }  // UTF-8
  void setText(std::string text);
  Font* font() const;
  void setFont(Font* font);
  int fontSize() const { return fontSize_; }  // units; default 14
  void setFontSize(int size);
  TextAnchor alignment() const { return alignment_; }  // default UpperLeft
  void setAlignment(TextAnchor a);
  float lineSpacing() const { return lineSpacing_; }  // multiple of the line height; default 1
  void setLineSpacing(float s);
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }  // default Wrap
  void setHorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }  // default Truncate
  void setVerticalOverflow(VerticalWrapMode m);
  // Markup: <color=#RRGGBB[AA]> or <color=name> … </color> tints, <i> … </i> slants,
  // <b> and <size=N> are accepted and left out (one font face and size per text). Tags that
  // are not well formed are drawn as written. Default true.
  bool supportRichText() const { return richText_; }
  void setSupportRichText(bool on);
  // The text the generator lays out: without the markup when rich text is on.
  const std::string& displayText() const;

  // The layout of the current text, brought up to date first (lines, character pens,
  // vertices).
  TextGenerator& cachedTextGenerator();
  // The same generator as it stands, without rebuilding: what a subclass lays its own text
  // out with inside OnPopulateMesh.
  TextGenerator& textGenerator() { return generator_; }
  // Appends the quads of a generator's characters (blank ones skipped) in rectangle-local
  // units: how this component turns a layout into its mesh, for subclasses that lay out a
  // text of their own.
  static void AppendGeneratorQuads(const TextGenerator& generator, std::vector<UIQuad>& out);
  // Sizes the text would like: the widest line unwrapped, and the height wrapped to the
  // current width.
  float preferredWidth() const;
  float preferredHeight() const;
  // The settings the text lays out with for a rectangle size.
  TextGenerationSettings GetGenerationSettings(glm::vec2 extents) const;

  const Texture* mainTexture() const override;

 protected:
  // Lays the text out for the rectangle and appends its quads. A subclass that draws a
  // transformed text (shaped Arabic) overrides this and uses textGenerator(),
  // GetGenerationSettings and AppendGeneratorQuads.
  void OnPopulateMesh(std::vector<UIQuad>& out, const Rect& rect) override;
  bool meshStale() const override;

 private:
  HIKAYA_REFLECT_FRIEND(Text);
  float pixelScale() const;
  void parseMarkup() const;

  std::string text_;
  Ref<Font> font_;
  int fontSize_ = 14;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1.0f;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
  bool richText_ = true;
  TextGenerator generator_;
  mutable TextGenerator measure_;  // sizing queries, kept apart from the drawn layout
  float builtScale_ = 1.0f;
  const Font* builtFont_ = nullptr;  // compared only, never followed
  // The markup's result, per code point of the display text (kept to avoid allocating).
  mutable std::string displayText_;
  mutable std::vector<Color> charColors_;
  mutable std::vector<uint8_t> charItalic_;
  mutable bool styled_ = false;  // some character has a colour or a slant
};

}  // namespace engine
