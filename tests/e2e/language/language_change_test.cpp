// The interface language changed through the language tabs of a small screen
// (tests/e2e/language/Scenes/Start.json), run through the real binary: the old screen is
// captured and slides away (left towards Arabic, right back to English) over the screen
// already drawn in the new language, the Arabic labels are shaped and right-aligned, and the
// choice is kept across runs with one analytics event per change.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::DifferingPixels;
using testing_support::LoadPng;
using testing_support::Pixels;
using testing_support::RunHikaya;

const std::string kResources = std::string(HIKAYA_BINARY_DIR) + "/tests/e2e/language/language_resources";
const std::string kGoldenArabic = std::string(HIKAYA_SOURCE_DIR) + "/tests/e2e/language/golden/arabic.png";

// Where the scene puts things, in screen pixels (top-left origin).
constexpr int kLandmarkRow = 60;    // a row through the magenta landmark and the tabs
constexpr int kLandmarkLeft = 600;  // the landmark spans [600, 680) at rest
constexpr int kLandmarkRight = 680;
const std::string kTapArabic = "tap 1200 60\n";
const std::string kTapEnglish = "tap 1060 60\n";
// The wrapped paragraph's box.
constexpr int kAboutLeft = 440, kAboutRight = 1200, kAboutTop = 400, kAboutBottom = 700;

bool Near(const uint8_t* px, int r, int g, int b, int tolerance) {
  return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
         std::abs(px[2] - b) <= tolerance;
}

// The leftmost and rightmost magenta column on the landmark row; {-1, -1} when there is none.
std::pair<int, int> LandmarkSpan(const Pixels& p) {
  int first = -1, last = -1;
  for (int x = 0; x < p.w; ++x) {
    if (!Near(p.at(x, kLandmarkRow), 255, 0, 255, 30)) continue;
    if (first < 0) first = x;
    last = x + 1;
  }
  return {first, last};
}

// Rows of ink in a box, grouped into text lines: for each line its rightmost inked column.
// Dots above and below Arabic letters leave thin gaps inside a line; only a wider gap of
// blank rows starts the next line.
std::vector<int> LineRightEdges(const Pixels& p, int left, int top, int right, int bottom) {
  constexpr int kLineGap = 8;
  const uint8_t* background = p.at(left, top);
  const int br = background[0], bg = background[1], bb = background[2];
  std::vector<int> edges;
  int blankRows = kLineGap;
  for (int y = top; y < bottom; ++y) {
    int rowRight = -1;
    for (int x = left; x < right; ++x)
      if (!Near(p.at(x, y), br, bg, bb, 60)) rowRight = x + 1;
    if (rowRight < 0) {
      ++blankRows;
      continue;
    }
    if (blankRows >= kLineGap) edges.push_back(rowRight);
    edges.back() = std::max(edges.back(), rowRight);
    blankRows = 0;
  }
  return edges;
}

const rapidjson::Value* Find(const rapidjson::Document& dump, const std::string& path) {
  return testing_support::FindObject(dump, path);
}

// The text an object shows, or a note that it has none.
std::string Text(const rapidjson::Document& dump, const std::string& path) {
  const auto* o = Find(dump, path);
  if (!o || !o->HasMember("text")) return "<no text at " + path + ">";
  return (*o)["text"].GetString();
}

class LanguageChange : public ::testing::Test {
 protected:
  testing_support::ScratchDir dir;
  std::string data() const { return dir.path().string() + "/data"; }
  std::string file(const std::string& name) const { return dir.path().string() + "/" + name; }

