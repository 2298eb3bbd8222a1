// The reader on screens of every shape the program supports: the book (backdrop, sheets
// and drag corners included), its header and its buttons lie on the screen and clear of
// one another.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the program once per screen size, all runs at the same time, and checks the layout each one
// reports. Dump starts a headless run whose script waits, then dumps the scene's objects as JSON
// on standard output. The test collects the runs in order, turns the rects it needs into Box
// values and checks them against the screen and each other. Overlaps compares strictly, so boxes
// that merely share an edge do not overlap: one spanning x 0 to 10 and one starting at 10 are
// clear.
struct Box {
  std::string name;
  float x = 0, y = 0, w = 0, h = 0;
  bool Overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// The orientation is the command-line flag itself; the test also compares it to choose which
// object stands for the book.
struct Size {
  int w, h;
  const char* orientation;
};

testing_support::ProcessResult Dump(const Size& s) {
  testing_support::ScratchDir scratch("hikaya-reader-sizes");
  const fs::path script = scratch.path() / "dump.txt";
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before the program starts.
  std::ofstream(script) << "wait 10\ndump\n";
  return testing_support::RunHikaya({"--headless", s.orientation, "--size", std::to_string(s.w) + "x" + std::to_string(s.h),
                                     "--resources", testing_support::BuiltResources(), "--data-dir",
                                     (scratch.path() / "data").string(), "--reader", "RedKite", "--script",
                                     script.string()});
}

TEST(ReaderSizes, TheBookItsHeaderAndItsButtonsFitAndStayClearOfOneAnother) {
  const Size sizes[] = {{1280, 800, "--landscape"},  {800, 1280, "--portrait"},  {1920, 1080, "--landscape"},
                        {2400, 1080, "--landscape"}, {1080, 2400, "--portrait"}, {1024, 768, "--landscape"},
                        {2048, 1536, "--landscape"}};
  std::vector<std::future<testing_support::ProcessResult>> runs;
  // If an ASSERT leaves the test early, destroying these futures still waits for the runs not yet
  // collected.
  for (const Size& s : sizes) runs.push_back(std::async(std::launch::async, Dump, s));
  for (size_t i = 0; i < runs.size(); ++i) {
    // Runs were pushed in the order of sizes, so the same index pairs a result with its screen.
    const Size& s = sizes[i];
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    const testing_support::ProcessResult run = runs[i].get();
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    const auto dumps = testing_support::ParseDumps(run.out);
    ASSERT_EQ(dumps.size(), 1u);
    const bool portrait = std::string(s.orientation) == "--portrait";
    const std::string reader = "Canvas/ReaderPage/Reader";
    // What is seen of the book: the whole panel in landscape, the page window in portrait.
    const std::string book = portrait ? reader + "/PageWindow" : reader + "/BookBackdrop";
    const std::vector<std::string> header = {"Canvas/ReaderPage/Chrome/BackSlot", "Canvas/ReaderPage/Chrome/Titles",
                                             "Canvas/ReaderPage/Chrome/StarsSlot", reader + "/PageLabel"};
    std::vector<Box> boxes;
    // Order matters: the book becomes boxes[0] and the button boxes[1], which the overlap checks
    // below rely on. Both must exist.
    for (const std::string& path : std::vector<std::string>{book, reader + "/NextButton"}) {
      const auto* o = testing_support::FindObject(dumps[0], path);
      ASSERT_NE(o, nullptr) << path;
      const auto& r = (*o)["rect"];
      boxes.push_back({path, r[0].GetFloat(), r[1].GetFloat(), r[2].GetFloat(), r[3].GetFloat()});
    }
    for (const std::string& path : header) {
      const auto* o = testing_support::FindObject(dumps[0], path);
      // A header part that is absent or hidden takes no room, so it is skipped rather than failed.
      if (!o || !(*o)["active"].GetBool()) continue;
      const auto& r = (*o)["rect"];
      boxes.push_back({path, r[0].GetFloat(), r[1].GetFloat(), r[2].GetFloat(), r[3].GetFloat()});
    }
    for (const Box& b : boxes) {
      EXPECT_GE(b.x, 0) << b.name;
      EXPECT_GE(b.y, 0) << b.name;
      // Half a pixel of slack for fractional rects: on a 1280 wide screen a right edge at 1280.5
      // passes.
      EXPECT_LE(b.x + b.w, float(s.w) + 0.5f) << b.name;
      EXPECT_LE(b.y + b.h, float(s.h) + 0.5f) << b.name;
    }
    // The book against everything else; the header's parts share a row and may touch.
    for (size_t k = 1; k < boxes.size(); ++k) EXPECT_FALSE(boxes[0].Overlaps(boxes[k])) << boxes[k].name;
    EXPECT_FALSE(boxes[1].Overlaps(boxes[0]));
    // Starts at 2 because the button would overlap itself.
    for (size_t k = 2; k < boxes.size(); ++k) EXPECT_FALSE(boxes[1].Overlaps(boxes[k])) << "next button and " << boxes[k].name;
  }
}

}  // namespace
