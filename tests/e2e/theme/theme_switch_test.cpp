// The graphic theme changed through the theme buttons of the category page, run through the
// real binary headless: the old screen turns away as a page over the new artwork, the
// settings store keeps the theme for the next run, and the way back turns the other page.
// The screenshots are compared with golden images kept at a quarter of the size (a box
// filter of 4 × 4 pixels); HIKAYA_UPDATE_GOLDEN=1 writes this run's over them.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LoadPng;
using testing_support::Pixels;
using testing_support::RunHikaya;

const fs::path kGolden = fs::path(HIKAYA_SOURCE_DIR) / "tests/e2e/theme/golden";

// Where the category page puts its theme buttons, in screen pixels (top-left origin).
const std::string kTapMeadow = "tap 310 60\n";
const std::string kTapBoy = "tap 190 60\n";
// The logo page gives way to the categories after 1.25 s and a half-second blend.
const std::string kToCategories = "wait 150\n";

class ThemeSwitch : public ::testing::Test {
 protected:
  // Runs a script on this test's data folder; its screenshots land in the scratch folder.
  testing_support::ProcessResult Run(const std::string& script) {
    const fs::path file = shots.path() / "run.script";
    std::ofstream(file) << script << "quit\n";
    return RunHikaya({"--headless", "--data-dir", data.str(), "--script", file.string()});
  }
  std::string Shot(const std::string& name) const { return "screenshot " + (shots.path() / name).string() + "\n"; }
  // The screenshot against a golden image (its own by default), at the golden's size.
  void ExpectLooksLike(const std::string& name, const std::string& goldenName = "") {
    const Pixels shot = LoadPng((shots.path() / name).string());
    ASSERT_GT(shot.w, 0) << name << " was not written";
    const Pixels reduced = testing_support::Reduce(shot, 4);
    const fs::path golden = kGolden / (goldenName.empty() ? name : goldenName);
    if (std::getenv("HIKAYA_UPDATE_GOLDEN") && goldenName.empty()) {
      ASSERT_TRUE(testing_support::SavePng(reduced, golden.string())) << golden;
      return;
    }
    const Pixels expected = LoadPng(golden.string());
    ASSERT_EQ(expected.w, reduced.w) << golden << " (HIKAYA_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(expected.h, reduced.h) << golden;
    const size_t off = testing_support::DifferingPixels(reduced, expected, 40);
    EXPECT_LE(off, reduced.rgba.size() / 4 / 200) << golden << ": " << off << " pixels differ";
  }
  testing_support::ScratchDir data{"e2e-theme-data"};
  testing_support::ScratchDir shots{"e2e-theme-shots"};
};

TEST_F(ThemeSwitch, TheOldScreenTurnsAwayOverTheNewThemeWhichTheNextRunKeeps) {
  const auto first = Run(kToCategories + Shot("boy.png") + kTapMeadow + "wait 1\n" + Shot("to-meadow-start.png") +
                         "wait 20\n" + Shot("to-meadow-turning.png") + "wait 120\n" + Shot("meadow.png"));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ExpectLooksLike("boy.png");
  ExpectLooksLike("to-meadow-start.png", "boy.png");  // the captured screen, still whole
  ExpectLooksLike("to-meadow-turning.png");           // its right page turning over the Meadow one
  ExpectLooksLike("meadow.png");

  // The next run starts in the theme chosen, and the way back turns the left page.
  const auto second = Run(kToCategories + Shot("second-start.png") + kTapBoy + "wait 20\n" +
                          Shot("to-boy-turning.png") + "wait 120\n" + Shot("second-end.png"));
  ASSERT_EQ(second.exitCode, 0) << second.err;
  ExpectLooksLike("second-start.png", "meadow.png");
  ExpectLooksLike("to-boy-turning.png");
  ExpectLooksLike("second-end.png", "boy.png");

  const auto third = Run(kToCategories + Shot("third-start.png"));
  ASSERT_EQ(third.exitCode, 0) << third.err;
  ExpectLooksLike("third-start.png", "boy.png");
}

}  // namespace
