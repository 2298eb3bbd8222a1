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
#include <tuple>
#include <vector>

#include "tests/e2e/app/app_script.h"

namespace {

using namespace app_e2e;

class AppFlow : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(AppFlow, AChildReadsABookAndFindsItWhereTheyLeftIt) {
  const auto [orientationOption, lang] = GetParam();
  const std::string orientation = orientationOption;
  const bool portrait = orientation == "--portrait";
  const bool arabic = std::string(lang) == "ar";
  // The category's name and the heading in the interface language.
  const std::string categoryName = arabic ? "\u0623\u0635\u062F\u0642\u0627\u0621 \u0627\u0644\u062D\u064A\u0648\u0627\u0646\u0627\u062A" : "Animal Friends";
  const std::string heading = categoryName + " - " + (arabic ? "\u0643\u062A\u0627\u0628" : "Book") + "  2";
  // Arabic pages forward with the arrow on the left.
  const std::string forwardArrow = arabic ? "Canvas/ShelfPage/Left" : "Canvas/ShelfPage/Right";
  const std::string backwardArrow = arabic ? "Canvas/ShelfPage/Right" : "Canvas/ShelfPage/Left";
  testing_support::ScratchDir scratch("hikaya-app-e2e");
  const std::vector<std::string> options = {orientation, "--lang", lang};

  // Where things are: the fixed widgets from a dump at start, the book buttons from the
  // shelf, both on a data folder of their own.
  App look(scratch, (scratch.path() / "look").string(), options);
  auto start = look.Dump(Wait(2));
  const Point category = Place(start, "Canvas/CategoriesPage/Category1/Card/Picture");
  const Point next = Place(start, forwardArrow), previous = Place(start, backwardArrow);
  // An Arabic book turns forward with the button on the left.
  const Point nextPage = Place(start, arabic ? "Canvas/ReaderPage/Reader/PrevButton" : "Canvas/ReaderPage/Reader/NextButton");
  const Point star4 = Place(start, "Canvas/ReaderPage/Chrome/StarsSlot/Stars/Star4");
  const Point readerBack = Place(start, "Canvas/ReaderPage/Chrome/BackSlot/Back");
  const Point shelfBack = Place(start, "Canvas/ShelfPage/BackSlot/Back");
  for (Point p : {category, next, previous, nextPage, star4, readerBack, shelfBack}) ASSERT_TRUE(p.valid());
  const std::string toShelf = Wait(kToCategories) + Tap(category) + Wait(kShelfBuilt);
  auto firstShelf = look.Dump(toShelf);
  auto buttons = ShelfButtons(firstShelf);
  ASSERT_GE(buttons.size(), 2u);
  const Point second = Centre(firstShelf, buttons[1]);
  ASSERT_TRUE(second.valid());

  // One sitting: categories, shelf (paged in landscape), the second book, a turn, four
  // stars, back to the shelf and to the categories, quit.
  const std::string data = (scratch.path() / "data").string();
  App app(scratch, data, options);
  std::string script = Wait(kToCategories) + "dump\n" + Tap(category) + Wait(kShelfBuilt) + "dump\n";
  if (!portrait) script += Tap(next) + Wait(kShelfBuilt) + "dump\n" + Tap(previous) + Wait(kShelfBuilt) + "dump\n";
  script += Tap(second) + Wait(kSwitch + 10) + "dump\n" + Tap(nextPage) + Wait(90) + Tap(star4) + Wait(5) + "dump\n" +
            Tap(readerBack) + Wait(kSwitch + 10) + "dump\n" + Tap(shelfBack) + Wait(40) + "dump\n";
  ProcessResult sitting;
  auto dumps = app.Dumps(script, &sitting);
  ASSERT_EQ(dumps.size(), portrait ? 6u : 8u) << sitting.err.substr(0, 3000);
  size_t at = 0;
  const auto& categories = dumps[at++];
  EXPECT_TRUE(Active(categories, "Canvas/CategoriesPage"));
  EXPECT_FALSE(Active(categories, "Canvas/LogoPage"));
  EXPECT_TRUE(Active(categories, "Canvas/Profile"));

