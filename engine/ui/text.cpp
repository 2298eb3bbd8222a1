#include "engine/ui/text.h"
#include "engine/reflect/registry.h"

#include <utility>

#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Text::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  SetVerticesDirty();
}

Font* Text::font() const { return font_.get(); }

void Text::setFont(Font* font) {
  if (font_.get() == font) return;
  font_ = font;
  SetVerticesDirty();
}

void Text::setFontSize(int size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  SetVerticesDirty();
}

void Text::setAlignment(TextAnchor a) {
  alignment_ = a;
  SetVerticesDirty();
}

void Text::setLineSpacing(float s) {
  lineSpacing_ = s;
  SetVerticesDirty();
}

void Text::setHorizontalOverflow(HorizontalWrapMode m) {
  horizontalOverflow_ = m;
  SetVerticesDirty();
}

void Text::setVerticalOverflow(VerticalWrapMode m) {
  verticalOverflow_ = m;
  SetVerticesDirty();
}

void Text::setSupportRichText(bool on) {
  richText_ = on;
  SetVerticesDirty();
}

float Text::pixelScale() const {
  Canvas* c = canvas();
  return c ? c->rootCanvas()->scaleFactor() : 1.0f;
}

TextGenerationSettings Text::GetGenerationSettings(glm::vec2 extents) const {
  TextGenerationSettings s;
  s.font = font_.get();
  s.fontSize = fontSize_;
  s.textAnchor = alignment_;
  s.horizontalOverflow = horizontalOverflow_;
  s.verticalOverflow = verticalOverflow_;
  s.lineSpacing = lineSpacing_;
  s.scaleFactor = pixelScale();
  // The graphic's colour is applied while drawing, so colour tweens need no new layout.
  s.color = Color::white();
  s.richText = richText_;
  s.generationExtents = extents;
  RectTransform* rt = rectTransform();
  s.pivot = rt ? rt->pivot() : glm::vec2(0.5f);
  return s;
}

TextGenerator& Text::cachedTextGenerator() {
  quads();
  return generator_;
}

float Text::preferredWidth() const {
  if (!font_) return 0.0f;
  return measure_.GetPreferredWidth(text_, GetGenerationSettings({0, 0}));
}

float Text::preferredHeight() const {
  if (!font_) return 0.0f;
  RectTransform* rt = rectTransform();
  glm::vec2 extents(rt ? rt->rect().width : 0.0f, 0.0f);
  return measure_.GetPreferredHeight(text_, GetGenerationSettings(extents));
}

const Texture* Text::mainTexture() const { return generator_.texture(); }

bool Text::meshStale() const {
  if (pixelScale() != builtScale_) return true;
  Font* f = font_.get();
  if (f != builtFont_) return true;
  return f && generator_.vertexCount() > 0 && f->textureRevision() != generator_.textureRevision();
}

void Text::OnPopulateMesh(std::vector<UIQuad>& out, const Rect& rect) {
  builtScale_ = pixelScale();
  builtFont_ = font_.get();
  if (!font_ || text_.empty()) return;
  if (!generator_.Populate(text_, GetGenerationSettings(rect.size()))) return;
  AppendGeneratorQuads(generator_, out);
}

void Text::AppendGeneratorQuads(const TextGenerator& generator, std::vector<UIQuad>& out) {
  const auto& v = generator.verts();
  auto toColor = [](Color32 c) { return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); };
  for (size_t i = 0; i + 3 < v.size(); i += 4) {
    // Blank characters (spaces, line breaks) carry empty quads: nothing to draw.
    if (v[i].position == v[i + 2].position) continue;
    UIQuad q;
    // The generator lists top-left, top-right, bottom-right, bottom-left; quads here start
    // at the bottom-left.
    const DrawVertex* order[4] = {&v[i + 3], &v[i], &v[i + 1], &v[i + 2]};
    for (int k = 0; k < 4; ++k) q.v[k] = {order[k]->position, order[k]->uv, toColor(order[k]->color)};
    out.push_back(q);
  }
}

// Data files ---------------------------------------------------------------------------------------

// The layout enums belong to the text generator, which has no kinds of its own to register;
// the text component is where data files meet them.
HIKAYA_REFLECT_ENUM(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
                    {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
                    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                    {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
                    {"LowerRight", TextAnchor::LowerRight});
HIKAYA_REFLECT_ENUM(HorizontalWrapMode, {"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow});
HIKAYA_REFLECT_ENUM(VerticalWrapMode, {"Truncate", VerticalWrapMode::Truncate},
                    {"Overflow", VerticalWrapMode::Overflow});

HIKAYA_REFLECT(Text, Graphic) {
  kind.field("text", &Text::text, &Text::setText)
      .field("font", &Text::font_)
      .field("fontSize", &Text::fontSize, &Text::setFontSize)
      .field("alignment", &Text::alignment, &Text::setAlignment)
      .field("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing)
      .field("horizontalOverflow", &Text::horizontalOverflow, &Text::setHorizontalOverflow)
      .field("verticalOverflow", &Text::verticalOverflow, &Text::setVerticalOverflow)
      .field("supportRichText", &Text::supportRichText, &Text::setSupportRichText)
      .property("preferredWidth", &Text::preferredWidth)
      .property("preferredHeight", &Text::preferredHeight);
}

}  // namespace engine
