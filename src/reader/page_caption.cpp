#include "src/reader/page_caption.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/text/font.h"
#include "engine/ui/rect_transform.h"
#include "src/localization/arabic_text.h"
#include "src/reader/caption_settings.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

engine::RectTransform* RectOf(engine::Component* c) {
  return c ? dynamic_cast<engine::RectTransform*>(c->transform()) : nullptr;
}

// A strip across the band for a text, its top `top` units below the band's upper edge. The
// text is set from the strip's top edge down and overflows it, so the strip's height never
// changes with the text: a new text or a new setting costs one layout, not two (a change
// of size would lay the text out again for nothing).
constexpr float kStripHeight = 1000;
void PlaceStrip(engine::RectTransform* rt, float inset, float top) {
  if (!rt) return;
  rt->setAnchorMin({0.0f, 1.0f});
  rt->setAnchorMax({1.0f, 1.0f});
  rt->setPivot({0.5f, 1.0f});
  rt->setAnchoredPosition({0.0f, -top});
  rt->setSizeDelta({-2 * inset, kStripHeight});
}

// Only what differs is set: a setter marks the text for a new layout even when the value is
// the one it has, and a caption is configured again on every refresh.
void Configure(ArabicText* text, engine::Font* font, int size, bool rightToLeft) {
  text->setFont(font);
  text->setFontSize(size);
  const engine::TextAnchor alignment = rightToLeft ? engine::TextAnchor::UpperRight : engine::TextAnchor::UpperLeft;
  if (text->alignment() != alignment) text->setAlignment(alignment);
  if (text->horizontalOverflow() != engine::HorizontalWrapMode::Wrap)
    text->setHorizontalOverflow(engine::HorizontalWrapMode::Wrap);
  if (text->verticalOverflow() != engine::VerticalWrapMode::Overflow)
    text->setVerticalOverflow(engine::VerticalWrapMode::Overflow);
  // A caption is shown as written: "<" in a story is no markup.
  if (text->supportRichText()) text->setSupportRichText(false);
  text->setRaycastTarget(false);
}

// Height of the laid-out lines, units.
float LinesHeight(ArabicText* text) {
  const engine::TextGenerator& generator = text->cachedTextGenerator();
  const auto& lines = generator.lines();
  if (lines.empty()) return 0;
  return lines.front().topY - (lines.back().topY - lines.back().height);
}

}  // namespace

// WordHighlight =====================================================================================

void WordHighlight::setBoxes(std::vector<engine::Rect> boxes) {
  if (boxes == boxes_) return;
  boxes_ = std::move(boxes);
  SetVerticesDirty();
}

void WordHighlight::OnPopulateMesh(std::vector<engine::UIQuad>& out, const engine::Rect&) {
  for (const engine::Rect& box : boxes_) out.push_back(MakeQuad(box, {0, 0}, {1, 1}));
}

HIKAYA_REFLECT(WordHighlight, engine::Graphic) {}

// PageCaption =========================================================================================

void PageCaption::Show(const PageText* text, Languages bookLanguage) {
  language_ = bookLanguage;
  lit_ = -1;
  if (!text) {
    text_.reset();
    gameObject()->SetActive(false);
    return;
  }
  text_ = *text;
  gameObject()->SetActive(true);
  Refresh();
}

std::string PageCaption::ShownCaption() const {
  if (!text_) return {};
  if (Arabic(language_) && !CaptionSettings::VowelMarks()) return BookText::WithoutVowelMarks(text_->caption);
  return text_->caption;
}

void PageCaption::Refresh() {
  if (!text_) return;
  Layout();
}

void PageCaption::Layout() {
  ArabicText* first = caption.get();
  if (!first) return;
  const bool arabic = Arabic(language_);
  const int size = CaptionSettings::LargeType() ? largeFontSize : fontSize;
  Configure(first, arabic ? arabicFont.get() : latinFont.get(), size, arabic);
  first->setText(ShownCaption());
  PlaceStrip(RectOf(first), padding, padding);
  laidWidth_ = RectOf(first) ? RectOf(first)->rect().width : -1;
  if (highlight) PlaceStrip(RectOf(highlight.get()), padding, padding);
  // The band's width is the page's: the caption wraps to it, then the band takes its height.
  const float captionHeight = LinesHeight(first);

  float height = padding + captionHeight + padding;
  if (ArabicText* second = translation.get()) {
    const bool show = CaptionSettings::BothLanguages() && !text_->translation.empty();
    second->gameObject()->SetActive(show);
    if (show) {
      // The translation is in the other language, with that language's direction and font.
      Configure(second, arabic ? latinFont.get() : arabicFont.get(),
                std::max(1, int(float(size) * translationScale + 0.5f)), !arabic);
      second->setText(text_->translation);
      const float top = padding + captionHeight + gap;
      PlaceStrip(RectOf(second), padding, top);
      height = top + LinesHeight(second) + padding;
    }
  }
  if (engine::RectTransform* band = RectOf(this)) band->setSizeDelta({band->sizeDelta().x, height});
  LightWord(lit_);
}

