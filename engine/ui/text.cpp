/*
 * Turns a string with optional inline markup into tinted and slanted quads. Setters store a value
 * and mark the vertices dirty; OnPopulateMesh later strips the markup, has the generator lay out
 * what remains, and styles the quads it has just appended. displayText and parseMarkup fill
 * mutable buffers shared with the mesh step, so the styles held there belong to the last string
 * parsed. Size queries go through a second generator and leave the drawn layout alone.
 */
#include "engine/ui/text.h"

#include <string_view>
#include <utility>
#include <vector>

#include "engine/reflect/registry.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Takes the digits without '#'. Each pair forms one byte, high digit first, and alpha stays 255
// when only six digits are given: "FF8000" becomes 255, 128, 0, 255 and so about 1, 0.502, 0, 1.
// `out` is written only after every digit has passed.
bool ParseHexColor(std::string_view hex, Color& out) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    unsigned byte = 0;
    for (size_t k = 0; k < 2; ++k) {
      char c = hex[i * 2 + k];
      // A character that is no hex digit maps to 16, one above the largest digit, so a single test
      // rejects it.
      unsigned d = c >= '0' && c <= '9'   ? unsigned(c - '0')
                   : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                   : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                          : 16u;
      if (d > 15) return false;
      byte = byte * 16 + d;
    }
    v[i] = byte;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

// A leading '#' commits to hex, with no fallback to the names. Names must match exactly, including
// case: "Red" is refused, and parseMarkup then leaves that tag in the visible text.
bool ParseColorValue(std::string_view value, Color& out) {
  if (!value.empty() && value[0] == '#') return ParseHexColor(value.substr(1), out);
  struct Named {
    const char* name;
    Color color;
  };
  static const Named names[] = {
      {"black", {0, 0, 0, 1}},         {"white", {1, 1, 1, 1}},
      {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
      {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}},        {"cyan", {0, 1, 1, 1}},
      {"aqua", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
      {"fuchsia", {1, 0, 1, 1}},       {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.647f, 0, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}},  {"brown", {0.647f, 0.165f, 0.165f, 1}},
  };
  for (const auto& n : names)
    if (value == n.name) {
      out = n.color;
      return true;
    }
  return false;
}

// UTF-8 continuation bytes have 10 as their top two bits; any other byte begins a code point. For
// the pair C3 A9, C3 counts and A9 does not.
bool IsUtf8Lead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

// One pass over the bytes: an accepted tag changes the running state and is dropped, everything
// else is copied. Tags still open at the end need no closing and style the rest of the string.
void Text::parseMarkup() const {
  displayText_.clear();
  charColors_.clear();
  charItalic_.clear();
  styled_ = false;
  std::vector<Color> colors;  // open <color> tags
  // Separate counters mean that nesting between kinds is not checked: "<b><i></b></i>" is accepted
  // whole. Bold and size change no style; their counts only decide whether a closing tag has an
  // opener, since one without is drawn as written.
  int italic = 0, bold = 0, sizes = 0;
  std::string_view in = text_;
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] == '<') {
      // The candidate tag runs to the next '>', even across another '<'. In "a < b <i>x" the first
      // candidate is " b <i", which is unknown, so only that '<' is copied and the scan goes on
      // one byte later, still finding the real "<i>".
      size_t close = in.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view tag = in.substr(i + 1, close - i - 1);
        bool known = true;
        Color c;
        if (tag == "b")
          ++bold;
        else if (tag == "/b" && bold > 0)
          --bold;
        else if (tag == "i")
          ++italic;
        else if (tag == "/i" && italic > 0)
          --italic;
        else if (tag.substr(0, 6) == "color=" && ParseColorValue(tag.substr(6), c))
          colors.push_back(c);
        else if (tag == "/color" && !colors.empty())
          colors.pop_back();
        else if (tag.substr(0, 5) == "size=" && tag.size() > 5)
          ++sizes;
        else if (tag == "/size" && sizes > 0)
          --sizes;
        else
          known = false;
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    char ch = in[i];
    displayText_.push_back(ch);
    // Styles are stored once per code point, not per byte, because OnPopulateMesh looks them up by
    // character index.
    if (IsUtf8Lead(ch)) {
      Color tint = colors.empty() ? Color::white() : colors.back();
      charColors_.push_back(tint);
      charItalic_.push_back(italic > 0 ? 1 : 0);
      // Set only when a character really falls inside a style, so "<i></i>abc" still takes the
      // unstyled path.
      if (!colors.empty() || italic > 0) styled_ = true;
    }
    ++i;
  }
}

// Returns text_ itself when there is nothing to strip, otherwise the shared buffer, which each
// call parses afresh. A reference to that buffer therefore changes with the next call, and
// OnPopulateMesh relies on which of the two strings came back.
const std::string& Text::displayText() const {
  if (!richText_ || text_.find('<') == std::string::npos) return text_;
  parseMarkup();
  return displayText_;
}

