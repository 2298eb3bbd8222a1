// The reader scenes driven by scripts against the built binary: a book is turned forward
// by a corner drag, a button and a swipe, then back once, in both layouts and both reading
// directions. Every dump is checked for the page label, the pages on the two sides and
// the end buttons; screenshots are compared with the committed golden images.
//
// HIKAYA_UPDATE_GOLDEN=1 writes the screenshots of this run over the golden images.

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
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHere = fs::path(HIKAYA_SOURCE_DIR) / "tests/e2e/reader";
constexpr const char* kBookPanel = "Canvas/ReaderPage/Reader/BookPanel";
constexpr const char* kPortraitPanel = "Canvas/ReaderPage/Reader/PageWindow/BookPanel";

// What one dump shows of the reader.
struct Shown {
  std::string scene;
  std::string label;
  std::string left;   // texture of the left static page; "cover" for a cover
  std::string right;  // same for the right static page
  bool leftArrow = false;
  bool rightArrow = false;
  bool facesHidden = false;  // both moving faces off: the book is at rest
  bool preview = false;      // the page preview is open
};

struct Expected {
  std::string label;
  std::string left;  // empty: not checked (off screen in portrait)
  std::string right;
  bool leftArrow;
  bool rightArrow;
  bool preview = false;
};

// The page in a content holder: the page view's texture, or "cover".
std::string HolderContent(const std::map<std::string, const rapidjson::Value*>& byPath, const std::string& holder) {
  std::string found;
  for (const auto& [path, entry] : byPath) {
    if (path.rfind(holder + "/", 0) != 0) continue;
    const auto& o = *entry;
    if (!o["active"].GetBool()) continue;
    if (o.HasMember("texture") && path.size() > 4 && path.compare(path.size() - 4, 4, "/Img") == 0)
      return o["texture"].GetString();
    if (path.find("Cover") != std::string::npos) found = "cover";
  }
  return found;
}

std::vector<Shown> ParseDumps(const std::string& out, const std::string& panel) {
  std::vector<Shown> dumps;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("{\"scene\"", 0) != 0) continue;
    rapidjson::Document doc;
    doc.Parse(line.c_str());
    if (doc.HasParseError()) {
      ADD_FAILURE() << "dump is no JSON: " << line.substr(0, 200);
      continue;
    }
    std::map<std::string, const rapidjson::Value*> byPath;
    for (const auto& o : doc["objects"].GetArray()) byPath[o["path"].GetString()] = &o;
    auto active = [&](const std::string& path) { return byPath.count(path) && (*byPath[path])["active"].GetBool(); };
    Shown s;
    s.scene = doc["scene"].GetString();
    if (active("Canvas/ReaderPage/Reader/PageLabel") && byPath["Canvas/ReaderPage/Reader/PageLabel"]->HasMember("text"))
      s.label = (*byPath["Canvas/ReaderPage/Reader/PageLabel"])["text"].GetString();
    s.left = HolderContent(byPath, panel + "/LeftPageNext/LeftNextRoot");
    s.right = HolderContent(byPath, panel + "/RightPageNext/RightNextRoot");
    s.leftArrow = active("Canvas/ReaderPage/Reader/PrevButton");
    s.rightArrow = active("Canvas/ReaderPage/Reader/NextButton");
    s.preview = active("Canvas/ReaderPage/Reader/Preview");
    s.facesHidden = byPath.count(panel + "/LeftPage") == 0 || !active(panel + "/LeftPage");
    s.facesHidden = s.facesHidden && (byPath.count(panel + "/RightPage") == 0 || !active(panel + "/RightPage"));
    dumps.push_back(s);
  }
  return dumps;
}

// Screenshots --------------------------------------------------------------------------------

