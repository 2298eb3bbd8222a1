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

bool inRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Letters of the right-to-left scripts, whose marks a display string puts in front of them.
bool isRightToLeftLetter(char32_t c) {
  return (inRange(c, 0x0590, 0x08FF) && !TextGenerator::IsCombiningMark(c)) || inRange(c, 0xFB1D, 0xFDFF) ||
         inRange(c, 0xFE70, 0xFEFF);
}

}  // namespace

bool TextGenerator::IsCombiningMark(char32_t c) {
  if (c < 0x0300) return false;
  return inRange(c, 0x0300, 0x036F) || inRange(c, 0x0483, 0x0489) || inRange(c, 0x0591, 0x05BD) ||
         c == 0x05BF || inRange(c, 0x05C1, 0x05C2) || inRange(c, 0x05C4, 0x05C5) || c == 0x05C7 ||
         inRange(c, 0x0610, 0x061A) || inRange(c, 0x064B, 0x065F) || c == 0x0670 ||
         inRange(c, 0x06D6, 0x06DC) || inRange(c, 0x06DF, 0x06E4) || inRange(c, 0x06E7, 0x06E8) ||
         inRange(c, 0x06EA, 0x06ED) || inRange(c, 0x08D3, 0x08E1) || inRange(c, 0x08E3, 0x08FF) ||
         inRange(c, 0x1AB0, 0x1AFF) || inRange(c, 0x1DC0, 0x1DFF) || inRange(c, 0x20D0, 0x20FF) ||
         inRange(c, 0xFE20, 0xFE2F);
}

bool TextGenerator::IsBelowMark(char32_t c) {
  // Kasra, kasratan, hamza below, subscript alef and the other marks written under a letter.
  static constexpr char32_t kSingles[] = {0x0345, 0x061A, 0x064D, 0x0650, 0x0655, 0x0656, 0x065C, 0x065F,
                                          0x06E3, 0x06EA, 0x06ED, 0x08E3, 0x08E6, 0x08E9, 0x08F6};
  if (std::find(std::begin(kSingles), std::end(kSingles), c) != std::end(kSingles)) return true;
  return inRange(c, 0x0316, 0x0319) || inRange(c, 0x031C, 0x0333) || inRange(c, 0x0339, 0x033C) ||
         inRange(c, 0x0347, 0x0349) || inRange(c, 0x034D, 0x034E) || inRange(c, 0x0353, 0x0356) ||
         inRange(c, 0x0359, 0x035A) || inRange(c, 0x08ED, 0x08EF) || inRange(c, 0x08F9, 0x08FA);
}

