// Writes the bundled books' text layer: for every book a "Text.json" beside its page images
// with each page's caption and translation, and the page's narration, "Narration_NN.ogg",
// spoken by espeak-ng (the English voice for English books, the Arabic one for Arabic books)
// with the start and end of every caption word taken from the voice's word events.
//
//   generate_narration <resource folder>
//
// The build asks for it every time; when every file is there and newer than this program,
// which holds the stories, it returns at once.
// The voice is one synthesiser per process, so the pages are spoken one after another, then
// encoded by a few workers at once. Prints nothing unless something is wrong.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "narrator.h"
#include "ogg_file.h"
#include "text_layer.h"
#include "workers.h"

namespace fs = std::filesystem;
using content::Book;

namespace {

struct Job {
  const Book* book;
  int page;  // from 1
  narration::Speech speech;
  content::PageNarration narration;
};

bool WriteText(const fs::path& file, const std::string& text, std::string& error) {
  const fs::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    out << text;
    if (!out.flush()) {
      error = "cannot write " + partial.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(partial, file, ec);
  if (ec) error = "cannot write " + file.string() + ": " + ec.message();
  return !ec;
}

// True when every book's text layer and clips are in `out` and were written after `program`
// was built.
bool UpToDate(const fs::path& out, const std::vector<Book>& books, const fs::path& program) {
  std::error_code ec;
  const fs::file_time_type built = fs::last_write_time(program, ec);
  if (ec) return false;
  for (const Book& book : books) {
    const fs::path folder = out / content::BookFolder(book);
    std::vector<fs::path> files{folder / "Text.json"};
    for (int page = 1; page < book.pagesCount(); ++page)
      files.push_back(folder / content::NarrationName(book, page));
    for (const fs::path& file : files) {
      const fs::file_time_type written = fs::last_write_time(file, ec);
      if (ec || written < built) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_narration <resource folder>\n");
    return 2;
  }
  const fs::path out = argv[1];
  const std::vector<Book> books = content::Library();
  const std::vector<std::string> problems = content::CheckLibrary(books);
  for (const std::string& p : problems) std::fprintf(stderr, "generate_narration: %s\n", p.c_str());
  if (!problems.empty()) return 1;
  std::error_code noLink;
  const fs::path program = fs::read_symlink("/proc/self/exe", noLink);
  if (!noLink && UpToDate(out, books, program)) return 0;

  std::vector<Job> jobs;
  for (const Book& book : books)
    for (int page = 1; page < book.pagesCount(); ++page) jobs.push_back({&book, page, {}, {}});

  {
    narration::Narrator narrator;
    std::string error;
    if (!narrator.Open(error)) {
      std::fprintf(stderr, "generate_narration: %s\n", error.c_str());
      return 1;
    }
    for (Job& job : jobs) {
      const content::Page& page = job.book->pages[size_t(job.page - 1)];
      if (!narrator.Speak(page.text, job.book->arabic, job.speech, error)) {
        std::fprintf(stderr, "generate_narration: \"%s\" page %d: %s\n", job.book->name.c_str(), job.page,
                     error.c_str());
        return 1;
      }
      job.narration.clip = content::NarrationName(*job.book, job.page);
      job.narration.words =
          narration::TimeWords(page.text, job.speech.words, job.speech.sampleRate, job.speech.samples.size());
    }
  }

  std::vector<std::string> errors = content::RunJobs(jobs.size(), [&](size_t i) {
    Job& job = jobs[i];
    const fs::path folder = out / content::BookFolder(*job.book);
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string error;
    if (ec)
      error = "cannot create " + folder.string() + ": " + ec.message();
    else
      narration::WriteOgg(job.speech.samples, job.speech.sampleRate, folder / job.narration.clip, error);
    job.speech = {};  // the samples are in the file now
    return error;
  });

  size_t first = 0;
  for (const Book& book : books) {
    std::vector<content::PageNarration> narrations;
    for (; first < jobs.size() && jobs[first].book == &book; ++first)
      narrations.push_back(jobs[first].narration);
    std::string error;
    if (!WriteText(out / content::BookFolder(book) / "Text.json", content::TextLayerJson(book, narrations),
                   error))
      errors.push_back(error);
  }
  std::sort(errors.begin(), errors.end());
  for (const std::string& e : errors) std::fprintf(stderr, "generate_narration: %s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}
