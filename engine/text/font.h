#pragma once
// Fonts: a TrueType file rasterised by SDL_ttf at any pixel size. Glyphs are cached per
// size in one atlas texture per size (white, coverage in alpha; the vertex colour tints
// it). When an atlas fills up it grows, which moves UVs: the font's textureRevision()
// changes and text built before must be populated again.
//
// Lookup by name (Font::Find) tries, in order: the resource folder ("Fonts/<name>.ttf",
// "Fonts/<name>.otf", "<name>.ttf", "<name>.otf"), then the installed font folders
// (/usr/share/fonts/truetype/dejavu, /usr/share/fonts/truetype/noto,
// /usr/share/fonts/opentype/noto). "Arial" and "LegacyRuntime", the names scenes use for
// "the default font", mean DejaVuSans. Arabic text arrives as presentation forms
// (U+FB50–U+FDFF, U+FE70–U+FEFF), so an Arabic font must carry them: NotoNaskhArabic does.

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {

class Texture;

struct GlyphInfo {
  bool provided = false;  // the font has this character
  float advance = 0;      // pixels
  // Quad relative to the pen on the baseline, pixels, y up.
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Atlas pixel rectangle (origin bottom-left); empty for blank glyphs.
  int atlasX = 0, atlasY = 0, atlasWidth = 0, atlasHeight = 0;
};

struct FontMetrics {
  float ascent = 0;      // pixels above the baseline
  float descent = 0;     // pixels below the baseline, positive
  float lineHeight = 0;  // baseline to baseline
};

class Font : public Object {
 public:
  ~Font() override;

  // Loads a font file (TTF/OTF). Missing or unreadable file: none, error logged.
  static Font* LoadFromFile(const std::string& path);
  // By name, see above. Fonts found are cached by name for the life of the process
  // (until destroyed). Not found: none and the error "Font not found: <name>".
  static Font* Find(const std::string& name);
  // The file a name resolves to, or empty.
  static std::string ResolvePath(const std::string& name);

  const std::string& path() const { return path_; }

  // Glyphs at a pixel size (1..512). Loads the size on first use.
  FontMetrics metrics(int pixelSize);
  // Makes sure the glyphs of the code points are in the atlas of that size.
  void RequestCharacters(const std::u32string& text, int pixelSize);
  const GlyphInfo& glyph(char32_t codepoint, int pixelSize);
  bool HasCharacter(char32_t codepoint);
  float kerning(char32_t left, char32_t right, int pixelSize);
  // Where combining marks sit on a letter, from the font's own mark anchors (mark-to-base
  // and mark-to-mark positioning): for each mark, in logical order, the offset of its pen
  // from the letter's pen, pixels, y up, written into `offsets`. A mark the font does not
  // place gets NaN, which tells the caller to place it itself; false when the font places
  // none of them (no anchors, a character drawn from the fallback font, a glyph the font
  // would substitute). Answers are cached per size.
  bool MarkOffsets(char32_t base, std::u32string_view marks, int pixelSize, std::vector<glm::vec2>& offsets);
  // The atlas of a size (none before the size was used), its new glyphs uploaded.
  Texture* atlas(int pixelSize);
  // Changes whenever an atlas grows (glyph UVs move).
  uint64_t textureRevision() const { return revision_; }
  // Raised with the font after one of its atlases grew. It can fire in the middle of a
  // Populate, so a text component that rebuilds in response must guard against rebuilding
  // from inside its own build; checking textureRevision() before drawing is the calm way.
  static CallbackList<Font*>& textureRebuilt();

  // Internal.
  struct Face;
  explicit Font(std::string path, std::string name = {});
  bool valid() const;

 private:
  Face* face(int pixelSize);
  struct Shaper;
  Shaper* shaper();
  std::string path_;
  std::unique_ptr<Shaper> shaper_;
  bool shaperTried_ = false;
  std::map<int, std::unique_ptr<Face>> faces_;
  uint64_t revision_ = 0;
};

}  // namespace engine