void TextGenerator::placeMarks(const std::u32string& text, size_t begin, size_t end,
                               const std::vector<float>& penX, Font& font, int pixelSize,
                               std::vector<glm::vec2>& shift) {
  std::u32string marks;
  std::vector<size_t> at;  // index of each mark of `marks` in the text
  std::vector<glm::vec2> offsets;
  const float gap = std::max(1.0f, std::round(float(pixelSize) * 0.06f));
  for (size_t r0 = begin; r0 < end;) {
    if (!IsCombiningMark(text[r0])) {
      ++r0;
      continue;
    }
    size_t r1 = r0;
    while (r1 < end && IsCombiningMark(text[r1])) ++r1;
    // The run's letter, and its marks in logical order (the order they stack in).
    size_t base = std::string::npos;
    marks.clear();
    at.clear();
    if (r1 < end && isRightToLeftLetter(text[r1])) {
      base = r1;
      for (size_t k = r1; k-- > r0;) marks.push_back(text[k]), at.push_back(k);
    } else if (r0 > begin && text[r0 - 1] != U'\n') {
      base = r0 - 1;
      for (size_t k = r0; k < r1; ++k) marks.push_back(text[k]), at.push_back(k);
    }
    if (base != std::string::npos) {
      // A shadda sits on the letter and the vowel on the shadda, whichever was typed first.
      for (size_t m = 1; m < marks.size(); ++m)
        if (marks[m] == 0x0651 && !IsBelowMark(marks[m - 1]))
          for (size_t k = m; k > 0 && marks[k - 1] != 0x0651; --k)
            std::swap(marks[k], marks[k - 1]), std::swap(at[k], at[k - 1]);
      font.MarkOffsets(text[base], marks, pixelSize, offsets);
      const GlyphInfo baseGlyph = font.glyph(text[base], pixelSize);
      const bool baseBlank = baseGlyph.atlasWidth == 0;
      const float left = baseBlank ? 0 : baseGlyph.minX,
                  right = baseBlank ? baseGlyph.advance : baseGlyph.maxX;
      const float baseTop = baseBlank ? 0 : baseGlyph.maxY, baseBottom = baseBlank ? 0 : baseGlyph.minY;
      // The marks placed so far on each side, as one box relative to the letter's pen.
      struct Stack {
        bool any = false;
        float minX = 0, maxX = 0, outer = 0;  // outer: top of the marks above, bottom of those below
      } up, down;
      for (size_t m = 0; m < marks.size(); ++m) {
        const GlyphInfo& g = font.glyph(marks[m], pixelSize);
        if (g.atlasWidth == 0) continue;
        const bool below = IsBelowMark(marks[m]);
        Stack& stack = below ? down : up;
        glm::vec2 pen;  // relative to the letter's pen
        if (!std::isnan(offsets[m].x)) {
          pen = glm::round(offsets[m]);
        } else {
          // No anchor: centred over the letter's box, outside it and outside the marks
          // already there.
          pen.x = std::round((left + right - g.minX - g.maxX) * 0.5f);
          pen.y = below ? std::min(baseBottom, stack.any ? stack.outer : baseBottom) - gap - g.maxY
                        : std::max(baseTop, stack.any ? stack.outer : baseTop) + gap - g.minY;
        }
        // Fonts that place a second mark at the letter's anchor again (they draw the pair
        // as one glyph of their own, which a glyph per character cannot show) would put it
        // through the first: it goes on top of it instead.
        const bool overlaps = stack.any && pen.x + g.minX < stack.maxX && pen.x + g.maxX > stack.minX;
        if (overlaps && !below && pen.y + g.minY < stack.outer + gap) pen.y = stack.outer + gap - g.minY;
        if (overlaps && below && pen.y + g.maxY > stack.outer - gap) pen.y = stack.outer - gap - g.maxY;
        if (!stack.any) {
          stack = {true, pen.x + g.minX, pen.x + g.maxX, below ? pen.y + g.minY : pen.y + g.maxY};
        } else {
          stack.minX = std::min(stack.minX, pen.x + g.minX);
          stack.maxX = std::max(stack.maxX, pen.x + g.maxX);
          stack.outer = below ? std::min(stack.outer, pen.y + g.minY) : std::max(stack.outer, pen.y + g.maxY);
        }
        shift[at[m]] = {penX[base] + pen.x - penX[at[m]], pen.y};
      }
    }
    r0 = r1;
  }
}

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
    size_t i = lineStart, breakAt = std::string::npos, end = n, lastLetter = std::string::npos;
    for (; i < n; ++i) {
      const char32_t c = text[i];
      if (c == U'\n') {
        end = i + 1;
        break;
      }
      const bool mark = IsCombiningMark(c);
      float adv = mark ? 0.0f : font->glyph(c, pixelSize).advance;
      if (!mark && lastLetter != std::string::npos) adv += font->kerning(text[lastLetter], c, pixelSize);
      if (wrap && !mark && !isSpace(c) && lastLetter != std::string::npos && x + adv > maxWidth + 0.01f) {
        // Break after the last space of the line, or inside a word too long for it; the
        // marks standing in front of a right-to-left letter go down with it.
        end = breakAt != std::string::npos ? breakAt : i;
        if (breakAt == std::string::npos && isRightToLeftLetter(c))
          while (end > lastLetter + 1 && IsCombiningMark(text[end - 1])) --end;
        break;
      }
      if (!mark) lastLetter = i;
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
  std::vector<glm::vec2> markShift(n, glm::vec2(0));
  for (size_t l = 0; l < kept; ++l) {
    const Line& line = lines[l];
    const float lineTop = top - float(l) * lineStep;
    const float baseline = lineTop - metrics.ascent;
    float x0 = column == 0   ? left
               : column == 1 ? left + (rectW - line.width) * 0.5f
                             : left + rectW - line.width;
    x0 = std::round(x0);
    lines_.push_back({int(line.start), lineHeight * inv, lineTop * inv});
    placeMarks(text, line.start, line.end, penX, *font, pixelSize, markShift);
    for (size_t k = line.start; k < line.end; ++k) {
      const GlyphInfo& g = font->glyph(text[k], pixelSize);
      const float pen = x0 + penX[k];
      const glm::vec2 move = markShift[k];
      chars_.push_back({{pen * inv, baseline * inv}, advance[k] * inv});
      const bool blank = g.atlasWidth == 0 || g.atlasHeight == 0;
      const float qx0 = blank ? pen : pen + move.x + g.minX, qx1 = blank ? pen : pen + move.x + g.maxX;
      const float qy0 = blank ? baseline : baseline + move.y + g.minY;
      const float qy1 = blank ? baseline : baseline + move.y + g.maxY;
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