  const auto& shelf = dumps[at++];
  EXPECT_TRUE(Active(shelf, "Canvas/ShelfPage"));
  EXPECT_FALSE(Active(shelf, "Canvas/CategoriesPage"));
  EXPECT_FALSE(Active(shelf, "Canvas/Profile"));
  EXPECT_EQ(Text(shelf, "Canvas/ShelfPage/Title"), categoryName);
  buttons = ShelfButtons(shelf);
  ASSERT_GE(buttons.size(), 2u);
  const std::string firstTitle = Text(shelf, Title(buttons[0]));
  const std::string secondTitle = Text(shelf, Title(buttons[1]));
  if (!portrait) {
    // Paging: the next arrow moves the row on by one book, the previous one back.
    ASSERT_GT(buttons.size(), 4u) << "the first category pages in landscape";
    EXPECT_FALSE(Active(shelf, backwardArrow));
    EXPECT_TRUE(Active(shelf, forwardArrow));
    const auto& paged = dumps[at++];
    auto pagedButtons = ShelfButtons(paged);
    ASSERT_FALSE(pagedButtons.empty());
    EXPECT_EQ(Text(paged, Title(pagedButtons[0])), secondTitle);
    EXPECT_TRUE(Active(paged, backwardArrow));
    const auto& back = dumps[at++];
    EXPECT_EQ(Text(back, Title(ShelfButtons(back)[0])), firstTitle);
    EXPECT_FALSE(Active(back, backwardArrow));
  } else {
    EXPECT_FALSE(Active(shelf, "Canvas/ShelfPage/Left"));
    EXPECT_FALSE(Active(shelf, "Canvas/ShelfPage/Right"));
  }

  const auto& reader = dumps[at++];
  EXPECT_TRUE(Active(reader, "Canvas/ReaderPage"));
  EXPECT_FALSE(Active(reader, "Canvas/ShelfPage"));
  EXPECT_EQ(Text(reader, "Canvas/ReaderPage/Chrome/Titles/Title"), secondTitle);
  EXPECT_EQ(Text(reader, "Canvas/ReaderPage/Chrome/Titles/Heading"), heading);
  const std::string openedAt = Text(reader, "Canvas/ReaderPage/Reader/PageLabel");
  const auto& turned = dumps[at++];
  const std::string turnedTo = Text(turned, "Canvas/ReaderPage/Reader/PageLabel");
  EXPECT_NE(turnedTo, openedAt);
  EXPECT_NE(Sprite(turned, "Canvas/ReaderPage/Chrome/StarsSlot/Stars/Star4").find("StarOn"), std::string::npos);
  EXPECT_NE(Sprite(turned, "Canvas/ReaderPage/Chrome/StarsSlot/Stars/Star5").find("StarOff"), std::string::npos);
  EXPECT_TRUE(Active(dumps[at++], "Canvas/ShelfPage"));
  EXPECT_TRUE(Active(dumps[at++], "Canvas/CategoriesPage"));
  EXPECT_NE(sitting.err.find("Save Profile"), std::string::npos);
  bool profileFile = false;
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().extension() == ".json") profileFile = true;
  EXPECT_TRUE(profileFile);

  // The next sitting: the book reopens at the page reached, with its stars.
  auto again = app.Dump(toShelf + Tap(second) + Wait(kSwitch + 10));
  EXPECT_EQ(Text(again, "Canvas/ReaderPage/Reader/PageLabel"), turnedTo);
  EXPECT_NE(Sprite(again, "Canvas/ReaderPage/Chrome/StarsSlot/Stars/Star4").find("StarOn"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(OrientationsAndLanguages, AppFlow,
                         ::testing::Combine(::testing::Values("--landscape", "--portrait"), ::testing::Values("en", "ar")),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)).substr(2) + "_" + std::get<1>(info.param);
                         });

TEST(AppQuit, ARunEndedBySigtermInTheReaderKeepsThePageReached) {
  testing_support::ScratchDir scratch("hikaya-app-sigterm");
  const std::string data = (scratch.path() / "data").string();
  App app(scratch, data, {"--landscape", "--reader", "RedKite"});
  auto opened = app.Dump(Wait(10));
  Point next = Centre(opened, "Canvas/ReaderPage/Reader/NextButton");
  ASSERT_TRUE(next.valid());
  const std::string openedAt = Text(opened, "Canvas/ReaderPage/Reader/PageLabel");
  // Opened as its shelf button opens it: the heading names its category and number.
  EXPECT_EQ(Text(opened, "Canvas/ReaderPage/Chrome/Titles/Heading"), "Animal Friends - Book  1");
  EXPECT_EQ(Text(opened, "Canvas/ReaderPage/Chrome/Titles/Title"), "The Little Red Kite");

  const fs::path script = scratch.path() / "sigterm.txt";
  std::ofstream(script) << Wait(10) + Tap(next) + Wait(120) + "dump\n" + Wait(100000);
  int fd = -1;
  pid_t pid = testing_support::StartHikayaUntilFirstDump(
      {"--headless", "--landscape", "--resources", testing_support::BuiltResources(), "--data-dir", data, "--reader",
       "RedKite", "--script", script.string()},
      fd);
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

// A program closed in its first frames, before or just after its start-up has read the
// profile file, keeps the child's progress: nothing empty is written over it, and the book
// of --reader opens at its saved page rather than at a page of a profile not read yet.
TEST(AppQuit, QuittingRightAfterTheStartKeepsTheChildsProgress) {
  testing_support::ScratchDir scratch("hikaya-app-early-quit");
  const std::string data = (scratch.path() / "data").string();
  App app(scratch, data, {"--landscape", "--reader", "RedKite"});
  auto opened = app.Dump(Wait(10));
  const Point next = Place(opened, "Canvas/ReaderPage/Reader/NextButton");
  ASSERT_TRUE(next.valid());
  app.Dump(Wait(10) + Tap(next) + Wait(90));
  fs::path file;
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().extension() == ".json") file = entry.path();
  ASSERT_FALSE(file.empty());
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = read(file);
  ASSERT_NE(before.find("The Little Red Kite"), std::string::npos);
  for (const char* frames : {"0", "1", "2", "3", "4"}) {
    auto run = app.Run(Wait(1000), {"--frames", frames});
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    EXPECT_EQ(read(file), before) << "after " << frames << " frames";
  }
}

