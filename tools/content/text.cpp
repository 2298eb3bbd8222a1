/*
 * Breaks text into lines that fit a box, renders them with SDL_ttf and paints them onto a cairo
 * page. Draw tries sizes from large to small, taking its lines from Wrap and handing the first set
 * that fits to Paint, while DrawNumber goes to Paint directly. The four fonts are shared and carry
 * their size and direction as state, so measuring and rendering happen under the mutex. Open must
 * have succeeded before text is set, and it takes no lock itself, so it has to finish before
 * threads share the object.
 */
#include "text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <sstream>

namespace content {

bool Typesetter::Open(const std::filesystem::path& fontDir, std::string& error) {
  // The flag keeps a second attempt after a failed font from starting SDL_ttf again, which the
  // destructor's single TTF_Quit would not balance.
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
      return false;
    }
    ttfStarted_ = true;
  }
  // Rows and columns follow the [arabic][bold] order of fonts_.
  const char* files[2][2] = {{"dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans-Bold.ttf"},
                             {"noto/NotoNaskhArabic-Regular.ttf", "noto/NotoNaskhArabic-Bold.ttf"}};
  for (int arabic = 0; arabic < 2; ++arabic)
    for (int bold = 0; bold < 2; ++bold) {
      const std::filesystem::path path = fontDir / files[arabic][bold];
      // The 40 is only an opening size; Font sets the wanted one before each use.
      TTF_Font* font = TTF_OpenFont(path.string().c_str(), 40);
      if (!font) {
        error = "cannot open font " + path.string() + ": " + TTF_GetError();
        return false;
      }
      if (arabic) {
        TTF_SetFontDirection(font, TTF_DIRECTION_RTL);
        TTF_SetFontScriptName(font, "Arab");
      }
      fonts_[arabic][bold] = font;
    }
  return true;
}

// Entries are null where Open failed or never ran, hence the check.
Typesetter::~Typesetter() {
  for (auto& pair : fonts_)
    for (TTF_Font* font : pair)
      if (font) TTF_CloseFont(font);
  if (ttfStarted_) TTF_Quit();
}

// Changes the shared font, so the caller must hold mutex_ until it has finished measuring or
// rendering at this size.
TTF_Font* Typesetter::Font(bool arabic, bool bold, int size) {
  TTF_Font* font = fonts_[arabic][bold];
  TTF_SetFontSize(font, size);
  return font;
}

