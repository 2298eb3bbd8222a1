/*
 * Loads font files and turns characters into glyph images packed in one atlas texture per pixel
 * size. A face is opened the first time its size is asked for, and glyph() rasterises, crops and
 * packs a character once, then answers from the face's map. New pixels are only marked dirty;
 * atlas() uploads them, so it has to be called after the glyphs of a text were requested and
 * before drawing. When an atlas grows, the revision rises and textureRebuilt tells listeners that
 * UVs they computed are stale. Mark placement runs separately through HarfBuzz and is cached in
 * font units.
 */
#include "engine/text/font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

constexpr int kAtlasWidth = 512;
constexpr int kAtlasStartHeight = 128;
constexpr int kAtlasMaxHeight = 8192;
constexpr int kGlyphPadding = 1;  // transparent pixels between glyphs so bilinear sampling never bleeds

// The answer is kept in a static, so a failed start is logged once and not tried again in this
// process.
bool ttfReady() {
  static bool ready = [] {
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    Debug::LogError(std::string("Font: cannot start the font rasteriser: ") + TTF_GetError());
    return false;
  }();
  return ready;
}

bool isFile(const std::filesystem::path& p) {
  // The error_code overload reports a missing or unreadable path as false instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

// Everything that depends on one pixel size: the open fonts, their metrics, the atlas and the
// glyphs packed into it. It owns both font handles and closes them when destroyed.
struct Font::Face {
  TTF_Font* ttf = nullptr;
  // Characters the font lacks are drawn from DejaVuSans at the same size: the Arabic font
  // has no Latin letters, and a title mixing both must not show boxes.
  TTF_Font* fallback = nullptr;
  bool fallbackTried = false;
  int size = 0;
  FontMetrics metrics;
  std::unique_ptr<Texture> atlas;
  std::unordered_map<char32_t, GlyphInfo> glyphs;
  int shelfX = 0, shelfY = 0, shelfHeight = 0;  // packing from the bottom row upwards
  bool dirty = false;                           // glyphs added since the last upload

  ~Face() {
    if (ttf) TTF_CloseFont(ttf);
    if (fallback) TTF_CloseFont(fallback);
  }
};

// The font file read by HarfBuzz, only to find where its marks attach; drawing stays with
// SDL_ttf. Positions come in font units and are scaled to the pixel size asked for.
struct Font::Shaper {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  float unitsPerEm = 1000;
  bool hasMarkPositioning = false;
  hb_buffer_t* buffer = nullptr;
  struct Answer {
    bool placed = false;
    std::vector<glm::vec2> offsets;  // font units
  };
  // Failed placements are stored too, so a combination the font cannot place is shaped only once.
  // One entry serves all pixel sizes because the offsets are unscaled.
  std::unordered_map<std::u32string, Answer> answers;  // key: base then marks

  ~Shaper() {
    if (buffer) hb_buffer_destroy(buffer);
    if (font) hb_font_destroy(font);
    if (face) hb_face_destroy(face);
    if (blob) hb_blob_destroy(blob);
  }
};

Font::Font(std::string path, std::string name) : Object(std::move(name)), path_(std::move(path)) {}

Font::~Font() = default;

// Tells only whether a path was given; the file itself is opened later, in face().
bool Font::valid() const { return !path_.empty(); }

Font* Font::LoadFromFile(const std::string& path) {
  if (!ttfReady()) return nullptr;
  if (!isFile(path)) {
    Debug::LogError("Font: no font file at " + path);
    return nullptr;
  }
  // Opening once here catches files that are not fonts before anyone lays text out with them.
  TTF_Font* probe = TTF_OpenFont(path.c_str(), 16);
  if (!probe) {
    Debug::LogError("Font: cannot read " + path + ": " + TTF_GetError());
    return nullptr;
  }
  TTF_CloseFont(probe);
  return Object::Create<Font>(path, std::filesystem::path(path).stem().string());
}

// Builds a list of candidate files and returns the first that exists, or an empty string. The
// resource folders come before the system ones, so a bundled font wins over an installed one of
// the same name.
std::string Font::ResolvePath(const std::string& name) {
  // Names come from data files: they pick a file inside the font folders, never a path.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/' ||
      name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    return {};
  std::string file = name;
  if (name == "Arial" || name == "LegacyRuntime" || name == "Arial.ttf" || name == "LegacyRuntime.ttf")
    file = "DejaVuSans";
  const std::filesystem::path res = Paths::ResourcesPath();
  // Only .ttf and .otf count as extensions: "Title.v2" is looked up as "Title.v2.ttf" and then
  // "Title.v2.otf".
  const bool hasExtension =
      std::filesystem::path(file).has_extension() && (file.ends_with(".ttf") || file.ends_with(".otf"));
  std::vector<std::filesystem::path> candidates;
  auto addAll = [&](const std::filesystem::path& dir) {
    if (hasExtension) {
      candidates.push_back(dir / file);
    } else {
      candidates.push_back(dir / (file + ".ttf"));
      candidates.push_back(dir / (file + ".otf"));
    }
  };
  if (!res.empty()) {
    addAll(res / "Fonts");
    addAll(res);
  }
  addAll("/usr/share/fonts/truetype/dejavu");
  addAll("/usr/share/fonts/truetype/noto");
  addAll("/usr/share/fonts/opentype/noto");
  for (auto& c : candidates)
    if (isFile(c)) return c.string();
  return {};
}

// Only successful loads are cached. An unknown name is searched for and logged again on each call,
// and an entry whose reference no longer holds a font is loaded afresh.
Font* Font::Find(const std::string& name) {
  static std::unordered_map<std::string, Ref<Font>> cache;
  if (auto it = cache.find(name); it != cache.end() && it->second) return it->second.get();
  const std::string path = ResolvePath(name);
  if (path.empty()) {
    Debug::LogError("Font not found: " + name);
    return nullptr;
  }
  Font* font = LoadFromFile(path);
  if (!font) return nullptr;
  // The font carries the name it was asked for, which can differ from the file stem LoadFromFile
  // gave it: "Arial" stays "Arial" although DejaVuSans is loaded.
  font->setName(name);
  cache[name] = font;
  return font;
}

// Faces ---------------------------------------------------------------------------------------------

Font::Face* Font::face(int pixelSize) {
  // atlas() clamps with the same bounds before its lookup; the two must agree, or a size such as
  // 600, stored here under 512, would not be found there.
  pixelSize = std::clamp(pixelSize, 1, 512);
  if (auto it = faces_.find(pixelSize); it != faces_.end()) return it->second.get();
  if (!ttfReady()) return nullptr;
  auto f = std::make_unique<Face>();
  f->size = pixelSize;
  f->ttf = TTF_OpenFont(path_.c_str(), pixelSize);
  if (!f->ttf) {
    Debug::LogError(
        "Font: cannot open " + path_ + " at size " + std::to_string(pixelSize) + ": " + TTF_GetError(), this);
    return nullptr;
  }
  f->metrics.ascent = float(TTF_FontAscent(f->ttf));
  // SDL_ttf gives the descent as a negative number below the baseline; flipping the sign stores -5
  // as 5.
  f->metrics.descent = float(-TTF_FontDescent(f->ttf));
  f->metrics.lineHeight = float(TTF_FontLineSkip(f->ttf));
  f->atlas = std::make_unique<Texture>(kAtlasWidth, kAtlasStartHeight, TextureFormat::RGBA32, false,
                                       name() + " " + std::to_string(pixelSize));
  f->atlas->setHideFlags(HideFlags::HideAndDontSave);
  // The face lives on the heap behind a unique_ptr, so this pointer stays good after the move and
  // when the map later gains other sizes.
  Face* raw = f.get();
  faces_[pixelSize] = std::move(f);
  return raw;
}

FontMetrics Font::metrics(int pixelSize) {
  Face* f = face(pixelSize);
  return f ? f->metrics : FontMetrics{};
}

// Never opens a face: the result is null until metrics(), glyph() or another call has created this
// size. Pending glyphs are uploaded here, so a batch of new characters costs one Apply().
Texture* Font::atlas(int pixelSize) {
  auto it = faces_.find(std::clamp(pixelSize, 1, 512));
  if (it == faces_.end()) return nullptr;
  Face& f = *it->second;
  if (f.dirty) {
    f.dirty = false;
    f.atlas->Apply();
  }
  return f.atlas.get();
}

// Asks this font alone, at a size picked only to have a face open. The fallback is not consulted,
// so false can come back for a character that glyph() still draws from DejaVuSans.
bool Font::HasCharacter(char32_t codepoint) {
  Face* f = face(16);
  return f && TTF_GlyphIsProvided32(f->ttf, Uint32(codepoint)) != 0;
}

float Font::kerning(char32_t left, char32_t right, int pixelSize) {
  Face* f = face(pixelSize);
  if (!f) return 0;
  return float(TTF_GetFontKerningSizeGlyphs32(f->ttf, Uint32(left), Uint32(right)));
}

Font::Shaper* Font::shaper() {
  // Set before the attempt, so a file HarfBuzz cannot load gives null from then on without being
  // read again.
  if (shaperTried_) return shaper_.get();
  shaperTried_ = true;
  auto sh = std::make_unique<Shaper>();
  sh->blob = hb_blob_create_from_file_or_fail(path_.c_str());
  if (!sh->blob) return nullptr;
  sh->face = hb_face_create(sh->blob, 0);
  sh->font = hb_font_create(sh->face);
  sh->buffer = hb_buffer_create();
  // MarkOffsets divides by this value, so it is kept at one or more.
  sh->unitsPerEm = float(std::max(1u, hb_face_get_upem(sh->face)));
  sh->hasMarkPositioning = hb_ot_layout_has_positioning(sh->face) != 0;
  shaper_ = std::move(sh);
  return shaper_.get();
}

// Fills offsets with one entry per mark, in pixels relative to the base's origin, and returns true
// when at least one mark was placed. Entries the font gave no position for are NaN even then, so
// callers must test each one before using it.
bool Font::MarkOffsets(char32_t base, std::u32string_view marks, int pixelSize,
                       std::vector<glm::vec2>& offsets) {
  constexpr float kUnplaced = std::numeric_limits<float>::quiet_NaN();
  offsets.assign(marks.size(), glm::vec2(kUnplaced));
  Shaper* sh = shaper();
  if (!sh || !sh->hasMarkPositioning || marks.empty()) return false;
  std::u32string key(1, base);
  key.append(marks);
  auto it = sh->answers.find(key);
  if (it == sh->answers.end()) {
    Shaper::Answer answer;
    hb_buffer_t* buf = sh->buffer;
    hb_buffer_clear_contents(buf);
    // At this level HarfBuzz does not merge a mark's cluster into its base's, so each cluster
    // value remains the character's index in key and can be used to look it up below.
    hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
    for (size_t i = 0; i < key.size(); ++i) hb_buffer_add(buf, hb_codepoint_t(key[i]), unsigned(i));
    hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
    hb_buffer_guess_segment_properties(buf);
    // Only positioning: the letter arrives in its presentation form already, and a
    // substituted glyph could not be drawn from the glyph of its character.
    static const hb_feature_t kOff[] = {
        {HB_TAG('c', 'c', 'm', 'p'), 0, 0, ~0u}, {HB_TAG('l', 'o', 'c', 'l'), 0, 0, ~0u},
        {HB_TAG('r', 'l', 'i', 'g'), 0, 0, ~0u}, {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
        {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u}, {HB_TAG('c', 'a', 'l', 't'), 0, 0, ~0u},
        {HB_TAG('i', 'n', 'i', 't'), 0, 0, ~0u}, {HB_TAG('m', 'e', 'd', 'i'), 0, 0, ~0u},
        {HB_TAG('f', 'i', 'n', 'a'), 0, 0, ~0u}, {HB_TAG('i', 's', 'o', 'l'), 0, 0, ~0u},
        {HB_TAG('m', 'e', 'd', '2'), 0, 0, ~0u}, {HB_TAG('f', 'i', 'n', '2'), 0, 0, ~0u},
        {HB_TAG('f', 'i', 'n', '3'), 0, 0, ~0u}, {HB_TAG('m', 's', 'e', 't'), 0, 0, ~0u},
        {HB_TAG('c', 'u', 'r', 's'), 0, 0, ~0u}, {HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
        {HB_TAG('d', 'l', 'i', 'g'), 0, 0, ~0u},
    };
    hb_shape(sh->font, buf, kOff, sizeof kOff / sizeof kOff[0]);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    // The offsets are usable only if shaping left one glyph per character, each being the
    // character's plain glyph. If any was merged or substituted, the whole answer stays unplaced,
    // since drawing works from single characters.
    bool sameGlyphs = count == key.size();
    std::vector<glm::vec2> pen(key.size(), glm::vec2(0));
    std::vector<bool> moved(key.size(), false);
    float x = 0;
    for (unsigned g = 0; sameGlyphs && g < count; ++g) {
      const unsigned c = info[g].cluster;
      hb_codepoint_t nominal = 0;
      if (c >= key.size() || !hb_font_get_nominal_glyph(sh->font, hb_codepoint_t(key[c]), &nominal) ||
          nominal != info[g].codepoint) {
        sameGlyphs = false;
        break;
      }
      // Stored by cluster and not by output position, because right-to-left text comes out in
      // visual order, with marks ahead of their base.
      pen[c] = {x + float(pos[g].x_offset), float(pos[g].y_offset)};
      moved[c] = pos[g].x_offset != 0 || pos[g].y_offset != 0;
      x += float(pos[g].x_advance);
    }
    answer.offsets.assign(marks.size(), glm::vec2(kUnplaced));
    if (sameGlyphs) {
      for (size_t m = 0; m < marks.size(); ++m) {
        if (!moved[m + 1]) continue;  // left where it was: the font has no anchor for it here
        // Subtracting the base's pen makes the result independent of advances. If the base sits at
        // 0 and advances 600, a following mark with x_offset -350 has its pen at 250, so its
        // offset is 250 units.
        answer.offsets[m] = pen[m + 1] - pen[0];
        answer.placed = true;
      }
    }
    it = sh->answers.emplace(std::move(key), std::move(answer)).first;
  }
  if (!it->second.placed) return false;
  // At 1000 units per em and 20 pixels the scale is 0.02, so 250 units become 5 pixels. NaN
  // entries stay NaN through the multiplication.
  const float scale = float(std::clamp(pixelSize, 1, 512)) / sh->unitsPerEm;
  for (size_t m = 0; m < marks.size(); ++m) offsets[m] = it->second.offsets[m] * scale;
  return true;
}

void Font::RequestCharacters(const std::u32string& text, int pixelSize) {
  for (char32_t c : text) glyph(c, pixelSize);
  atlas(pixelSize);  // one upload for all the new glyphs
}

// Returns the cached glyph or makes it now. References into the map survive later insertions, so a
// caller may hold one while asking for more glyphs. Failed and blank glyphs are cached as well and
// are not attempted again.
const GlyphInfo& Font::glyph(char32_t codepoint, int pixelSize) {
  static const GlyphInfo none;
  Face* f = face(pixelSize);
  if (!f) return none;
  if (auto it = f->glyphs.find(codepoint); it != f->glyphs.end()) return it->second;

  GlyphInfo g;
  g.provided = TTF_GlyphIsProvided32(f->ttf, Uint32(codepoint)) != 0;
  TTF_Font* source = f->ttf;
  float sourceAscent = f->metrics.ascent;
  if (!g.provided && codepoint >= 0x20) {
    // The fallback is opened at most once per face, on the first character the main font lacks,
    // and is skipped when this font is itself the fallback file.
    if (!f->fallbackTried) {
      f->fallbackTried = true;
      const std::string fallbackPath = ResolvePath("DejaVuSans");
      if (!fallbackPath.empty() && fallbackPath != path_)
        f->fallback = TTF_OpenFont(fallbackPath.c_str(), f->size);
    }
    if (f->fallback && TTF_GlyphIsProvided32(f->fallback, Uint32(codepoint))) {
      source = f->fallback;
      sourceAscent = float(TTF_FontAscent(f->fallback));
      g.provided = true;
    }
  }
  if (codepoint == U'\n' || codepoint == U'\r' || codepoint < 0x20) {
    // Line breaks and other controls take no room; a tab is four spaces.
    if (codepoint == U'\t') g.advance = 4 * glyph(U' ', pixelSize).advance;
    return f->glyphs[codepoint] = g;
  }
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(source, Uint32(codepoint), &minx, &maxx, &miny, &maxy, &advance) == 0)
    g.advance = float(advance);
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(source, Uint32(codepoint), SDL_Color{255, 255, 255, 255});
  SDL_Surface* surface = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (rendered) SDL_FreeSurface(rendered);
  // The advance measured above is kept, so a glyph that fails to render still takes up its room in
  // the line.
  if (!surface) return f->glyphs[codepoint] = g;

  // The rasteriser draws into a cell as tall as the font with the baseline at the ascent;
  // crop to the inked pixels and remember where they sit relative to pen and baseline.
  int left = surface->w, right = -1, top = surface->h, bottom = -1;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      if (row[x * 4 + 3] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) {  // blank (a space)
    SDL_FreeSurface(surface);
    return f->glyphs[codepoint] = g;
  }
  const int w = right - left + 1, h = bottom - top + 1;
  // A glyph reaching left of the pen has its cell shifted right by that amount. With minx = -2 and
  // ink starting in column 0, penX is 2 and minX becomes -2; a width of 8 then gives maxX 6.
  const int penX = std::max(0, -minx);
  bool grew = false;
  const bool cellHasBaselineAtAscent = surface->h == TTF_FontHeight(source);
  g.minX = float(left - penX);
  g.maxX = g.minX + float(w);
  // Rows count downwards while glyph coordinates go up from the baseline. With an ascent of 15,
  // ink from row 4 and a height of 11, maxY is 11 and minY 0. When the cell is not exactly the
  // font's height, the row says nothing reliable about the baseline, so the reported maxy is used.
  g.maxY = cellHasBaselineAtAscent ? sourceAscent - float(top) : float(maxy);
  g.minY = g.maxY - float(h);

  // Shelf packing from the bottom up: growing the atlas adds rows at the top, so glyphs
  // already placed keep their pixel rectangles (only their UVs change).
  Texture& atlas = *f->atlas;
  // With shelfX at 505, a glyph 8 wide needs 505 + 8 + 1 = 514 of 512 columns, so it starts a new
  // shelf. That shelf begins above the tallest glyph of the previous one plus the padding.
  if (f->shelfX + w + kGlyphPadding > atlas.width()) {
    f->shelfX = 0;
    f->shelfY += f->shelfHeight + kGlyphPadding;
    f->shelfHeight = 0;
  }
  if (w + kGlyphPadding > atlas.width()) {
    Debug::LogWarning("Font: glyph wider than the atlas, drawn blank", this);
    SDL_FreeSurface(surface);
    return f->glyphs[codepoint] = g;
  }
  // Loops because one doubling may not make enough room for a tall glyph. From 128 rows the height
  // can double six times, to 8192, before further glyphs are drawn blank.
  while (f->shelfY + h + kGlyphPadding > atlas.height()) {
    if (atlas.height() * 2 > kAtlasMaxHeight) {
      Debug::LogWarning("Font: glyph atlas full at size " + std::to_string(pixelSize) + ", glyph drawn blank",
                        this);
      SDL_FreeSurface(surface);
      return f->glyphs[codepoint] = g;
    }
    // The pixels are copied out before the texture is resized and written back at the same
    // coordinates, which keeps the stored atlasX and atlasY of earlier glyphs correct.
    std::vector<Color32> old = atlas.GetPixels32();
    const int oldHeight = atlas.height();
    atlas.Reinitialize(atlas.width(), oldHeight * 2, TextureFormat::RGBA32, false);
    atlas.SetPixels32(0, 0, atlas.width(), oldHeight, old.data());
    // The same pixel rectangle now covers half the share of the height, so V coordinates computed
    // before this point no longer fit.
    ++revision_;
    grew = true;
  }
  g.atlasX = f->shelfX;
  g.atlasY = f->shelfY;
  g.atlasWidth = w;
  g.atlasHeight = h;
  // The surface's first row is the top one and the atlas counts from the bottom, so rows are
  // flipped: for h = 10, source row 0 goes to block row 9.
  std::vector<Color32> block(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(top + y) * size_t(surface->pitch);
    for (int x = 0; x < w; ++x) {
      // White ink, coverage in alpha: the vertex colour tints it.
      block[size_t(h - 1 - y) * size_t(w) + size_t(x)] = {255, 255, 255, row[(left + x) * 4 + 3]};
    }
  }
  atlas.SetPixels32(g.atlasX, g.atlasY, w, h, block.data());
  f->dirty = true;
  f->shelfX += w + kGlyphPadding;
  f->shelfHeight = std::max(f->shelfHeight, h);
  SDL_FreeSurface(surface);
  const GlyphInfo& stored = f->glyphs[codepoint] = g;
  // Sent only after the glyph is stored and the shelf has moved on, so a listener that lays its
  // text out again finds this character in the map instead of packing it a second time.
  if (grew) textureRebuilt().Invoke(this);
  return stored;
}

CallbackList<Font*>& Font::textureRebuilt() {
  // One list serves all fonts; the argument tells listeners whose atlas grew.
  static CallbackList<Font*> list;
  return list;
}

}  // namespace engine