void PageCaption::LightWord(int index) {
  lit_ = index;
  if (highlight) highlight->setBoxes(index >= 0 ? WordBoxes(index) : std::vector<engine::Rect>{});
}

std::vector<std::vector<std::pair<int, int>>> PageCaption::WordCharacters() {
  std::vector<std::vector<std::pair<int, int>>> words;
  if (!caption || !text_) return words;
  const std::u32string shown = engine::TextGenerator::DecodeUtf8(caption->shownText());
  // Shaped Arabic is drawn line by line with each line's words reversed; anything else as
  // written. Either way a drawn word is one run of non-spaces of the drawn text.
  const bool reversed = UTILES::IsArabic(ShownCaption());
  std::vector<std::pair<int, int>> runs, line;
  auto endLine = [&] {
    if (reversed) std::reverse(line.begin(), line.end());
    runs.insert(runs.end(), line.begin(), line.end());
    line.clear();
  };
  int start = -1;
  for (int i = 0; i <= int(shown.size()); ++i) {
    const char32_t c = i < int(shown.size()) ? shown[size_t(i)] : U'\n';
    const bool blank = c == U' ' || c == U'\n';
    if (!blank && start < 0) start = i;
    if (blank && start >= 0) {
      line.push_back({start, i});
      start = -1;
    }
    if (c == U'\n') endLine();
  }
  if (runs.size() != BookText::Words(text_->caption).size()) return words;
  for (const auto& run : runs) words.push_back({run});
  return words;
}

std::vector<engine::Rect> PageCaption::WordBoxes(int index) {
  std::vector<engine::Rect> boxes;
  const auto words = WordCharacters();
  if (index < 0 || index >= int(words.size())) return boxes;
  const engine::TextGenerator& generator = caption->cachedTextGenerator();
  const auto& verts = generator.verts();
  const auto& lines = generator.lines();
  auto lineOf = [&](int c) {
    int line = 0;
    while (line + 1 < int(lines.size()) && lines[size_t(line) + 1].startCharIdx <= c) ++line;
    return line;
  };
  struct Span {
    int line;
    glm::vec2 min, max;
  };
  std::vector<Span> spans;
  for (const auto& [begin, end] : words[size_t(index)]) {
    for (int c = begin; c < end; ++c) {
      const size_t v = size_t(c) * 4;
      if (v + 3 >= verts.size()) break;
      if (verts[v].position == verts[v + 2].position) continue;  // nothing drawn
      const int line = lineOf(c);
      if (spans.empty() || spans.back().line != line) spans.push_back({line, glm::vec2(1e9f), glm::vec2(-1e9f)});
      for (size_t k = 0; k < 4; ++k) {
        spans.back().min = glm::min(spans.back().min, verts[v + k].position);
        spans.back().max = glm::max(spans.back().max, verts[v + k].position);
      }
    }
  }
  for (const Span& s : spans) {
    // Over the line's whole height, so every word of a line is lit alike.
    const engine::UILineInfo& line = lines.empty() ? engine::UILineInfo{} : lines[size_t(s.line)];
    const float bottom = lines.empty() ? s.min.y : std::min(s.min.y, line.topY - line.height);
    const float top = lines.empty() ? s.max.y : std::max(s.max.y, line.topY);
    boxes.push_back({s.min.x, bottom, s.max.x - s.min.x, top - bottom});
  }
  return boxes;
}

void PageCaption::OnEnable() {
  if (!listening_) {
    engine::Ref<PageCaption> self(this);
    settingsListener_ = CaptionSettings::OnChanged().Add([self] {
      if (self) self->Refresh();
    });
    listening_ = true;
  }
  Refresh();
}

void PageCaption::LateUpdate() {
  // A page view is filled in before it is placed on its side of the book: the caption
  // wraps again once it knows the page's width, before anything is drawn.
  if (!text_ || !caption) return;
  const engine::RectTransform* rt = RectOf(caption.get());
  if (rt && rt->rect().width != laidWidth_) Layout();
}

void PageCaption::OnDisable() {
  if (!listening_) return;
  CaptionSettings::OnChanged().Remove(settingsListener_);
  listening_ = false;
}

HIKAYA_REFLECT(PageCaption, engine::Behaviour) {
  kind.field("caption", &PageCaption::caption)
      .field("highlight", &PageCaption::highlight)
      .field("translation", &PageCaption::translation)
      .field("latinFont", &PageCaption::latinFont)
      .field("arabicFont", &PageCaption::arabicFont)
      .field("fontSize", &PageCaption::fontSize)
      .field("largeFontSize", &PageCaption::largeFontSize)
      .field("translationScale", &PageCaption::translationScale)
      .field("padding", &PageCaption::padding)
      .field("gap", &PageCaption::gap)
      .method("Refresh", &PageCaption::Refresh);
}

}  // namespace hikaya
