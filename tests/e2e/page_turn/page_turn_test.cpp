// The page-turn capture transition through the real binary (tests/e2e/page_turn): a tap
// starts it, it photographs the blue screen, the look underneath turns orange on its capture
// event, the picture's page turns away from the left edge, and the transition removes itself.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::RunHikaya;

const std::string kResources = std::string(HIKAYA_BINARY_DIR) + "/tests/e2e/page_turn/page_turn_resources";

struct Rgb {
  int r, g, b;
};
constexpr Rgb kOldLook{0x30, 0x63, 0x8E};  // blue
constexpr Rgb kNewLook{0xED, 0xAE, 0x49};  // orange
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};    // the old look's square

struct Pixels : testing_support::Pixels {
  explicit Pixels(testing_support::Pixels p) : testing_support::Pixels(std::move(p)) {}
  bool is(int x, int y, Rgb c) const {
    const uint8_t* p = at(x, y);
    return std::abs(p[0] - c.r) <= 12 && std::abs(p[1] - c.g) <= 12 && std::abs(p[2] - c.b) <= 12;
  }
  size_t count(Rgb c) const {
    size_t n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += is(x, y, c);
    return n;
  }
};

Pixels LoadPng(const std::string& path) { return Pixels(testing_support::LoadPng(path)); }

const rapidjson::Value* Find(const rapidjson::Document& dump, const std::string& path) {
  return testing_support::FindObject(dump, path);
}

bool Active(const rapidjson::Document& dump, const std::string& path) {
  const auto* o = Find(dump, path);
  return o && (*o)["active"].GetBool();
}

TEST(PageTurn, CapturesTurnsThePictureAwayAndRemovesItself) {
  testing_support::ScratchDir dir;
  auto shot = [&](const std::string& name) { return dir.path().string() + "/" + name + ".png"; };
  const std::string script = "wait 3\ndump\nscreenshot " + shot("before") +
                             "\ntap 1040 700\ndump\n"
                             "wait 10\nscreenshot " +
                             shot("early") + "\nwait 15\nscreenshot " + shot("middle") +
                             "\nwait 40\nscreenshot " + shot("late") + "\nwait 60\ndump\nscreenshot " +
                             shot("after") + "\nquit\n";
  const std::string path = dir.path().string() + "/script.txt";
  std::ofstream(path) << script;
  auto r = RunHikaya({"--headless", "--resources", kResources, "--data-dir", dir.path().string() + "/data",
                      "--script", path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto dumps = testing_support::ParseDumps(r.out);
  for (const auto& d : dumps) ASSERT_FALSE(d.HasParseError());
  ASSERT_EQ(dumps.size(), 3u);

  // Before: the old look, the transition waiting. Right after the tap: captured, and the
  // look underneath already swapped. At the end: gone, the new look stays.
  EXPECT_FALSE(Active(dumps[0], "PageTurn"));
  EXPECT_TRUE(Active(dumps[0], "Canvas/OldLook"));
  EXPECT_FALSE(Active(dumps[0], "Canvas/NewLook"));
  EXPECT_TRUE(Active(dumps[1], "PageTurn"));
  EXPECT_FALSE(Active(dumps[1], "Canvas/OldLook"));
  EXPECT_TRUE(Active(dumps[1], "Canvas/NewLook"));
  EXPECT_EQ(Find(dumps[2], "PageTurn"), nullptr) << "the transition removes itself when its page has turned";
  EXPECT_TRUE(Active(dumps[2], "Canvas/NewLook"));

  const Pixels before = LoadPng(shot("before")), early = LoadPng(shot("early")),
               middle = LoadPng(shot("middle")), late = LoadPng(shot("late")), after = LoadPng(shot("after"));
  ASSERT_EQ(before.w, 1280);
  ASSERT_EQ(before.h, 800);
  EXPECT_EQ(before.count(kNewLook), 0u);

  // While the page turns, the picture of the old screen (blue, its white square still in it)
  // covers less and less of the new one, which shows first at the left edge.
  const size_t revealed[] = {early.count(kNewLook), middle.count(kNewLook), late.count(kNewLook)};
  EXPECT_GT(revealed[0], 0u);
  EXPECT_LT(revealed[0], revealed[1]);
  EXPECT_LT(revealed[1], revealed[2]);
  EXPECT_GT(early.count(kWhite), 0u) << "the turning page shows the captured screen";
  EXPECT_TRUE(middle.is(5, 400, kNewLook));
  EXPECT_TRUE(middle.is(1275, 400, kOldLook));

  // Afterwards nothing of the picture is left on the screen.
  EXPECT_EQ(after.count(kOldLook), 0u);
  EXPECT_EQ(after.count(kWhite), 0u);
  EXPECT_GT(after.count(kNewLook), size_t(1280 * 800 * 9 / 10));
}

}  // namespace
