// Turning pages as a child does it, against the built binary: drags and swipes at both
// ends of the book, a drag let go short of the middle and then left alone, a flick of a
// corner, and a button turn followed frame by frame. Landscape and portrait, English and
// Arabic books.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kReader = "Canvas/ReaderPage/Reader";

struct Frame {
  std::string label;
  bool leftFace = false, rightFace = false;  // the moving faces: shown only during a turn
  float leftFaceX = 0, rightFaceX = 0;        // their screen x
  float leftFaceY = 0, rightFaceY = 0;
  bool castShadow = false;  // a shadow cast on an uncovered page is shown
};

std::string Panel(bool portrait) { return std::string(kReader) + (portrait ? "/PageWindow/BookPanel" : "/BookPanel"); }

struct ScriptRun {
  testing_support::ProcessResult result;
  std::vector<Frame> frames;  // one per dump
};

ScriptRun RunScript(const std::vector<std::string>& extraArgs, bool portrait, const std::string& script) {
  testing_support::ScratchDir scratch("hikaya-reader-turns");
  const fs::path file = scratch.path() / "script.txt";
  std::ofstream(file) << script;
  std::vector<std::string> args = {"--headless", portrait ? "--portrait" : "--landscape", "--resources",
                                   testing_support::BuiltResources(), "--data-dir", (scratch.path() / "data").string(),
                                   "--script", file.string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  ScriptRun run;
  run.result = testing_support::RunHikaya(args);
  for (const rapidjson::Document& dump : testing_support::ParseDumps(run.result.out)) {
    Frame f;
    if (const auto* label = testing_support::FindObject(dump, std::string(kReader) + "/PageLabel"))
      if (label->HasMember("text")) f.label = (*label)["text"].GetString();
    // A turning face hangs under one of the masks: found by its name wherever it is.
    auto face = [&](const std::string& name, bool& shown, float& x, float& y) {
      const std::string panel = Panel(portrait);
      for (const auto& o : dump["objects"].GetArray()) {
        const std::string path = o["path"].GetString();
        if (path.rfind(panel + "/", 0) != 0 || path.size() < name.size() + 1 ||
            path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) != 0)
          continue;
        shown = o["active"].GetBool();
        x = o["rect"][0].GetFloat();
        y = o["rect"][1].GetFloat();
        return;
      }
    };
    for (const auto& o : dump["objects"].GetArray()) {
      const std::string path = o["path"].GetString();
      if (path.size() > 11 && path.compare(path.size() - 11, 11, "/CastShadow") == 0 && o["active"].GetBool())
        f.castShadow = true;
    }
    face("LeftPage", f.leftFace, f.leftFaceX, f.leftFaceY);
    face("RightPage", f.rightFace, f.rightFaceX, f.rightFaceY);
    run.frames.push_back(f);
  }
  return run;
}

std::string Repeat(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

struct Book {
  const char* name;
  std::vector<std::string> args;
  bool portrait;
  bool arabic;
};

const Book kEnglish{"landscape English", {"--reader", "RedKite"}, false, false};
const Book kArabic{"landscape Arabic", {"--reader", "LittleCat"}, false, true};
const Book kPortraitEnglish{"portrait English", {"--reader", "RedKite"}, true, false};
const Book kPortraitArabic{"portrait Arabic", {"--reader", "LittleCat"}, true, true};

// The bottom corners of the landscape book, on screen.
constexpr const char* kRightCorner = "1130 740";
constexpr const char* kLeftCorner = "150 740";

TEST(ReaderTurns, NothingTurnsPastEitherEndOfTheBook) {
  struct Case {
    Book book;
    int forwardTurns;    // space presses that bring the book to its end
    std::string first;   // label at the start
    std::string last;    // label at the end
  };
  const Case cases[] = {
      {kEnglish, 7, "1/16", "15/16"},
      {kArabic, 6, "1/14", "13/14"},
      {kPortraitEnglish, 14, "1/15", "15/15"},
      {kPortraitArabic, 12, "1/13", "13/13"},
  };
  std::vector<std::future<ScriptRun>> runs;
  for (const Case& c : cases) {
    // At the start: the corner and the swipe that would go back.
    std::string script = "wait 10\ndump\n";
    const std::string back = c.book.arabic ? "swipe left\n" : "swipe right\n";
    const std::string forward = c.book.arabic ? "swipe right\n" : "swipe left\n";
    const std::string backCorner = c.book.arabic ? kRightCorner : kLeftCorner;
    const std::string forwardCorner = c.book.arabic ? kLeftCorner : kRightCorner;
    const std::string across = c.book.arabic ? "1100 700" : "180 700";
    const std::string acrossBack = c.book.arabic ? "180 700" : "1100 700";
    if (!c.book.portrait) script += "drag " + backCorner + " " + acrossBack + " 30\nwait 40\n";
    script += back + "wait 80\ndump\n";
    // To the end, then the corner and the swipe that would go on.
    // Presses queue their turns, which follow one another: a little over a second each.
    script += Repeat("key space\nwait 2\n", c.forwardTurns) + Repeat("wait 70\n", c.forwardTurns) + "dump\n";
    if (!c.book.portrait) script += "drag " + forwardCorner + " " + across + " 30\nwait 40\n";
    script += forward + "wait 80\ndump\n";
    runs.push_back(std::async(std::launch::async, RunScript, c.book.args, c.book.portrait, script));
  }
  // Each script drives some eight hundred frames; the four run at once.
  for (size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.book.name);
    const ScriptRun run = runs[i].get();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.substr(0, 3000);
    ASSERT_EQ(run.frames.size(), 4u) << run.result.out.substr(0, 500);
    EXPECT_EQ(run.frames[0].label, c.first);
    EXPECT_EQ(run.frames[1].label, c.first);
    EXPECT_EQ(run.frames[2].label, c.last);
    EXPECT_EQ(run.frames[3].label, c.last);
    for (const Frame& f : run.frames) {
      EXPECT_FALSE(f.leftFace || f.rightFace) << "the book is at rest";
      EXPECT_FALSE(f.castShadow);
    }
  }
}