  // Runs a script on the language screen with this test's data folder; returns its dumps.
  std::vector<rapidjson::Document> Run(const std::string& script) {
    const std::string path = file("script.txt");
    std::ofstream(path) << script;
    auto r = RunHikaya({"--headless", "--resources", kResources, "--data-dir", data(), "--script", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto dumps = testing_support::ParseDumps(r.out);
    for (const auto& d : dumps) EXPECT_FALSE(d.HasParseError());
    return dumps;
  }

  std::vector<std::string> AnalyticsEvents() const {
    std::vector<std::string> events;
    std::ifstream in(data() + "/analytics.log");
    for (std::string line; std::getline(in, line);) {
      rapidjson::Document d;
      d.Parse(line.c_str());
      events.push_back(!d.HasParseError() && d.IsObject() && d.HasMember("event") ? d["event"].GetString()
                                                                                  : line);
    }
    return events;
  }

  // The script lines of a tap followed by `count` screenshots `every` frames apart, named
  // <prefix>0.png and up.
  std::string TapAndFilm(const std::string& tap, const std::string& prefix, int count, int every) {
    std::string s = tap;
    for (int i = 0; i < count; ++i)
      s += "wait " + std::to_string(every) + "\nscreenshot " + file(prefix + std::to_string(i) + ".png") +
           "\n";
    return s;
  }
};

struct Expected {
  const char* title;
  const char* welcome;
  const char* language;
};
const Expected kEnglish{"Hikaya", "Welcome!", "Language"};
const Expected kArabic{"حكاية", "أهلا وسهلا!", "اللغة"};

void ExpectLabels(const rapidjson::Document& dump, const Expected& e, const char* when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(Text(dump, "Canvas/Title"), e.title);
  EXPECT_EQ(Text(dump, "Canvas/Welcome"), e.welcome);
  EXPECT_EQ(Text(dump, "Canvas/LanguageLabel"), e.language);
}

// English to Arabic and back in one run, filmed: each capture slides the way of its change,
// the screen under it is already in the new language, the Arabic screen looks like its
// golden image, and the way back ends on exactly the screen the run started with.
TEST_F(LanguageChange, TabsSwitchTheLanguageBehindASlidingCapture) {
  constexpr int kShots = 16, kEvery = 4;  // 64 frames: the one-second slide and a little more
  const std::string script = "wait 3\nscreenshot " + file("english.png") + "\ndump\n" +
                             TapAndFilm(kTapArabic, "toArabic", kShots, kEvery) + "wait 10\nscreenshot " +
                             file("arabic.png") + "\ndump\n" + kTapArabic /* the selected tab: nothing */ +
                             "wait 10\ndump\n" + kTapEnglish + "wait 20\ndump\n" + "wait 60\nscreenshot " +
                             file("englishAgain.png") + "\ndump\nquit\n";
  // The dumps mid-slide: the labels have changed while the old picture still covers them.
  auto dumps = Run(script);
  ASSERT_EQ(dumps.size(), 5u);
  ExpectLabels(dumps[0], kEnglish, "at the start");
  ExpectLabels(dumps[1], kArabic, "after the slide to Arabic");
  EXPECT_EQ(Find(dumps[1], "ScreenShotTweener"), nullptr) << "the transition removes itself";
  EXPECT_NE(Text(dumps[1], "Canvas/About").find("حكاية مكتبة صغيرة"), std::string::npos);
  EXPECT_EQ(Find(dumps[2], "ScreenShotTweener"), nullptr) << "tapping the selected tab starts nothing";
  ExpectLabels(dumps[3], kEnglish, "a third of a second into the slide back");
  EXPECT_NE(Find(dumps[3], "ScreenShotTweener"), nullptr)
      << "the picture of the Arabic screen is still sliding";
  ExpectLabels(dumps[4], kEnglish, "after the slide back");
  EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"Arabic", "English"}));

  const Pixels english = LoadPng(file("english.png"));
  ASSERT_EQ(english.w, 1280);
  ASSERT_EQ(english.h, 800);
  ASSERT_EQ(LandmarkSpan(english), std::make_pair(kLandmarkLeft, kLandmarkRight));

  // Towards Arabic the old picture leaves to the left: its landmark is left of home while
  // nothing magenta is right of home; the screen beneath shows the landmark at home once
  // the picture has uncovered it.
  int shiftedFrames = 0, farthest = 0;
  for (int i = 0; i < kShots; ++i) {
    SCOPED_TRACE("frame " + std::to_string(2 + (i + 1) * kEvery) + " after the tap on Arabic");
    const auto [first, last] = LandmarkSpan(LoadPng(file("toArabic" + std::to_string(i) + ".png")));
    ASSERT_GE(first, 0);
    EXPECT_LE(first, kLandmarkLeft);
    EXPECT_LE(last, kLandmarkRight);
    if (first < kLandmarkLeft - 10) ++shiftedFrames, farthest = std::max(farthest, kLandmarkLeft - first);
  }
  EXPECT_GE(shiftedFrames, 4);
  EXPECT_GT(farthest, 300);

  // After it: the Arabic screen, its paragraph wrapped over three lines that all end at the
  // right edge of their box, and drawn like the golden image.
  const Pixels arabic = LoadPng(file("arabic.png"));
  ASSERT_EQ(arabic.w, 1280);
  EXPECT_EQ(LandmarkSpan(arabic), std::make_pair(kLandmarkLeft, kLandmarkRight));
  const std::vector<int> edges =
      LineRightEdges(arabic, kAboutLeft, kAboutTop, kAboutRight + 10, kAboutBottom);
  EXPECT_EQ(edges.size(), 3u);
  for (int edge : edges)
    EXPECT_NEAR(edge, kAboutRight, 6) << "a line of the paragraph ends off the right edge";
  const Pixels golden = LoadPng(kGoldenArabic);
  ASSERT_EQ(golden.w, arabic.w) << "golden image missing or of another size: " << kGoldenArabic;
  ASSERT_EQ(golden.h, arabic.h);
  EXPECT_LT(DifferingPixels(arabic, golden), arabic.rgba.size() / 4 / 200)
      << "new image at " << file("arabic.png");

  // Back in English the screen is the one the run started with, the localized cover included.
  const Pixels again = LoadPng(file("englishAgain.png"));
  ASSERT_EQ(again.w, english.w);
  EXPECT_LT(DifferingPixels(again, english, 8), size_t(50));
}

