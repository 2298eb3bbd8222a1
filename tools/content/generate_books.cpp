// Generates the bundled sample books: every page an illustration drawn from simple shapes,
// with its page number and colours that change from page to page, so a wrong page shows at
// a glance in a screenshot; page 0 is the cover with the title. Also writes the "Books"
// catalogue that lists them.
//
//   generate_books <resource folder> <font dir>
//
// The tool draws with SDL's software renderer and writes PNGs with SDL_image; titles are
// set with SDL_ttf, whose HarfBuzz build shapes the Arabic covers.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPageWidth = 600;
constexpr int kPageHeight = 750;

struct SampleBook {
  const char* name;          // title, also the book's key in the profile
  const char* resourceName;  // folder of its page images
  int language;              // 0 English, 1 Arabic
  int seriesIndex;
  int bookIndex;
  int pagesCount;
  const char* caption;       // words under the picture, followed by the page number
};

const SampleBook kBooks[] = {
    {"The Little Red Kite", "RedKite", 0, 1, 1, 16, "The kite flies high"},
    {"Sami and the Moon", "SamiMoon", 0, 1, 2, 12, "Sami looks at the moon"},
    {"Counting Boats", "Boats", 0, 2, 1, 24, "One more boat"},
    {"\xD8\xA7\xD9\x84\xD9\x82\xD8\xB7\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xB5\xD8\xBA\xD9\x8A\xD8\xB1\xD8\xA9",  // القطة الصغيرة
     "LittleCat", 1, 1, 1, 14, "\xD8\xA7\xD9\x84\xD9\x82\xD8\xB7\xD8\xA9 \xD8\xAA\xD9\x84\xD8\xB9\xD8\xA8"},  // القطة تلعب
    {"\xD8\xB1\xD8\xAD\xD9\x84\xD8\xA9 \xD8\xA5\xD9\x84\xD9\x89 \xD8\xA7\xD9\x84\xD8\xA8\xD8\xAD\xD8\xB1",  // رحلة إلى البحر
     "SeaTrip", 1, 1, 2, 20, "\xD8\xA7\xD9\x84\xD8\xA8\xD8\xAD\xD8\xB1 \xD8\xA3\xD8\xB2\xD8\xB1\xD9\x82"},  // البحر أزرق
    {"\xD8\xAD\xD8\xAF\xD9\x8A\xD9\x82\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xA3\xD9\x84\xD9\x88\xD8\xA7\xD9\x86",  // حديقة الألوان
     "Garden", 1, 2, 1, 30, "\xD8\xB2\xD9\x87\xD8\xB1\xD8\xA9 \xD8\xAC\xD8\xAF\xD9\x8A\xD8\xAF\xD8\xA9"},  // زهرة جديدة
};