TEST(ReaderTurns, ADragLetGoShortOfTheMiddleFallsBackAndNothingFollows) {
  for (const Book& book : {kEnglish, kArabic}) {
    SCOPED_TRACE(book.name);
    // A slow drag (a second) of the forward corner, let go before the spine, then two
    // seconds of nothing.
    const std::string corner = book.arabic ? kLeftCorner : kRightCorner;
    const std::string shortOf = book.arabic ? "480 700" : "800 700";
    const ScriptRun run = RunScript(book.args, book.portrait,
                              "wait 10\ndump\ndrag " + corner + " " + shortOf + " 60\n" + Repeat("wait 1\ndump\n", 120));
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.substr(0, 3000);
    ASSERT_EQ(run.frames.size(), 121u);
    for (const Frame& f : run.frames) EXPECT_EQ(f.label, "1/" + std::string(book.arabic ? "14" : "16"));
    EXPECT_FALSE(run.frames.back().leftFace || run.frames.back().rightFace) << "back at rest";
    EXPECT_FALSE(run.frames.back().castShadow) << "no shadow left on the page";
  }
}

TEST(ReaderTurns, AFlickOfACornerTurnsOnePageInOneMotion) {
  for (const Book& book : {kEnglish, kArabic}) {
    SCOPED_TRACE(book.name);
    const std::string corner = book.arabic ? kLeftCorner : kRightCorner;
    const std::string to = book.arabic ? "560 720" : "720 720";  // quick, and short of the spine
    const ScriptRun run =
        RunScript(book.args, book.portrait, "wait 10\ndrag " + corner + " " + to + " 4\n" + Repeat("wait 1\ndump\n", 60));
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.substr(0, 3000);
    ASSERT_EQ(run.frames.size(), 60u);
    // The sheet goes on from where the finger left it, never back towards its corner.
    float last = 0;
    bool seen = false;
    for (const Frame& f : run.frames) {
      const bool turning = book.arabic ? f.leftFace : f.rightFace;
      if (!turning) continue;
      const float x = book.arabic ? f.leftFaceX : f.rightFaceX;
      if (seen) {
        if (book.arabic) {
          EXPECT_GE(x, last - 0.5f);
        } else {
          EXPECT_LE(x, last + 0.5f);
        }
      }
      last = x;
      seen = true;
    }
    EXPECT_TRUE(seen) << "the sheet was never seen turning";
    EXPECT_EQ(run.frames.back().label, "3/" + std::string(book.arabic ? "14" : "16")) << "one turn, not two";
    EXPECT_FALSE(run.frames.back().leftFace || run.frames.back().rightFace);
  }
}