void Text::setText(std::string text) {
  // Assigning the same string again must not cost a new layout.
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

// The scale comes from the root canvas, so texts under nested canvases share it; without a canvas
// one unit is one pixel.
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
  // The quads are requested only to bring the mesh, and generator_ with it, up to date; the result
  // itself is dropped.
  quads();
  return generator_;
}

float Text::preferredWidth() const {
  if (!font_) return 0.0f;
  // measure_ does the work so that the vertices and characters of the drawn layout survive the
  // query.
  return measure_.GetPreferredWidth(displayText(), GetGenerationSettings({0, 0}));
}

float Text::preferredHeight() const {
  if (!font_) return 0.0f;
  RectTransform* rt = rectTransform();
  // The current width is passed because wrapping decides the number of lines; the height is the
  // unknown and stays 0.
  glm::vec2 extents(rt ? rt->rect().width : 0.0f, 0.0f);
  return measure_.GetPreferredHeight(displayText(), GetGenerationSettings(extents));
}

const Texture* Text::mainTexture() const { return generator_.texture(); }

// Compares the state recorded by OnPopulateMesh with the present one. A changed font texture
// revision matters only if vertices exist, since an empty layout holds no texture coordinates to
// go out of date.
bool Text::meshStale() const {
  if (pixelScale() != builtScale_) return true;
  Font* f = font_.get();
  if (f != builtFont_) return true;
  return f && generator_.vertexCount() > 0 && f->textureRevision() != generator_.textureRevision();
}

void Text::OnPopulateMesh(std::vector<UIQuad>& out, const Rect& rect) {
  // Recorded before the early return; otherwise a text with no font or no characters could keep
  // comparing as stale.
  builtScale_ = pixelScale();
  builtFont_ = font_.get();
  if (!font_ || text_.empty()) return;
  const std::string& shown = displayText();
  // The address tells whether the markup was parsed in this call. If displayText returned text_,
  // styled_ and the style arrays may be left over from an earlier string.
  bool styled = &shown == &displayText_ && styled_;
  if (!generator_.Populate(shown, GetGenerationSettings(rect.size()))) return;
  // `out` may already hold quads, so styling starts at the first one appended here.
  size_t first = out.size();
  AppendGeneratorQuads(generator_, out);
  if (!styled) return;
  // Styles go per character; AppendGeneratorQuads skipped the blank ones, so walk the
  // generator's characters alongside.
  const auto& v = generator_.verts();
  const auto& chars = generator_.characters();
  size_t quad = first;
  // c counts the generator's characters, four vertices each, while quad counts only those that
  // produced a quad. For "a b", c = 0 styles the first quad, c = 1 is blank and skipped, and c = 2
  // styles the second with charColors_[2]. The blank test must stay identical to the one in
  // AppendGeneratorQuads, or styles slide onto neighbouring characters.
  for (size_t c = 0; c * 4 + 3 < v.size() && quad < out.size(); ++c) {
    if (v[c * 4].position == v[c * 4 + 2].position) continue;
    UIQuad& q = out[quad++];
    if (c >= charColors_.size()) continue;
    // The settings ask for white, so the product is the tint; the graphic's own colour is
    // multiplied in at draw time.
    for (auto& vertex : q.v) vertex.color = vertex.color * charColors_[c];
    if (charItalic_[c] && c < chars.size()) {
      // A slant of about 12 degrees about the baseline, as oblique faces lean.
      float baseline = chars[c].cursorPos.y;
      // Shifts x in proportion to the distance from the baseline: a y 10 units greater moves x by
      // 2.1, and a vertex on the baseline stays put.
      for (auto& vertex : q.v) vertex.position.x += (vertex.position.y - baseline) * 0.21f;
    }
  }
}

void Text::AppendGeneratorQuads(const TextGenerator& generator, std::vector<UIQuad>& out) {
  const auto& v = generator.verts();
  auto toColor = [](Color32 c) { return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); };
  // Stepping by whole groups of four ignores an incomplete group at the end.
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
HIKAYA_REFLECT_ENUM(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft},
                    {"UpperCenter", TextAnchor::UpperCenter}, {"UpperRight", TextAnchor::UpperRight},
                    {"MiddleLeft", TextAnchor::MiddleLeft}, {"MiddleCenter", TextAnchor::MiddleCenter},
                    {"MiddleRight", TextAnchor::MiddleRight}, {"LowerLeft", TextAnchor::LowerLeft},
                    {"LowerCenter", TextAnchor::LowerCenter}, {"LowerRight", TextAnchor::LowerRight});
HIKAYA_REFLECT_ENUM(HorizontalWrapMode, {"Wrap", HorizontalWrapMode::Wrap},
                    {"Overflow", HorizontalWrapMode::Overflow});
HIKAYA_REFLECT_ENUM(VerticalWrapMode, {"Truncate", VerticalWrapMode::Truncate},
                    {"Overflow", VerticalWrapMode::Overflow});

HIKAYA_REFLECT(Text, Graphic) {
  // Fields with a setter go through it on loading and so mark the vertices dirty; the font is
  // bound straight to its member and bypasses setFont, which leaves builtFont_ in meshStale to
  // notice the change. The preferred sizes are computed and have no setter.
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