// Fills each line greedily. Reading by words folds every run of whitespace, line breaks included,
// into one space. Text without words also gives an empty result.
std::vector<std::string> Typesetter::Wrap(const std::string& text, bool arabic, bool bold, int size, double width) {
  std::lock_guard<std::mutex> lock(mutex_);
  TTF_Font* font = Font(arabic, bold, size);
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  // A failed measurement counts as not fitting.
  auto fits = [&](const std::string& s) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, s.c_str(), &w, &h) == 0 && w <= width;
  };
  while (words >> word) {
    const std::string longer = line.empty() ? word : line + " " + word;
    if (fits(longer)) {
      line = longer;
      continue;
    }
    if (line.empty()) return {};  // one word wider than the box
    lines.push_back(line);
    line = word;
    // The word was measured only together with the line before it, so it needs its own check
    // against the width.
    if (!fits(line)) return {};
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

namespace {

// SDL_ttf's blended lines are straight-alpha ARGB; cairo wants premultiplied.
cairo_surface_t* ToCairo(SDL_Surface* line) {
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return nullptr;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb->w, argb->h);
  // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards.
  cairo_surface_flush(out);
  unsigned char* dst = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < argb->h; ++y) {
    // Rows are found by pitch and stride because either surface may pad its rows.
    const uint32_t* from = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(argb->pixels) + y * argb->pitch);
    uint32_t* to = reinterpret_cast<uint32_t*>(dst + y * stride);
    for (int x = 0; x < argb->w; ++x) {
      const uint32_t p = from[x], a = p >> 24;
      // Red 200 at alpha 128 becomes 200 * 128 / 255 = 100. No channel can exceed alpha, as
      // premultiplied pixels require.
      const uint32_t r = ((p >> 16) & 255) * a / 255, g = ((p >> 8) & 255) * a / 255, b = (p & 255) * a / 255;
      to[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(out);
  SDL_FreeSurface(argb);
  return out;
}

// Naskh has tall ascenders and deep descenders: its lines sit closer than its box says.
double LineHeight(TTF_Font* font, bool arabic) { return TTF_FontLineSkip(font) * (arabic ? 0.86 : 1.0); }

}  // namespace

// The caller holds mutex_ and has set the font's size and direction.
bool Typesetter::Paint(cairo_t* cr, _TTF_Font* font, const std::vector<std::string>& lines, Box box,
                       double lineHeight, double r, double g, double b) {
  // Two lines of 30 in a box 100 high start 20 below its top.
  double y = box.y + (box.h - lineHeight * double(lines.size())) / 2;
  const SDL_Color colour{Uint8(std::lround(r * 255)), Uint8(std::lround(g * 255)), Uint8(std::lround(b * 255)), 255};
  for (const std::string& line : lines) {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), colour);
    if (!rendered) return false;
    cairo_surface_t* image = ToCairo(rendered);
    // An image 50 high on a line step of 40 starts 5 higher, so it stays centred on its step and
    // overlaps its neighbours evenly.
    const double extra = (rendered->h - lineHeight) / 2;
    SDL_FreeSurface(rendered);
    if (!image) return false;
    const double w = cairo_image_surface_get_width(image);
    // Whole pixel positions keep cairo from resampling and blurring the glyphs.
    cairo_set_source_surface(cr, image, std::round(box.x + (box.w - w) / 2), std::round(y - extra));
    cairo_paint(cr);
    cairo_surface_destroy(image);
    y += lineHeight;
  }
  return true;
}

bool Typesetter::Draw(cairo_t* cr, const std::string& text, bool arabic, bool bold, Box box, int size, int minSize,
                      int maxLines, double r, double g, double b, double leading) {
  // From 30 down to 24 this tries 30, 28, 26 and 24.
  for (int s = size; s >= minSize; s -= 2) {
    const std::vector<std::string> lines = Wrap(text, arabic, bold, s, box.w);
    if (lines.empty() || int(lines.size()) > maxLines) continue;
    // Wrap locks the same non-recursive mutex, so the lock can only be taken after it returns.
    // Another thread may have resized the font in between, so the size is set again.
    std::lock_guard<std::mutex> lock(mutex_);
    TTF_Font* font = Font(arabic, bold, s);
    const double lineHeight = LineHeight(font, arabic) * leading;
    if (lineHeight * double(lines.size()) > box.h) continue;
    return Paint(cr, font, lines, box, lineHeight, r, g, b);
  }
  return false;
}

bool Typesetter::DrawNumber(cairo_t* cr, int number, bool arabic, Box box, int size, double r, double g, double b) {
  std::lock_guard<std::mutex> lock(mutex_);
  TTF_Font* font = Font(arabic, true, size);
  // Digits run left to right inside Arabic text too: set as a right-to-left run, 12 would
  // read 21.
  if (arabic) TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
  const bool painted = Paint(cr, font, {PageNumber(number, arabic)}, box, LineHeight(font, arabic), r, g, b);
  // Restored before the lock is released, even if painting failed, because bold Arabic text uses
  // this same font.
  if (arabic) TTF_SetFontDirection(font, TTF_DIRECTION_RTL);
  return painted;
}

std::string PageNumber(int page, bool arabic) {
  const std::string western = std::to_string(page);
  if (!arabic) return western;
  std::string out;
  for (char digit : western) {
    // U+0660 ARABIC-INDIC DIGIT ZERO onwards, two bytes each in UTF-8
    const int code = 0x660 + (digit - '0');
    // A 7 is U+0667, written as the bytes D9 A7.
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  }
  return out;
}

}  // namespace content
