#include "engine/text/text_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "engine/text/font.h"

namespace engine {

std::u32string TextGenerator::DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = uint8_t(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = extra >= 0 && i + size_t(extra) < text.size() + (extra == 0 ? 1 : 0);
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + size_t(k) >= text.size()) {
        ok = false;
        break;
      }
      const auto cc = uint8_t(text[i + size_t(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {  // malformed bytes show as the replacement character, one per byte
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
  return populate(DecodeUtf8(text), settings, false);
}

bool TextGenerator::Populate(const std::u32string& text, const TextGenerationSettings& settings) {
  return populate(text, settings, false);
}

float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  TextGenerator measure;
  measure.loggedNoFont_ = loggedNoFont_;
  if (!measure.populate(DecodeUtf8(text), s, true)) return 0;
  return measure.widestLine_;
}

float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  TextGenerator measure;
  measure.loggedNoFont_ = loggedNoFont_;
  if (!measure.populate(DecodeUtf8(text), s, true)) return 0;
  return measure.totalHeight_;
}

namespace {

Color32 toColor32(const Color& c) {
  auto ch = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\u3000'; }

}  // namespace

bool TextGenerator::populate(const std::u32string& text, const TextGenerationSettings& settings,
                             bool forPreferred) {
  verts_.clear();
  lines_.clear();
  chars_.clear();
  texture_ = nullptr;
  extentsMin_ = extentsSize_ = {0, 0};
  widestLine_ = totalHeight_ = 0;
  Font* font = settings.font;
  if (!alive(font)) {
    if (!loggedNoFont_) Debug::LogError("TextGenerator: no font to lay the text out with");
    loggedNoFont_ = true;
    return false;
  }
  const float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1.0f;
  const int pixelSize = std::clamp(int(std::lround(float(std::max(settings.fontSize, 1)) * scale)), 1, 512);
  const FontMetrics metrics = font->metrics(pixelSize);
  if (metrics.lineHeight <= 0) {
    if (!loggedNoFont_)
      Debug::LogError("TextGenerator: font \"" + font->name() + "\" cannot be rasterised", font);
    loggedNoFont_ = true;
    return false;
  }
  font->RequestCharacters(text, pixelSize);

  // Everything below is in rendered pixels; divided by the scale at the end.
  const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
  const float maxWidth = settings.generationExtents.x * scale;
  const float maxHeight = settings.generationExtents.y * scale;
  const float lineHeight = metrics.lineHeight;
  const float lineStep = lineHeight * settings.lineSpacing;

  // 1. Pen x of every character within its line, and where the lines start.
  const size_t n = text.size();
  std::vector<float> penX(n, 0.0f), advance(n, 0.0f);
  struct Line {
    size_t start, end;  // [start, end)
    float width;        // without trailing spaces and the line break
  };
  std::vector<Line> lines;
  size_t lineStart = 0;
  while (lineStart < n || (lines.empty() && n == 0)) {
    float x = 0;
    size_t i = lineStart, breakAt = std::string::npos, end = n;
    for (; i < n; ++i) {
      const char32_t c = text[i];
      if (c == U'\n') {
        end = i + 1;
        break;
      }
      float adv = font->glyph(c, pixelSize).advance;
      if (i > lineStart) adv += font->kerning(text[i - 1], c, pixelSize);
      if (wrap && !isSpace(c) && i > lineStart && x + adv > maxWidth + 0.01f) {
        // Break after the last space of the line, or inside a word too long for it.
        end = breakAt != std::string::npos ? breakAt : i;
        break;
      }
      if (isSpace(c)) breakAt = i + 1;
      penX[i] = x;
      advance[i] = adv;
      x += adv;
    }
    if (i >= n) end = n;
    // Pens of the characters after a break at a space are recomputed on the next line.
    float width = 0;
    for (size_t k = lineStart; k < end; ++k)
      if (!isSpace(text[k]) && text[k] != U'\n') width = std::max(width, penX[k] + advance[k]);
    lines.push_back({lineStart, end, width});
    if (end == lineStart) break;  // cannot happen (a line holds one character at least); guards the loop
    lineStart = end;
    if (n == 0) break;
  }
  if (n > 0 && text[n - 1] == U'\n') lines.push_back({n, n, 0});  // the empty line after a final break

  // 2. Vertical truncation: the lines that fit (the first always does).
  size_t kept = lines.size();
  if (settings.verticalOverflow == VerticalWrapMode::Truncate && !forPreferred) {
    kept = 1;
    while (kept < lines.size() && float(kept) * lineStep + lineHeight <= maxHeight + 0.01f) ++kept;
  }
  const float textHeight = float(kept - 1) * lineStep + lineHeight;
  float widest = 0;
  for (size_t l = 0; l < kept; ++l) widest = std::max(widest, lines[l].width);
  widestLine_ = widest / scale;
  totalHeight_ = (float(lines.size() - 1) * lineStep + lineHeight) / scale;
  if (forPreferred) return true;

  // 3. Alignment inside the rectangle (pixels, relative to the pivot).
  const float rectW = maxWidth, rectH = maxHeight;
  const float left = -settings.pivot.x * rectW, bottom = -settings.pivot.y * rectH;
  const int anchor = int(settings.textAnchor);
  const int column = anchor % 3, row = anchor / 3;  // 0 upper/left, 1 middle/center, 2 lower/right
  float top = row == 0   ? bottom + rectH
              : row == 1 ? bottom + (rectH + textHeight) * 0.5f
                         : bottom + textHeight;
  top = std::round(top);

  Texture* atlas = font->atlas(pixelSize);
  texture_ = atlas;
  revision_ = font->textureRevision();
  const float atlasW = atlas ? float(atlas->width()) : 1.0f, atlasH = atlas ? float(atlas->height()) : 1.0f;
  const Color32 color = toColor32(settings.color);
  const float inv = 1.0f / scale;
  glm::vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (size_t l = 0; l < kept; ++l) {
    const Line& line = lines[l];
    const float lineTop = top - float(l) * lineStep;
    const float baseline = lineTop - metrics.ascent;
    float x0 = column == 0   ? left
               : column == 1 ? left + (rectW - line.width) * 0.5f
                             : left + rectW - line.width;
    x0 = std::round(x0);
    lines_.push_back({int(line.start), lineHeight * inv, lineTop * inv});
    for (size_t k = line.start; k < line.end; ++k) {
      const GlyphInfo& g = font->glyph(text[k], pixelSize);
      const float pen = x0 + penX[k];
      chars_.push_back({{pen * inv, baseline * inv}, advance[k] * inv});
      const bool blank = g.atlasWidth == 0 || g.atlasHeight == 0;
      const float qx0 = blank ? pen : pen + g.minX, qx1 = blank ? pen : pen + g.maxX;
      const float qy0 = blank ? baseline : baseline + g.minY, qy1 = blank ? baseline : baseline + g.maxY;
      const float u0 = float(g.atlasX) / atlasW, u1 = float(g.atlasX + g.atlasWidth) / atlasW;
      const float v0 = float(g.atlasY) / atlasH, v1 = float(g.atlasY + g.atlasHeight) / atlasH;
      verts_.push_back({{qx0 * inv, qy1 * inv}, {u0, v1}, color});  // top-left
      verts_.push_back({{qx1 * inv, qy1 * inv}, {u1, v1}, color});  // top-right
      verts_.push_back({{qx1 * inv, qy0 * inv}, {u1, v0}, color});  // bottom-right
      verts_.push_back({{qx0 * inv, qy0 * inv}, {u0, v0}, color});  // bottom-left
      lo = glm::min(lo, glm::vec2{pen, baseline - metrics.descent});
      hi = glm::max(hi, glm::vec2{pen + advance[k], lineTop});
    }
  }
  if (!chars_.empty()) {
    extentsMin_ = lo * inv;
    extentsSize_ = (hi - lo) * inv;
  }
  return true;
}

}  // namespace engine