SDL_Color Hsv(float hueDegrees, float s, float v) {
  float h = std::fmod(hueDegrees, 360.0f) / 60.0f;
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  switch (int(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return {Uint8((r + m) * 255), Uint8((g + m) * 255), Uint8((b + m) * 255), 255};
}

class Canvas {
 public:
  Canvas(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  ~Canvas() {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  SDL_Renderer* renderer() { return renderer_; }

  void Fill(SDL_Color c) {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
  }
  void Rect(float x, float y, float w, float h, SDL_Color c) {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_FRect r{x, y, w, h};
    SDL_RenderFillRectF(renderer_, &r);
  }
  void Polygon(const std::vector<SDL_FPoint>& points, SDL_Color c) {
    // A fan around the first point: the shapes drawn here are convex.
    std::vector<SDL_Vertex> v;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
      v.push_back({points[0], c, {0, 0}});
      v.push_back({points[i], c, {0, 0}});
      v.push_back({points[i + 1], c, {0, 0}});
    }
    SDL_RenderGeometry(renderer_, nullptr, v.data(), int(v.size()), nullptr, 0);
  }
  void Circle(float cx, float cy, float r, SDL_Color c) {
    std::vector<SDL_FPoint> p;
    for (int i = 0; i < 48; ++i) {
      float a = float(i) / 48 * 6.2831853f;
      p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    Polygon(p, c);
  }
  // Draws UTF-8 text centred on (cx, cy), scaled down to fit maxWidth.
  void Text(TTF_Font* font, const std::string& text, float cx, float cy, float maxWidth, SDL_Color c) {
    if (!font || text.empty()) return;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), c);
    if (!s) return;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    float scale = s->w > maxWidth ? maxWidth / float(s->w) : 1.0f;
    SDL_FRect dst{cx - s->w * scale / 2, cy - s->h * scale / 2, s->w * scale, s->h * scale};
    SDL_RenderCopyF(renderer_, t, nullptr, &dst);
    SDL_DestroyTexture(t);
    SDL_FreeSurface(s);
  }
  bool Save(const fs::path& path) {
    SDL_RenderPresent(renderer_);
    return IMG_SavePNG(surface_, path.string().c_str()) == 0;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

struct Fonts {
  TTF_Font* latinTitle = nullptr;
  TTF_Font* arabicTitle = nullptr;
  TTF_Font* number = nullptr;
  TTF_Font* latinCaption = nullptr;
  TTF_Font* arabicCaption = nullptr;
};

TTF_Font* OpenFont(const fs::path& path, int size, bool rightToLeft) {
  TTF_Font* f = TTF_OpenFont(path.string().c_str(), size);
  if (!f) {
    std::fprintf(stderr, "generate_books: cannot open font %s: %s\n", path.string().c_str(), TTF_GetError());
    return nullptr;
  }
  if (rightToLeft) {
    TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
    TTF_SetFontScriptName(f, "Arab");
  }
  return f;
}

// One scene per page; the page index picks the shapes and the palette.
void DrawIllustration(Canvas& c, const SampleBook& book, int page) {
  const float hue = float((page * 47 + book.bookIndex * 90 + book.seriesIndex * 30) % 360);
  c.Fill(Hsv(hue, 0.35f, 0.97f));
  const float groundY = kPageHeight * 0.62f;
  c.Circle(460 - (page % 5) * 60.0f, 120 + (page % 3) * 25.0f, 55, Hsv(hue + 40, 0.8f, 1.0f));  // sun
  c.Polygon({{0, groundY}, {kPageWidth, groundY - 40}, {kPageWidth, kPageHeight}, {0, kPageHeight}},
            Hsv(hue + 120, 0.55f, 0.75f));  // hill
  switch (page % 4) {
    case 0: {  // house
      c.Rect(120, groundY - 150, 170, 150, Hsv(hue + 200, 0.5f, 0.9f));
      c.Polygon({{100, groundY - 150}, {205, groundY - 250}, {310, groundY - 150}}, Hsv(hue + 10, 0.7f, 0.7f));
      c.Rect(185, groundY - 80, 45, 80, Hsv(hue + 30, 0.6f, 0.5f));
      break;
    }
    case 1: {  // tree
      c.Rect(230, groundY - 160, 36, 160, Hsv(30, 0.6f, 0.45f));
      c.Circle(248, groundY - 200, 85, Hsv(hue + 100, 0.7f, 0.6f));
      break;
    }
    case 2: {  // boat on water
      c.Rect(0, groundY - 20, kPageWidth, 80, Hsv(205, 0.6f, 0.85f));
      c.Polygon({{150, groundY - 20}, {450, groundY - 20}, {400, groundY + 30}, {200, groundY + 30}},
                Hsv(hue + 180, 0.7f, 0.6f));
      c.Polygon({{300, groundY - 200}, {300, groundY - 30}, {410, groundY - 30}}, Hsv(hue, 0.1f, 1.0f));
      break;
    }
    default: {  // kite
      float kx = 150 + (page * 37) % 250, ky = 220;
      c.Polygon({{kx, ky - 70}, {kx + 50, ky}, {kx, ky + 70}, {kx - 50, ky}}, Hsv(hue + 160, 0.8f, 0.85f));
      for (int i = 0; i < 6; ++i) c.Circle(kx + i * 14.0f, ky + 80 + i * 35.0f, 6, Hsv(hue, 0.8f, 0.5f));
      break;
    }
  }
}

bool DrawPage(const SampleBook& book, int page, const Fonts& fonts, const fs::path& file) {
  Canvas c(kPageWidth, kPageHeight);
  const bool arabic = book.language != 0;
  DrawIllustration(c, book, page);
  const SDL_Color ink{30, 30, 40, 255};
  if (page == 0) {
    c.Rect(40, 40, kPageWidth - 80, 170, {255, 255, 255, 215});
    c.Text(arabic ? fonts.arabicTitle : fonts.latinTitle, book.name, kPageWidth / 2.0f, 125, kPageWidth - 110, ink);
  } else {
    c.Rect(40, kPageHeight - 150, kPageWidth - 80, 110, {255, 255, 255, 215});
    c.Text(arabic ? fonts.arabicCaption : fonts.latinCaption, book.caption, kPageWidth / 2.0f, kPageHeight - 95,
           kPageWidth - 250, ink);
    // The page number sits in a badge on the outer corner, so a wrong page is obvious.
    float bx = arabic ? 95.0f : kPageWidth - 95.0f;
    c.Circle(bx, 95, 62, {255, 255, 255, 235});
    c.Text(fonts.number, std::to_string(page), bx, 95, 100, ink);
  }
  return c.Save(file);
}

std::string PageName(const SampleBook& book, int page) {
  char buf[32];
  std::snprintf(buf, sizeof buf, book.pagesCount < 100 ? "1_Page_%02d" : "1_Page_%03d", page);
  return buf;
}

std::string JsonEscape(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: generate_books <resource folder> <font dir>\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path fontDir = argv[2];
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(0) != 0 || TTF_Init() != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "generate_books: SDL start-up failed: %s\n", SDL_GetError());
    return 1;
  }
  Fonts fonts;
  const fs::path latin = fontDir / "dejavu/DejaVuSans-Bold.ttf";
  const fs::path arabic = fontDir / "noto/NotoNaskhArabic-Bold.ttf";
  fonts.latinTitle = OpenFont(latin, 52, false);
  fonts.number = OpenFont(latin, 64, false);
  fonts.latinCaption = OpenFont(latin, 34, false);
  fonts.arabicTitle = OpenFont(arabic, 60, true);
  fonts.arabicCaption = OpenFont(arabic, 40, true);
  if (!fonts.latinTitle || !fonts.number || !fonts.arabicTitle) return 1;

  std::string catalogue = "{\n  \"kind\": \"BooksCollection\",\n  \"fields\": {\"books\": [\n";
  bool first = true;
  for (const SampleBook& book : kBooks) {
    const fs::path folder = out / (book.language ? "arabic" : "english") /
                            ("series" + std::to_string(book.seriesIndex)) / book.resourceName;
    fs::create_directories(folder);
    for (int page = 0; page < book.pagesCount; ++page) {
      const fs::path file = folder / (PageName(book, page) + ".png");
      if (!DrawPage(book, page, fonts, file)) {
        std::fprintf(stderr, "generate_books: cannot write %s: %s\n", file.string().c_str(), SDL_GetError());
        return 1;
      }
    }
    catalogue += first ? "" : ",\n";
    first = false;
    catalogue += "    {\"Name\": \"" + JsonEscape(book.name) + "\", \"pagesCount\": " + std::to_string(book.pagesCount) +
                 ", \"seriesIndex\": " + std::to_string(book.seriesIndex) +
                 ", \"bookIndex\": " + std::to_string(book.bookIndex) + ", \"ResourceName\": \"" +
                 book.resourceName + "\", \"Language\": \"" + (book.language ? "Arabic" : "English") + "\"}";
  }
  catalogue += "\n  ]}\n}\n";
  std::ofstream(out / "Books.json") << catalogue;

  for (TTF_Font* f : {fonts.latinTitle, fonts.arabicTitle, fonts.number, fonts.latinCaption, fonts.arabicCaption})
    if (f) TTF_CloseFont(f);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return 0;
}