struct Pixels {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

Pixels LoadPng(const fs::path& file) {
  Pixels p;
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (!loaded) return p;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return p;
  p.w = rgba->w;
  p.h = rgba->h;
  p.rgba.resize(size_t(p.w) * size_t(p.h) * 4);
  for (int y = 0; y < p.h; ++y)
    std::memcpy(&p.rgba[size_t(y) * size_t(p.w) * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                size_t(p.w) * 4);
  SDL_FreeSurface(rgba);
  return p;
}

// Small differences (a glyph edge, a rounding of the curl) pass; a page in the wrong place,
// a missing shadow or a different page does not.
void ExpectLooksLikeGolden(const fs::path& shot, const std::string& name) {
  const fs::path golden = kHere / "golden" / name;
  if (std::getenv("HIKAYA_UPDATE_GOLDEN")) {
    fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
    return;
  }
  Pixels a = LoadPng(shot), b = LoadPng(golden);
  ASSERT_GT(a.w, 0) << "no screenshot " << shot;
  ASSERT_GT(b.w, 0) << "no golden image " << golden << " (HIKAYA_UPDATE_GOLDEN=1 writes it)";
  ASSERT_EQ(a.w, b.w) << name;
  ASSERT_EQ(a.h, b.h) << name;
  size_t differing = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    if (worst > 40) ++differing;
  }
  const double share = double(differing) / double(a.w * a.h);
  EXPECT_LT(share, 0.005) << name << ": " << differing << " pixels differ; the run's picture is " << shot;
}

// The cases ------------------------------------------------------------------------------------

struct Case {
  const char* name;
  std::vector<std::string> args;
  const char* panel;
  std::vector<Expected> steps;  // one per dump
  std::vector<std::string> screenshots;
};

// The script with its screenshots written into `folder`.
std::string ScriptWritingInto(const fs::path& script, const fs::path& folder) {
  std::ifstream in(script);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("screenshot ", 0) == 0) line = "screenshot " + (folder / line.substr(11)).string();
    out += line + "\n";
  }
  return out;
}

struct ScriptRun {
  std::unique_ptr<testing_support::ScratchDir> scratch;
  testing_support::ProcessResult result;
};

const std::vector<Case>& Cases();

class ReaderScripts : public ::testing::TestWithParam<Case> {
 protected:
  // Each script drives a few hundred frames of a software-rendered screen: the four run at
  // the same time, once for the suite.
  static void SetUpTestSuite() {
    std::vector<std::future<void>> running;
    for (const Case& c : Cases()) {
      ScriptRun& run = runs()[c.name];
      run.scratch = std::make_unique<testing_support::ScratchDir>("hikaya-reader-e2e");
      const fs::path dir = run.scratch->path();
      const fs::path script = dir / "script.txt";
      std::ofstream(script) << ScriptWritingInto(kHere / "scripts" / (std::string(c.name) + ".txt"), dir);
      std::vector<std::string> args = {"--headless", "--resources", testing_support::BuiltResources(),
                                       "--data-dir", (dir / "data").string(), "--script", script.string()};
      args.insert(args.end(), c.args.begin(), c.args.end());
      running.push_back(std::async(std::launch::async, [&run, args] { run.result = testing_support::RunHikaya(args); }));
    }
    for (auto& r : running) r.get();
  }
  static void TearDownTestSuite() { runs().clear(); }
  static std::map<std::string, ScriptRun>& runs() {
    static std::map<std::string, ScriptRun> all;
    return all;
  }
};

TEST_P(ReaderScripts, ShowsTheExpectedPagesAfterEveryStep) {
  const Case& c = GetParam();
  const ScriptRun& run = runs().at(c.name);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err.substr(0, 4000);
  EXPECT_EQ(run.result.err.find(" ERROR "), std::string::npos) << run.result.err.substr(0, 4000);
  std::vector<Shown> dumps = ParseDumps(run.result.out, c.panel);
  ASSERT_EQ(dumps.size(), c.steps.size()) << run.result.out.substr(0, 2000);
  for (size_t i = 0; i < dumps.size(); ++i) {
    const Shown& s = dumps[i];
    const Expected& e = c.steps[i];
    SCOPED_TRACE(std::string(c.name) + ", dump " + std::to_string(i));
    EXPECT_EQ(s.label, e.label);
    if (!e.left.empty()) {
      EXPECT_EQ(s.left, e.left);
    }
    EXPECT_EQ(s.right, e.right);
    EXPECT_EQ(s.leftArrow, e.leftArrow);
    EXPECT_EQ(s.rightArrow, e.rightArrow);
    EXPECT_EQ(s.preview, e.preview);
    EXPECT_TRUE(s.facesHidden) << "the book is at rest";
  }
  for (const std::string& shot : c.screenshots) ExpectLooksLikeGolden(run.scratch->path() / shot, shot);
}

