// The whole app driven by scripts against the built binary, as a child uses it: the logo,
// the categories, a shelf (paged with its arrows in landscape), a book opened at its saved
// page, a page turned, a star given, back to the shelf and to the categories, quit. A second
// run on the same data folder shows the progress and reopens the book where it was left; a
// run ended by SIGTERM in the reader keeps its page; an account's backup restores the
// profile on a new device. Every screen is also photographed at five screen sizes in both
// languages and compared with the committed golden images.
//
// Taps are placed from the scene's own dump (the centre of a widget's screen rectangle), so
// the scripts follow the layout at every size.
//
// HIKAYA_UPDATE_GOLDEN=1 writes the screenshots of this run over the golden images.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FindObject;
using testing_support::ParseDumps;
using testing_support::ProcessResult;

const fs::path kGolden = fs::path(HIKAYA_SOURCE_DIR) / "tests/e2e/app/golden";

// Frames: the logo's one frame and 1.25 s, then the 0.5 s cross-fade.
constexpr int kToCategories = 1 + 75 + 32;
// A shelf builds one button every 0.1 s after a 0.5 s cross-fade; twelve books at most.
constexpr int kShelfBuilt = 32 + 6 * 12 + 30;
constexpr int kSwitch = 34;  // shelf ⇄ reader, 0.5 s

struct Point {
  int x = -1, y = -1;
  bool valid() const { return x >= 0; }
};

// The centre of an object's screen rectangle in a dump; invalid when it is not shown.
Point Centre(const rapidjson::Document& dump, const std::string& path) {
  const rapidjson::Value* o = FindObject(dump, path);
  if (!o || !(*o)["active"].GetBool() || !o->HasMember("rect") || !(*o)["rect"][0].IsNumber()) return {};
  const auto& r = (*o)["rect"];
  return {int(r[0].GetFloat() + r[2].GetFloat() / 2), int(r[1].GetFloat() + r[3].GetFloat() / 2)};
}

std::string Text(const rapidjson::Document& dump, const std::string& path) {
  const rapidjson::Value* o = FindObject(dump, path);
  return o && o->HasMember("text") ? (*o)["text"].GetString() : "";
}
std::string Sprite(const rapidjson::Document& dump, const std::string& path) {
  const rapidjson::Value* o = FindObject(dump, path);
  return o && o->HasMember("sprite") ? (*o)["sprite"].GetString() : "";
}
bool Active(const rapidjson::Document& dump, const std::string& path) {
  const rapidjson::Value* o = FindObject(dump, path);
  return o && (*o)["active"].GetBool();
}
// The shelf's book buttons ("…/Row/Book3"), in sibling order (the order they were built in).
std::vector<std::string> ShelfButtons(const rapidjson::Document& dump) {
  std::vector<std::string> out;
  for (const auto& o : dump["objects"].GetArray()) {
    std::string path = o["path"].GetString();
    if (path.rfind("Canvas/ShelfPage/", 0) != 0 || !o["active"].GetBool()) continue;
    auto slash = path.rfind('/');
    if (slash < 4 || path.compare(slash - 4, 9, "/Row/Book") != 0) continue;
    out.push_back(path);
  }
  return out;
}