// Back to English the old picture leaves to the right.
TEST_F(LanguageChange, TheWayBackToEnglishSlidesRight) {
  constexpr int kShots = 16, kEvery = 4;
  Run("wait 3\n" + kTapArabic + "wait 80\n" + TapAndFilm(kTapEnglish, "toEnglish", kShots, kEvery) +
      "quit\n");
  int shiftedFrames = 0, farthest = 0;
  for (int i = 0; i < kShots; ++i) {
    SCOPED_TRACE("frame " + std::to_string(2 + (i + 1) * kEvery) + " after the tap on English");
    const auto [first, last] = LandmarkSpan(LoadPng(file("toEnglish" + std::to_string(i) + ".png")));
    ASSERT_GE(first, 0);
    EXPECT_GE(first, kLandmarkLeft);
    EXPECT_GE(last, kLandmarkRight);
    if (last > kLandmarkRight + 10) ++shiftedFrames, farthest = std::max(farthest, last - kLandmarkRight);
  }
  EXPECT_GE(shiftedFrames, 4);
  EXPECT_GT(farthest, 300);
}

// A change back while the first picture is still sliding: both are committed in order, both
// pictures leave, and the screen ends as it started.
TEST_F(LanguageChange, AChangeDuringTheSlideIsCommittedAfterTheFirst) {
  auto dumps = Run("wait 3\nscreenshot " + file("start.png") + "\n" + kTapArabic + "wait 20\n" + kTapEnglish +
                   "wait 100\ndump\nscreenshot " + file("end.png") + "\nquit\n");
  ASSERT_EQ(dumps.size(), 1u);
  ExpectLabels(dumps[0], kEnglish, "after both slides");
  EXPECT_EQ(Find(dumps[0], "ScreenShotTweener"), nullptr);
  EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"Arabic", "English"}));
  const Pixels start = LoadPng(file("start.png")), end = LoadPng(file("end.png"));
  ASSERT_EQ(end.w, start.w);
  EXPECT_LT(DifferingPixels(end, start, 8), size_t(50));
}

// The language is kept in the data folder: a second run starts in Arabic without a change
// of its own, and only committed changes reach the analytics log.
TEST_F(LanguageChange, TheChosenLanguageIsKeptAcrossRuns) {
  auto first = Run("wait 3\n" + kTapArabic + "wait 80\ndump\nquit\n");
  ASSERT_EQ(first.size(), 1u);
  ExpectLabels(first[0], kArabic, "first run");
  EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"Arabic"}));

  auto second = Run("wait 3\ndump\n" + kTapArabic + "wait 10\ndump\nquit\n");
  ASSERT_EQ(second.size(), 2u);
  ExpectLabels(second[0], kArabic, "second run, first frames");
  EXPECT_EQ(Find(second[0], "ScreenShotTweener"), nullptr) << "a kept language starts without a transition";
  EXPECT_EQ(Find(second[1], "ScreenShotTweener"), nullptr) << "the Arabic tab is already selected";
  EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"Arabic"}));

  Run("wait 3\n" + kTapEnglish + "wait 80\nquit\n");
  auto fourth = Run("wait 3\ndump\nquit\n");
  ASSERT_EQ(fourth.size(), 1u);
  ExpectLabels(fourth[0], kEnglish, "after changing back in a third run");
  EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"Arabic", "English"}));
}

}  // namespace