TEST(ReaderTurns, AButtonTurnMovesOnEveryFrameAndEndsInTheFlipTimeAndTheTween) {
  for (const Book& book : {kEnglish, kArabic}) {
    SCOPED_TRACE(book.name);
    // The next button of an Arabic book is the one on the left.
    const std::string next = book.arabic ? "60 430" : "1220 430";
    const ScriptRun run = RunScript(book.args, book.portrait, "wait 10\ntap " + next + "\n" + Repeat("wait 1\ndump\n", 80));
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.substr(0, 3000);
    ASSERT_EQ(run.frames.size(), 80u);
    int turning = 0, still = 0, endedAt = -1;
    for (size_t i = 0; i < run.frames.size(); ++i) {
      const Frame& f = run.frames[i];
      const bool moving = book.arabic ? f.leftFace : f.rightFace;
      if (!moving) {
        if (turning && endedAt < 0) endedAt = int(i);
        continue;
      }
      if (turning && i > 0) {
        const Frame& p = run.frames[i - 1];
        const float dx = book.arabic ? f.leftFaceX - p.leftFaceX : f.rightFaceX - p.rightFaceX;
        const float dy = book.arabic ? f.leftFaceY - p.leftFaceY : f.rightFaceY - p.rightFaceY;
        if (dx == 0 && dy == 0) ++still;
      }
      ++turning;
    }
    EXPECT_GT(turning, 55);
    EXPECT_TRUE(run.frames[30].castShadow) << "mid-turn the sheet casts a shadow on the page beneath";
    EXPECT_FALSE(run.frames.back().castShadow);
    EXPECT_EQ(still, 0) << "the corner stood still on some frames";
    // 1 s of curl and 0.125 s of release tween at 60 frames a second, and the frame the
    // tap is taken in.
    ASSERT_GT(endedAt, 0) << "the turn never ended";
    EXPECT_LE(endedAt, 60 + 8 + 2);
    EXPECT_GE(endedAt, 60);
    EXPECT_EQ(run.frames.back().label, "3/" + std::string(book.arabic ? "14" : "16"));
  }
}

// A stretch of the turned sheet's outer edge, four times enlarged, against its golden
// image: the edge runs through pixels of in-between tones (antialiased) and the page art is
// filtered, not a staircase of whole pixels.
TEST(ReaderTurns, TheEdgeOfATurnedSheetIsSmooth) {
  testing_support::ScratchDir scratch("hikaya-reader-edge");
  const fs::path shot = scratch.path() / "drag.png";
  const ScriptRun run = RunScript(kEnglish.args, false, "wait 10\ndrag 1130 740 470 660 40\nscreenshot " + shot.string() + "\n");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err.substr(0, 3000);
  const testing_support::Pixels frame = testing_support::LoadPng(shot.string());
  ASSERT_EQ(frame.w, 1280);
  // The sheet's left edge crosses y = 400 near x = 633, over the cover of the left page.
  constexpr int kX = 609, kY = 376, kSide = 48, kZoom = 4;
  int softRows = 0;
  for (int y = kY; y < kY + kSide; ++y) {
    int inBetween = 0;
    for (int x = kX + 1; x < kX + kSide - 1; ++x) {
      const uint8_t* l = frame.at(x - 1, y);
      const uint8_t* m = frame.at(x, y);
      const uint8_t* r = frame.at(x + 1, y);
      // Strictly between its neighbours in every channel that differs between them much.
      bool between = true, differs = false;
      for (int c = 0; c < 3; ++c) {
        const int lo = std::min(l[c], r[c]), hi = std::max(l[c], r[c]);
        if (hi - lo < 60) continue;
        differs = true;
        between = between && m[c] > lo + 8 && m[c] < hi - 8;
      }
      inBetween += differs && between;
    }
    softRows += inBetween > 0;
  }
  // A staircase of whole pixels has none; an antialiased edge has one in most rows.
  EXPECT_GE(softRows, kSide / 2) << "rows where the edge passes through an in-between pixel";

  SDL_Surface* crop = SDL_CreateRGBSurfaceWithFormat(0, kSide * kZoom, kSide * kZoom, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(crop, nullptr);
  for (int y = 0; y < kSide * kZoom; ++y)
    for (int x = 0; x < kSide * kZoom; ++x)
      std::memcpy(static_cast<uint8_t*>(crop->pixels) + y * crop->pitch + x * 4,
                  frame.at(kX + x / kZoom, kY + y / kZoom), 4);
  const fs::path mine = scratch.path() / "edge.png";
  ASSERT_EQ(IMG_SavePNG(crop, mine.string().c_str()), 0);
  SDL_FreeSurface(crop);
  const fs::path golden = fs::path(HIKAYA_SOURCE_DIR) / "tests/e2e/reader/golden/landscape_english_edge_x4.png";
  if (std::getenv("HIKAYA_UPDATE_GOLDEN")) {
    fs::copy_file(mine, golden, fs::copy_options::overwrite_existing);
    return;
  }
  const testing_support::Pixels a = testing_support::LoadPng(mine.string()), b = testing_support::LoadPng(golden.string());
  ASSERT_EQ(a.w, b.w) << "no golden " << golden << " (HIKAYA_UPDATE_GOLDEN=1 writes it)";
  EXPECT_LT(testing_support::DifferingPixels(a, b), size_t(a.w * a.h) / 50) << "the run's crop is " << mine;
}

}  // namespace
