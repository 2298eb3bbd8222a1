/*
 * Builds the mesh of a text label, taking a separate path when the text contains Arabic letters.
 * OnPopulateMesh shapes the words, lays them out to find the line breaks, rebuilds each line in
 * reversed word order and lays out the result. It also records the font, canvas scale and font
 * texture revision it used, which meshStale compares later to decide on a rebuild. Text without
 * Arabic letters goes through the base class for both drawing and staleness.
 */
#include "src/localization/arabic_text.h"

#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "src/localization/arabic_utiles.h"
#include "src/util/utiles.h"

namespace hikaya {

HIKAYA_REFLECT(ArabicText, engine::Text) {}

namespace {

// Writes UTF-8, with one to four bytes depending on the code point's range. U+0627 takes the
// two-byte branch and becomes D8 A7; U+FEF5 takes the three-byte one and becomes EF BB B5.
std::string Encode(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    const uint32_t cp = c;
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace

ArabicText::ArabicText() : m_TempVerts(4) {}

float ArabicText::canvasScale() const {
  engine::Canvas* c = canvas();
  return c ? c->rootCanvas()->scaleFactor() : 1.0f;
}

std::string ArabicText::ShapeWords(const std::string& logical) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t space = logical.find(' ', start);
    const std::string word =
        logical.substr(start, space == std::string::npos ? std::string::npos : space - start);
    // Two spaces in a row give an empty piece between them, which is passed over unshaped while
    // both spaces are kept.
    out += word.empty() ? word : ArabicUtiles::ToArabic(word);
    if (space == std::string::npos) break;
    out += ' ';
    start = space + 1;
  }
  return out;
}

std::string ArabicText::RebuildLines(const std::u32string& shaped, const std::vector<int>& lineStarts) {
  std::string built;
  const int count = int(shaped.size());
  // Lines are taken last to first and each is put in front of the result, so the top line stays on
  // top. With starts {0, 5} and 9 characters, [5, 9) is built first, then [0, 5) and a line break
  // go before it.
  for (int line = int(lineStarts.size()) - 1; line >= 0; --line) {
    // Clamping keeps begin and end within the text and in order, so the substring call cannot go
    // out of range or get a negative length.
    const int begin = std::min(std::max(lineStarts[size_t(line)], 0), count);
    const int end = line + 1 < int(lineStarts.size())
                        ? std::min(std::max(lineStarts[size_t(line) + 1], begin), count)
                        : count;
    // The cut is made on code points because the line starts count characters, not bytes; encoding
    // comes afterwards.
    const std::string flipped = UTILES::FlipWords(Encode(shaped.substr(size_t(begin), size_t(end - begin))));
    built = line == int(lineStarts.size()) - 1 ? flipped : flipped + "\n" + built;
  }
  return built;
}

std::string ArabicText::shownText() {
  // This call is needed for its side effect: a rebuild sets builtArabic_ and shown_, which the
  // next line reads.
  quads();
  return builtArabic_ ? shown_ : text();
}

bool ArabicText::meshStale() const {
  if (!builtArabic_) return Text::meshStale();
  const engine::Font* f = font();
  if (f != builtFont_ || canvasScale() != builtScale_) return true;
  return f && builtRevision_ != f->textureRevision();
}

void ArabicText::OnPopulateMesh(std::vector<engine::UIQuad>& out, const engine::Rect& rect) {
  // Cleared first, so that leaving early without a font or with plain text hands the staleness
  // check back to the base class.
  builtArabic_ = false;
  engine::Font* f = font();
  if (!f) return;
  if (!UTILES::IsArabic(text())) {
    Text::OnPopulateMesh(out, rect);
    return;
  }
  builtArabic_ = true;
  builtFont_ = f;
  builtScale_ = canvasScale();
  // Markup tags would be shaped and mirrored like words; the layout takes the text without them.
  engine::TextGenerationSettings settings = GetGenerationSettings(rect.size());
  settings.richText = false;
  engine::TextGenerator& generator = textGenerator();

  const std::string shaped = ShapeWords(supportRichText() ? displayText() : text());
  // The first layout only finds the line breaks, so it keeps every line: a truncated one
  // would push the words of the dropped lines into the last kept line. The second layout
  // truncates from the bottom as configured, and the first line is on top.
  engine::TextGenerationSettings breaking = settings;
  breaking.verticalOverflow = engine::VerticalWrapMode::Overflow;
  if (!generator.Populate(shaped, breaking)) return;
  std::vector<int> starts;
  for (const engine::UILineInfo& line : generator.lines()) starts.push_back(line.startCharIdx);
  shown_ = RebuildLines(engine::TextGenerator::DecodeUtf8(shaped), starts);

  if (!generator.Populate(shown_, settings)) return;
  // Read after both layouts, so a font texture change they cause themselves does not make this
  // mesh look stale.
  builtRevision_ = f->textureRevision();
  AppendGeneratorQuads(generator, out);
}

}  // namespace hikaya