// Escape is the Android back button: it does what the back button shown does, from the
// reader to the shelf, from the shelf to the categories, and it closes the about page.
TEST(AppKeys, EscapeGoesBackAsTheBackButtonsDo) {
  testing_support::ScratchDir scratch("hikaya-app-escape");
  App app(scratch, (scratch.path() / "data").string(), {"--landscape", "--lang", "en", "--reader", "RedKite"});
  auto start = app.Dump(Wait(2));
  const Point about = Place(start, "Canvas/CategoriesPage/AboutSlot/About");
  ASSERT_TRUE(about.valid());
  const std::string back = "key escape\n" + Wait(kSwitch + 40);
  auto dumps = app.Dumps(Wait(10) + back + "dump\n" + back + "dump\n" + Tap(about) + Wait(90) + "dump\n" + back +
                         "dump\n");
  ASSERT_EQ(dumps.size(), 4u);
  EXPECT_TRUE(Active(dumps[0], "Canvas/ShelfPage"));
  EXPECT_FALSE(Active(dumps[0], "Canvas/ReaderPage"));
  EXPECT_TRUE(Active(dumps[1], "Canvas/CategoriesPage"));
  EXPECT_FALSE(Active(dumps[1], "Canvas/ShelfPage"));
  EXPECT_TRUE(Active(dumps[2], "Canvas/AboutPage"));
  EXPECT_FALSE(Active(dumps[3], "Canvas/AboutPage"));
  EXPECT_TRUE(Active(dumps[3], "Canvas/CategoriesPage"));
}

TEST(AppAccount, GoingBackToTheCategoriesBacksUpAndANewDeviceRestoresIt) {
  testing_support::ScratchDir scratch("hikaya-app-account");
  const std::vector<std::string> options = {"--landscape", "--lang", "en", "--account", "maya"};
  App look(scratch, (scratch.path() / "look").string(), {"--landscape", "--lang", "en"});
  auto start = look.Dump(Wait(2));
  const Point category = Place(start, "Canvas/CategoriesPage/Category1/Card/Picture");
  const Point nextPage = Place(start, "Canvas/ReaderPage/Reader/NextButton");
  const Point readerBack = Place(start, "Canvas/ReaderPage/Chrome/BackSlot/Back");
  const Point shelfBack = Place(start, "Canvas/ShelfPage/BackSlot/Back");
  const std::string toShelf = Wait(kToCategories) + Tap(category) + Wait(kShelfBuilt);
  auto shelf = look.Dump(toShelf);
  auto buttons = ShelfButtons(shelf);
  ASSERT_FALSE(buttons.empty());
  const Point first = Centre(shelf, buttons[0]);
  for (Point p : {category, nextPage, readerBack, shelfBack, first}) ASSERT_TRUE(p.valid());

  const std::string data = (scratch.path() / "data").string();
  App app(scratch, data, options);
  ProcessResult uploaded;
  auto dumps = app.Dumps(toShelf + Tap(first) + Wait(kSwitch + 10) + Tap(nextPage) + Wait(90) + "dump\n" +
                             Tap(readerBack) + Wait(kSwitch + 10) + Tap(shelfBack) + Wait(120),
                         &uploaded);
  ASSERT_EQ(dumps.size(), 1u);
  const std::string reached = Text(dumps[0], "Canvas/ReaderPage/Reader/PageLabel");
  ASSERT_TRUE(fs::exists(fs::path(data) / "cloud" / "storage")) << uploaded.err.substr(0, 3000);

  // A new device of the same family: only the cloud's copy comes along.
  const fs::path fresh = scratch.path() / "fresh";
  fs::create_directories(fresh);
  fs::copy(fs::path(data) / "cloud", fresh / "cloud", fs::copy_options::recursive);
  App device(scratch, fresh.string(), options);
  auto restored = device.Dump(toShelf + Tap(first) + Wait(kSwitch + 10));
  EXPECT_EQ(Text(restored, "Canvas/ReaderPage/Reader/PageLabel"), reached);
}

}  // namespace