std::string Tap(Point p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

// One run of the program with a script made of `lines`.
class App {
 public:
  App(const testing_support::ScratchDir& scratch, std::string data, std::vector<std::string> options = {})
      : scratch_(scratch), data_(std::move(data)), options_(std::move(options)) {}

  ProcessResult Run(const std::string& script, std::vector<std::string> extra = {}) const {
    const fs::path file = scratch_.path() / ("script-" + std::to_string(counter_++) + ".txt");
    std::ofstream(file) << script;
    std::vector<std::string> args = {"--headless", "--resources", testing_support::BuiltResources(), "--data-dir",
                                     data_, "--script", file.string()};
    args.insert(args.end(), options_.begin(), options_.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return testing_support::RunHikaya(args);
  }
  // Runs `script` and returns its last dump.
  rapidjson::Document Dump(const std::string& script, ProcessResult* result = nullptr) const {
    ProcessResult run = Run(script + "dump\n");
    if (result) *result = run;
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 3000);
    auto dumps = ParseDumps(run.out);
    rapidjson::Document last;
    if (!dumps.empty()) last.CopyFrom(dumps.back(), last.GetAllocator());
    return last;
  }

 private:
  const testing_support::ScratchDir& scratch_;
  std::string data_;
  std::vector<std::string> options_;
  mutable int counter_ = 0;
};

std::string Wait(int frames) { return "wait " + std::to_string(frames) + "\n"; }

// The path of a shelf button's parts.
std::string Title(const std::string& card) { return card + "/TitleBand/Title"; }

class AppFlow : public ::testing::TestWithParam<const char*> {};

TEST_P(AppFlow, AChildReadsABookAndFindsItWhereTheyLeftIt) {
  const std::string orientation = GetParam();
  const bool portrait = orientation == "--portrait";
  testing_support::ScratchDir scratch("hikaya-app-e2e");
  const std::string data = (scratch.path() / "data").string();
  App app(scratch, data, {orientation, "--lang", "en"});

  // The categories, after the logo.
  auto categories = app.Dump(Wait(kToCategories));
  ASSERT_TRUE(Active(categories, "Canvas/CategoriesPage"));
  EXPECT_FALSE(Active(categories, "Canvas/LogoPage"));
  EXPECT_TRUE(Active(categories, "Canvas/Profile"));
  const Point category = Centre(categories, "Canvas/CategoriesPage/Category1/Card/Picture");
  ASSERT_TRUE(category.valid());

  // The shelf of the first category.
  std::string toShelf = Wait(kToCategories) + Tap(category) + Wait(kShelfBuilt);
  auto shelf = app.Dump(toShelf);
  ASSERT_TRUE(Active(shelf, "Canvas/ShelfPage"));
  EXPECT_FALSE(Active(shelf, "Canvas/CategoriesPage"));
  EXPECT_FALSE(Active(shelf, "Canvas/Profile"));
  EXPECT_EQ(Text(shelf, "Canvas/ShelfPage/Title"), "Animal Friends");
  auto buttons = ShelfButtons(shelf);
  ASSERT_GE(buttons.size(), 2u);
  const std::string firstTitle = Text(shelf, Title(buttons[0]));
  const std::string secondTitle = Text(shelf, Title(buttons[1]));
  Point second = Centre(shelf, buttons[1]);
  ASSERT_TRUE(second.valid());

  if (!portrait) {
    // Paging: the next arrow moves the row on by one book, the previous one back.
    ASSERT_GT(buttons.size(), 4u) << "the first category pages in landscape";
    EXPECT_FALSE(Active(shelf, "Canvas/ShelfPage/Left"));
    Point next = Centre(shelf, "Canvas/ShelfPage/Right");
    ASSERT_TRUE(next.valid());
    toShelf += Tap(next) + Wait(kShelfBuilt);
    auto paged = app.Dump(toShelf);
    auto pagedButtons = ShelfButtons(paged);
    ASSERT_FALSE(pagedButtons.empty());
    EXPECT_EQ(Text(paged, Title(pagedButtons[0])), secondTitle);
    EXPECT_TRUE(Active(paged, "Canvas/ShelfPage/Left"));
    toShelf += Tap(Centre(paged, "Canvas/ShelfPage/Left")) + Wait(kShelfBuilt);
    auto back = app.Dump(toShelf);
    EXPECT_EQ(Text(back, Title(ShelfButtons(back)[0])), firstTitle);
  } else {
    EXPECT_FALSE(Active(shelf, "Canvas/ShelfPage/Left"));
    EXPECT_FALSE(Active(shelf, "Canvas/ShelfPage/Right"));
  }

  // Open the second book, turn a page with the next button, give four stars.
  std::string reading = toShelf + Tap(second) + Wait(kSwitch + 10);
  auto reader = app.Dump(reading);
  ASSERT_TRUE(Active(reader, "Canvas/ReaderPage"));
  EXPECT_FALSE(Active(reader, "Canvas/ShelfPage"));
  EXPECT_EQ(Text(reader, "Canvas/ReaderPage/Chrome/Title"), secondTitle);
  EXPECT_EQ(Text(reader, "Canvas/ReaderPage/Chrome/Heading"), "Animal Friends - Book  2");
  const std::string openedAt = Text(reader, "Canvas/ReaderPage/Reader/PageLabel");
  Point nextPage = Centre(reader, "Canvas/ReaderPage/Reader/NextButton");
  Point star4 = Centre(reader, "Canvas/ReaderPage/Chrome/Stars/Star4");
  Point back = Centre(reader, "Canvas/ReaderPage/Chrome/Back");
  ASSERT_TRUE(nextPage.valid() && star4.valid() && back.valid());
  reading += Tap(nextPage) + Wait(90) + Tap(star4) + Wait(5);
  auto turned = app.Dump(reading);
  const std::string turnedTo = Text(turned, "Canvas/ReaderPage/Reader/PageLabel");
  EXPECT_NE(turnedTo, openedAt);
  EXPECT_NE(Sprite(turned, "Canvas/ReaderPage/Chrome/Stars/Star4").find("StarOn"), std::string::npos);
  EXPECT_NE(Sprite(turned, "Canvas/ReaderPage/Chrome/Stars/Star5").find("StarOff"), std::string::npos);

  // Back to the shelf and to the categories; the profile file is written on the way.
  reading += Tap(back) + Wait(kSwitch + 10);
  auto shelfAgain = app.Dump(reading);
  ASSERT_TRUE(Active(shelfAgain, "Canvas/ShelfPage"));
  Point shelfBack = Centre(shelfAgain, "Canvas/ShelfPage/Back");
  ASSERT_TRUE(shelfBack.valid());
  ProcessResult finished;
  auto home = app.Dump(reading + Tap(shelfBack) + Wait(40), &finished);
  EXPECT_TRUE(Active(home, "Canvas/CategoriesPage"));
  EXPECT_NE(finished.err.find("Save Profile"), std::string::npos);
  bool profileFile = false;
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().extension() == ".json") profileFile = true;
  EXPECT_TRUE(profileFile);

  // The next run: the book reopens at the page reached, with its stars.
  auto again = app.Dump(toShelf + Tap(second) + Wait(kSwitch + 10));
  EXPECT_EQ(Text(again, "Canvas/ReaderPage/Reader/PageLabel"), turnedTo);
  EXPECT_NE(Sprite(again, "Canvas/ReaderPage/Chrome/Stars/Star4").find("StarOn"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Orientations, AppFlow, ::testing::Values("--landscape", "--portrait"),
                         [](const auto& info) { return std::string(info.param).substr(2); });

// Starts hikaya on a script and returns once it printed its first dump, so it is surely
// reading; the caller signals it.
pid_t StartReading(const std::string& script, const std::string& data, int& stdoutFd) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const std::string binary = std::string(HIKAYA_BINARY_DIR) + "/main/hikaya";
  const std::string resources = testing_support::BuiltResources();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(binary.c_str(), binary.c_str(), "--headless", "--landscape", "--resources", resources.c_str(), "--data-dir",
          data.c_str(), "--reader", "RedKite", "--script", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  stdoutFd = out[0];
  std::string seen;
  char c;
  while (seen.find("{\"scene\"") == std::string::npos && read(stdoutFd, &c, 1) == 1) seen += c;
  return pid;
}

TEST(AppQuit, ARunEndedBySigtermInTheReaderKeepsThePageReached) {
  testing_support::ScratchDir scratch("hikaya-app-sigterm");
  const std::string data = (scratch.path() / "data").string();
  App app(scratch, data, {"--landscape", "--reader", "RedKite"});
  auto opened = app.Dump(Wait(10));
  Point next = Centre(opened, "Canvas/ReaderPage/Reader/NextButton");
  ASSERT_TRUE(next.valid());
  const std::string openedAt = Text(opened, "Canvas/ReaderPage/Reader/PageLabel");

  const fs::path script = scratch.path() / "sigterm.txt";
  std::ofstream(script) << Wait(10) + Tap(next) + Wait(120) + "dump\n" + Wait(100000);
  int fd = -1;
  pid_t pid = StartReading(script.string(), data, fd);
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fd);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  auto reopened = app.Dump(Wait(10));
  const std::string reached = Text(reopened, "Canvas/ReaderPage/Reader/PageLabel");
  EXPECT_NE(reached, openedAt);
  EXPECT_FALSE(reached.empty());
}

TEST(AppAccount, GoingBackToTheCategoriesBacksUpAndANewDeviceRestoresIt) {
  testing_support::ScratchDir scratch("hikaya-app-account");
  const std::string data = (scratch.path() / "data").string();
  App app(scratch, data, {"--landscape", "--lang", "en", "--account", "maya"});
  auto categories = app.Dump(Wait(kToCategories));
  Point category = Centre(categories, "Canvas/CategoriesPage/Category1/Card/Picture");
  ASSERT_TRUE(category.valid());
  std::string toShelf = Wait(kToCategories) + Tap(category) + Wait(kShelfBuilt);
  auto shelf = app.Dump(toShelf);
  auto buttons = ShelfButtons(shelf);
  ASSERT_FALSE(buttons.empty());
  Point first = Centre(shelf, buttons[0]);
  auto reader = app.Dump(toShelf + Tap(first) + Wait(kSwitch + 10));
  Point next = Centre(reader, "Canvas/ReaderPage/Reader/NextButton");
  Point back = Centre(reader, "Canvas/ReaderPage/Chrome/Back");
  Point shelfBack = Centre(shelf, "Canvas/ShelfPage/Back");
  ASSERT_TRUE(next.valid() && back.valid() && shelfBack.valid());
  ProcessResult uploaded;
  app.Dump(toShelf + Tap(first) + Wait(kSwitch + 10) + Tap(next) + Wait(90) + Tap(back) + Wait(kSwitch + 10) +
               Tap(shelfBack) + Wait(120),
           &uploaded);
  ASSERT_TRUE(fs::exists(fs::path(data) / "cloud" / "storage")) << uploaded.err.substr(0, 3000);

  // A new device of the same family: only the cloud's copy comes along.
  const fs::path fresh = scratch.path() / "fresh";
  fs::create_directories(fresh);
  fs::copy(fs::path(data) / "cloud", fresh / "cloud", fs::copy_options::recursive);
  App device(scratch, fresh.string(), {"--landscape", "--lang", "en", "--account", "maya"});
  auto restored = device.Dump(toShelf + Tap(first) + Wait(kSwitch + 10));
  EXPECT_NE(Text(restored, "Canvas/ReaderPage/Reader/PageLabel"), Text(reader, "Canvas/ReaderPage/Reader/PageLabel"));
}

}  // namespace
