// Type on the pages: captions in the band under the picture, titles on the covers, page
// numbers. Set with SDL_ttf, whose HarfBuzz shaping joins the Arabic letters and lays the
// lines right to left; the rendered lines are painted onto the cairo page.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

struct _TTF_Font;

namespace content {

struct Box {
  double x, y, w, h;
};

class Typesetter {
 public:
  // Opens the bundled DejaVu and Noto Naskh Arabic faces under `fontDir`; `error` says which
  // one failed. The typesetter holds SDL_ttf started (its start-up counts) until it is gone,
  // so its fonts are always closed first.
  bool Open(const std::filesystem::path& fontDir, std::string& error);
  ~Typesetter();

  // Sets `text` centred in `box` on at most `maxLines` lines, from `size` px down to
  // `minSize` until it fits. False, drawing nothing, when even the smallest size does not.
  // `leading` scales the font's line distance (titles without vowel marks sit closer).
  bool Draw(cairo_t* cr, const std::string& text, bool arabic, bool bold, Box box, int size, int minSize,
            int maxLines, double r, double g, double b, double leading = 1.0);

  // `number` on one line in the digits of the book's language, centred in `box`.
  bool DrawNumber(cairo_t* cr, int number, bool arabic, Box box, int size, double r, double g, double b);

  // The lines `text` breaks into at `size` px within `width`; empty when a single word is
  // wider than that.
  std::vector<std::string> Wrap(const std::string& text, bool arabic, bool bold, int size, double width);

 private:
  _TTF_Font* Font(bool arabic, bool bold, int size);
  bool Paint(cairo_t* cr, _TTF_Font* font, const std::vector<std::string>& lines, Box box, double lineHeight,
             double r, double g, double b);

  // SDL_ttf shares one FreeType library between fonts, so the page workers take turns.
  std::mutex mutex_;
  _TTF_Font* fonts_[2][2] = {};  // [arabic][bold]
  bool ttfStarted_ = false;
};

// Page numbers in the digits of the book's language.
std::string PageNumber(int page, bool arabic);

}  // namespace content
