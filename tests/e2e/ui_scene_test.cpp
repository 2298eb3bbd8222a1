// A screen of every kind of UI element (tests/e2e/ui_scene), drawn and driven through the
// real binary: what it draws, and what taps, drags and swipes do to it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DifferingPixels;
using testing_support::LoadPng;
using testing_support::Pixels;
using testing_support::RunHikaya;

const std::string kResources = std::string(HIKAYA_BINARY_DIR) + "/tests/e2e/ui_scene_resources";
const std::string kGolden = std::string(HIKAYA_SOURCE_DIR) + "/tests/e2e/ui_scene/golden/ui_scene.png";

class UiScene : public ::testing::Test {
 protected:
  testing_support::ScratchDir dir;

  // Runs a script on the UI scene; returns the dumps it printed.
  std::vector<rapidjson::Document> Run(const std::string& script, testing_support::ProcessResult* out = nullptr) {
    const std::string path = dir.path().string() + "/script.txt";
    std::ofstream(path) << script;
    auto r = RunHikaya({"--headless", "--resources", kResources, "--data-dir", dir.path().string() + "/data", "--script", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto dumps = testing_support::ParseDumps(r.out);
    for (const auto& d : dumps) EXPECT_FALSE(d.HasParseError());
    if (out) *out = r;
    return dumps;
  }

  static const rapidjson::Value* Find(const rapidjson::Document& dump, const std::string& path) {
    const auto* o = testing_support::FindObject(dump, path);
    if (!o) ADD_FAILURE() << "no object " << path;
    return o;
  }
};

TEST_F(UiScene, DrawsLikeItsGoldenImage) {
  const std::string shot = dir.path().string() + "/ui.png";
  Run("wait 3\nscreenshot " + shot + "\nquit\n");
  Pixels actual = LoadPng(shot), golden = LoadPng(kGolden);
  ASSERT_EQ(actual.w, 1280);
  ASSERT_EQ(actual.h, 800);
  ASSERT_EQ(golden.w, actual.w) << "golden image missing or of another size: " << kGolden;
  ASSERT_EQ(golden.h, actual.h);
  // Anti-aliased edges may move by a shade between library versions; whole shapes may not.
  const size_t off = DifferingPixels(actual, golden);
  EXPECT_LT(off, actual.rgba.size() / 4 / 200) << off << " pixels differ; new image at " << shot;
}

TEST_F(UiScene, TappingTheButtonSwapsItsLabel) {
  auto dumps = Run("wait 2\ndump\ntap 900 360\nwait 1\ndump\nquit\n");
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_TRUE((*Find(dumps[0], "Canvas/Button/Before"))["active"].GetBool());
  EXPECT_FALSE((*Find(dumps[0], "Canvas/Button/After"))["active"].GetBool());
  EXPECT_FALSE((*Find(dumps[1], "Canvas/Button/Before"))["active"].GetBool());
  const auto* after = Find(dumps[1], "Canvas/Button/After");
  EXPECT_TRUE((*after)["active"].GetBool());
  EXPECT_STREQ((*after)["text"].GetString(), "Tapped!");
  const auto& wired = (*Find(dumps[1], "Canvas/Button"))["wired"];
  ASSERT_EQ(wired.Size(), 2u);
  EXPECT_STREQ(wired[0].GetString(), "onClick -> Canvas/Button/Before.SetActive");
}

TEST_F(UiScene, TappingBesideTheButtonChangesNothing) {
  auto dumps = Run("wait 2\ntap 700 360\nwait 1\ndump\nquit\n");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_TRUE((*Find(dumps[0], "Canvas/Button/Before"))["active"].GetBool());
}

TEST_F(UiScene, DraggingTheSliderHandleMovesIt) {
  // The handle rests at 2 of 0..10 on a 460-pixel track starting at x 670.
  auto dumps = Run("wait 2\ndump\ndrag 762 510 992 510 10\nwait 1\ndump\nquit\n");
  ASSERT_EQ(dumps.size(), 2u);
  auto centre = [&](const rapidjson::Document& d) {
    const auto& r = (*Find(d, "Canvas/Slider/Handle"))["rect"];
    return r[0].GetDouble() + r[2].GetDouble() / 2;
  };
  EXPECT_NEAR(centre(dumps[0]), 670 + 0.2 * 460, 1.0);
  EXPECT_NEAR(centre(dumps[1]), 992, 3.0);
  const auto& fill = (*Find(dumps[1], "Canvas/Slider/Fill"))["rect"];
  EXPECT_NEAR(fill[2].GetDouble(), 992 - 670, 3.0);
}

TEST_F(UiScene, SwipesRaiseTheSwipeEventWithTheirDirection) {
  testing_support::ProcessResult r;
  Run("wait 2\nswipe left\nwait 2\nswipe up\nwait 2\nquit\n", &r);
  // Input positions have the origin at the bottom left: "up" starts low on the screen.
  // The log goes to standard error.
  EXPECT_NE(r.err.find("Swipe Left finger 0 from 1024,400"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Swipe Up finger 0 from 640,160"), std::string::npos) << r.err;
}

}  // namespace
