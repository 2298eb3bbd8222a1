// Generates the bundled picture books: every page a cairo drawing of the story's scene over a
// calm paper band that the reader sets the page's caption on, page 0 the cover with the title,
// and the "Books" catalogue that lists them. The captions themselves, their translations and
// the narration are the books' text layer, written by generate_narration.
//
//   generate_books <resource folder> <font dir>
//
// Runs in every build that changes it, Debug and sanitizer builds included, so the pages are
// drawn by a few workers at once. Prints nothing unless something is wrong.

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "drawing.h"
#include "png_file.h"
#include "library.h"
#include "text.h"
#include "workers.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

struct Job {
  const Book* book;
  int page;
};

// Draws one page and writes it; the error text when that fails.
std::string RenderPage(const Job& job, Typesetter& type, const fs::path& file) {
  const Book& book = *job.book;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageWidth, kPageHeight);
  cairo_t* cr = cairo_create(surface);
  DrawPicture(cr, book, job.page);
  std::string error;
  if (job.page == 0) {
    // the title on a rounded banner across the top of the cover
    const double x = 40, y = 44, w = kPageWidth - 80, h = 230;
    cairo_new_path(cr);
    cairo_arc(cr, x + w - 30, y + 30, 30, -1.5708, 0);
    cairo_arc(cr, x + w - 30, y + h - 30, 30, 0, 1.5708);
    cairo_arc(cr, x + 30, y + h - 30, 30, 1.5708, 3.1416);
    cairo_arc(cr, x + 30, y + 30, 30, 3.1416, 4.7124);
    cairo_close_path(cr);
    const uint32_t c = book.coverColour;
    cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, 0.95);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    if (!type.Draw(cr, book.name, book.arabic, true, {x + 30, y + 14, w - 60, h - 28}, book.arabic ? 104 : 74, 40, 2,
                   1, 1, 1, book.arabic ? 0.78 : 1.0))
      error = "the title of \"" + book.name + "\" does not fit on its cover";
  } else {
    DrawCaptionBand(cr);
    // The number sits in the band's outer corner: left on a left-hand page of the spread,
    // where even pages fall in English and odd pages in Arabic.
    const bool left = (job.page % 2 == 0) != book.arabic;
    const Box corner{left ? 8.0 : kPageWidth - 64.0, kPageHeight - 60, 56, 50};
    type.DrawNumber(cr, job.page, book.arabic, corner, 26, 0.6, 0.45, 0.35);
  }
  cairo_destroy(cr);
  if (error.empty()) WritePng(surface, file, error);
  cairo_surface_destroy(surface);
  return error;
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
  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "generate_books: SDL start-up failed: %s\n", SDL_GetError());
    return 1;
  }

  const std::vector<Book> books = Library();
  const std::vector<std::string> problems = CheckLibrary(books);
  for (const std::string& p : problems) std::fprintf(stderr, "generate_books: %s\n", p.c_str());
  if (!problems.empty()) return 1;

  std::vector<Job> jobs;
  for (const Book& book : books) {
    std::error_code ec;
    fs::create_directories((out / BookFolder(book)), ec);
    if (ec) {
      std::fprintf(stderr, "generate_books: cannot create %s: %s\n", (out / BookFolder(book)).string().c_str(),
                   ec.message().c_str());
      return 1;
    }
    for (int page = 0; page < book.pagesCount(); ++page) jobs.push_back({&book, page});
  }

  int result = 0;
  {
    Typesetter type;
    std::string error;
    if (!type.Open(fontDir, error)) {
      std::fprintf(stderr, "generate_books: %s\n", error.c_str());
      return 1;
    }
    const std::vector<std::string> errors = RunJobs(jobs.size(), [&](size_t i) {
      const fs::path file = (out / BookFolder(*jobs[i].book)) / (PageName(*jobs[i].book, jobs[i].page) + ".png");
      return RenderPage(jobs[i], type, file);
    });
    for (const std::string& e : errors) std::fprintf(stderr, "generate_books: %s\n", e.c_str());
    if (!errors.empty()) result = 1;
  }

  if (result == 0) {
    std::ofstream file(out / "Books.json");
    file << CatalogueJson(books);
    if (!file.flush()) {
      std::fprintf(stderr, "generate_books: cannot write %s\n", (out / "Books.json").string().c_str());
      result = 1;
    }
  }
  SDL_Quit();
  return result;
}
