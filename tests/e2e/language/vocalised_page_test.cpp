// A vocalised page of a children's story drawn by the real binary (StoryScenes/Start.json):
// the marks on their letters as a printed book has them, the lam-alef ligatures kept under
// their marks, the dialogue's guillemets mirrored; the same lines without their marks
// beneath take exactly the same room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::LoadPng;
using testing_support::Pixels;

const std::string kResources = std::string(HIKAYA_BINARY_DIR) + "/tests/e2e/language/story_resources";
const std::string kGolden = std::string(HIKAYA_SOURCE_DIR) + "/tests/e2e/language/golden/story.png";

// The two paragraphs' boxes, screen pixels from the top left (1280×800).
constexpr int kLeft = 80, kRight = 1200;
constexpr int kVocalisedTop = 40, kVocalisedBottom = 380, kBareTop = 430, kBareBottom = 770;

// Leftmost and rightmost columns with ink in a band of rows.
std::pair<int, int> InkColumns(const Pixels& p, int top, int bottom) {
  const uint8_t* paper = p.at(5, 5);
  int first = -1, last = -1;
  for (int y = top; y < bottom; ++y)
    for (int x = kLeft; x < kRight; ++x) {
      const uint8_t* px = p.at(x, y);
      if (std::abs(px[0] - paper[0]) + std::abs(px[1] - paper[1]) + std::abs(px[2] - paper[2]) < 90) continue;
      first = first < 0 ? x : std::min(first, x);
      last = std::max(last, x);
    }
  return {first, last};
}

TEST(VocalisedPage, LooksLikeItsGoldenImageAndTakesTheRoomOfItsBareText) {
  testing_support::ScratchDir dir;
  const std::string shot = dir.str() + "/story.png", script = dir.str() + "/script.txt";
  std::ofstream(script) << "wait 2\nscreenshot " << shot << "\nquit\n";
  const auto run = testing_support::RunHikaya(
      {"--headless", "--resources", kResources, "--data-dir", dir.str() + "/data", "--script", script});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Pixels page = LoadPng(shot);
  ASSERT_EQ(page.w, 1280);
  ASSERT_EQ(page.h, 800);

  // Right-aligned lines broken at the same words: the marks change neither edge.
  const auto vocalised = InkColumns(page, kVocalisedTop, kVocalisedBottom);
  const auto bare = InkColumns(page, kBareTop, kBareBottom);
  ASSERT_GE(bare.first, 0);
  EXPECT_NEAR(vocalised.first, bare.first, 2);
  EXPECT_NEAR(vocalised.second, bare.second, 2);

  const Pixels golden = LoadPng(kGolden);
  ASSERT_EQ(golden.w, page.w) << "golden image missing or of another size: " << kGolden;
  ASSERT_EQ(golden.h, page.h);
  EXPECT_LT(testing_support::DifferingPixels(page, golden), page.rgba.size() / 4 / 200)
      << "new image at " << shot;
}

}  // namespace