std::string P(int page) { return "1_Page_" + std::string(page < 10 ? "0" : "") + std::to_string(page); }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
    // English, 16 pages: spreads (even, odd); forward is the right page turned to the left.
    {"landscape_english", {"--landscape", "--reader", "RedKite"}, kBookPanel,
     {{"1/16", "cover", P(1), false, true},
      {"3/16", P(2), P(3), true, true},
      {"5/16", P(4), P(5), true, true},
      {"7/16", P(6), P(7), true, true},
      {"5/16", P(4), P(5), true, true}},
     {"landscape_english_rest.png", "landscape_english_middrag.png", "landscape_english_midturn.png"}},
    // Arabic, 14 pages: the spread is mirrored (odd on the left) and so are the buttons.
    {"landscape_arabic", {"--landscape", "--reader", "LittleCat"}, kBookPanel,
     {{"1/14", P(1), "cover", true, false},
      {"3/14", P(3), P(2), true, true},
      {"5/14", P(5), P(4), true, true},
      {"7/14", P(7), P(6), true, true},
      {"5/14", P(5), P(4), true, true}},
     {"landscape_arabic_middrag.png"}},
    // Portrait counts the page on screen, the right-hand one, out of the pages after the cover.
    {"portrait_english", {"--portrait", "--reader", "RedKite"}, kPortraitPanel,
     {{"1/15", "", P(1), false, true},
      {"2/15", "", P(2), true, true},
      {"3/15", "", P(3), true, true},
      {"4/15", "", P(4), true, true},
      {"3/15", "", P(3), true, true}},
     {"portrait_english_rest.png"}},
    {"portrait_arabic", {"--portrait", "--reader", "LittleCat"}, kPortraitPanel,
     {{"1/13", "", P(1), true, false},
      {"2/13", "", P(2), true, true},
      {"3/13", "", P(3), true, true},
      {"4/13", "", P(4), true, true},
      {"3/13", "", P(3), true, true}},
     {"portrait_arabic_rest.png"}},
    {"landscape_scaled", {"--landscape", "--size", "1920x1200", "--reader", "RedKite"}, kBookPanel,
     {{"1/16", "cover", P(1), false, true}, {"3/16", P(2), P(3), true, true}},
     {}},
    {"portrait_preview", {"--portrait", "--reader", "RedKite"}, kPortraitPanel,
     {{"1/15", "", P(1), false, true, true},
      {"1/15", "", P(1), false, true, false},
      {"2/15", "", P(2), true, true, false}},
     {}},
  };
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Books, ReaderScripts, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A book the catalogue does not have: refused before anything starts, with the names an
// author could have meant, instead of quietly opening another book.
TEST(ReaderStart, UnknownBookIsRefusedWithTheBooksOfTheCatalogue) {
  testing_support::ScratchDir scratch("hikaya-reader-e2e");
  auto run = testing_support::RunHikaya({"--headless", "--landscape", "--resources", testing_support::BuiltResources(),
                                         "--data-dir", (scratch.path() / "data").string(), "--reader",
                                         "../../etc/passwd", "--frames", "5"});
  EXPECT_EQ(run.exitCode, 2) << run.err.substr(0, 2000);
  EXPECT_NE(run.err.find("--reader: no book \"../../etc/passwd\" in the catalogue; the books are:"),
            std::string::npos)
      << run.err.substr(0, 2000);
  EXPECT_NE(run.err.find("RedKite"), std::string::npos) << run.err.substr(0, 2000);
  EXPECT_EQ(run.out, "");
}

}  // namespace
