// What the text layer looks like on the real binary's screen: a page with its caption, the
// word Read to me lights halfway through a sentence in English and in Arabic, both languages
// on a page, and an Arabic caption without its vowel marks. Each shot is the open book, cut
// out of the screenshot and halved, against a golden picture (HIKAYA_UPDATE_GOLDEN=1 writes
// them; look at them before committing).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Pixels;

const fs::path kGolden = fs::path(HIKAYA_SOURCE_DIR) / "tests/e2e/readaloud/golden";

// The landscape book's panel on a 1280 × 800 screen.
constexpr int kBookX = 118, kBookY = 104, kBookW = 1044, kBookH = 654;

Pixels Crop(const Pixels& full, int x0, int y0, int w, int h) {
  Pixels out;
  out.w = std::min(w, full.w - x0);
  out.h = std::min(h, full.h - y0);
  if (out.w <= 0 || out.h <= 0) return {};
  out.rgba.resize(size_t(out.w) * size_t(out.h) * 4);
  for (int y = 0; y < out.h; ++y)
    std::copy_n(full.at(x0, y0 + y), size_t(out.w) * 4, &out.rgba[size_t(y) * size_t(out.w) * 4]);
  return out;
}

TEST(ReadAloudScreens, CaptionsLitWordsBothLanguagesAndMarksOff) {
  if (!fs::exists(fs::path(testing_support::BuiltResources()) / "english/series1/PipTurtle/Text.json"))
    GTEST_SKIP() << "the built books have no text layer";
  struct Case {
    const char* name;
    const char* book;
    const char* script;  // after the reader has laid out; ends with the moment shot
  } cases[] = {
      {"english_caption", "PipTurtle", ""},
      // Read to me pressed; 1.5 s into the first page's narration ("green").
      {"english_lit", "PipTurtle", "tap 1220 710\nwait 90\n"},
      // The chrome is mirrored for an Arabic book: Read to me on the left. 2 s in.
      {"arabic_lit", "CamelOasis", "tap 60 710\nwait 120\n"},
      // Both languages: the translation under the caption.
      {"english_both_languages", "PipTurtle", "tap 60 642\nwait 5\n"},
      {"arabic_both_languages", "CamelOasis", "tap 1220 642\nwait 5\n"},
      // Vowel marks off (the third button, above the other two).
      {"arabic_marks_off", "CamelOasis", "tap 1220 558\nwait 5\n"},
  };
  testing_support::ScratchDir scratch("e2e-readaloud-screens");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path shot = scratch.path() / (std::string(c.name) + "-full.png");
    const fs::path script = scratch.path() / (std::string(c.name) + ".txt");
    std::ofstream(script) << "wait 20\n" << c.script << "screenshot " << shot.string() << "\nquit\n";
    // Each case on a data folder of its own: the settings it changes stay with it.
    const auto run = testing_support::RunHikaya({"--headless", "--landscape", "--data-dir",
                                                 (scratch.path() / c.name).string(), "--reader", c.book,
                                                 "--script", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Pixels book = testing_support::Reduce(Crop(testing_support::LoadPng(shot.string()), kBookX, kBookY,
                                                     kBookW, kBookH),
                                                2);
    ASSERT_GT(book.w, 0);
    const fs::path golden = kGolden / (std::string(c.name) + ".png");
    if (std::getenv("HIKAYA_UPDATE_GOLDEN")) {
      fs::create_directories(kGolden);
      ASSERT_TRUE(testing_support::SavePng(book, golden.string()));
      continue;
    }
    const Pixels expected = testing_support::LoadPng(golden.string());
    ASSERT_EQ(expected.w, book.w) << "no golden " << golden << " (HIKAYA_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(expected.h, book.h);
    const fs::path kept = scratch.path() / (std::string(c.name) + ".png");
    testing_support::SavePng(book, kept.string());
    // A glyph edge may round differently; a word lit in the wrong place, a missing band or
    // a caption with its marks when they are off does not pass.
    EXPECT_LT(testing_support::DifferingPixels(book, expected), size_t(book.w * book.h / 400))
        << "the run's picture differs from " << golden;
  }
}

}  // namespace
