// The program a family uses, in a real window: started on a virtual X display (Xvfb),
// driven by a script, and its screenshots compared with those of the headless program
// running the same script. A window is drawn either by SDL's renderer (OpenGL, here on
// Mesa's software rasteriser) or, without a GPU under it, by the engine's rasteriser into a
// memory screen shown through SDL; the headless program always by the engine's rasteriser.
// OpenGL may round a filtered or antialiased edge differently, and nothing more; the
// engine's rasteriser in a window draws what it draws headless.
//
// The window runs on the real clock, the headless program on a frame-exact one, so the
// scripts take their pictures only where the screen is at rest, each twice a few frames
// apart to show that it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/hikaya_process.h"
#include "tests/e2e/window/x_display.h"
#include "tests/support/scratch_dir.h"

namespace {
namespace fs = std::filesystem;
using testing_support::DifferingPixels;
using testing_support::LoadPng;
using testing_support::Pixels;

const fs::path kScripts = fs::path(HIKAYA_SOURCE_DIR) / "tests/e2e/window/scripts";

// A virtual X display of its own for one test, on a free display number; gone with it.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // Big enough for a portrait window (800x1280) with room around it.
      const std::string fd = std::to_string(fds[1]);
      execlp(HIKAYA_XVFB, HIKAYA_XVFB, "-displayfd", fd.c_str(), "-screen", "0", "2000x1600x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

struct Case {
  const char* name;
  const char* script;
  std::vector<std::string> options;
  std::vector<std::string> shots;  // each also taken again as <name>.again.png
  const char* renderer;            // SDL_RENDER_DRIVER of the window
  const char* choice;              // HIKAYA_RENDERER: "sdl", "raster", or "" for the automatic choice
  bool rasteriser;                 // whether the engine's rasteriser draws the window
  // Shares of the pixels that may differ by more than 12 and by more than 48 in a channel.
  // OpenGL filters and blends as the engine's rasteriser does, up to rounding. The engine's
  // rasteriser in a window differs from itself headless only where a page came to rest on
  // the real clock a hair from where the frame-exact clock puts it: by one or two levels,
  // on a few hundred edge pixels.
  double over12, over48;
};
constexpr double kOpenGL12 = 0.005, kOpenGL48 = 0.0;
constexpr double kRaster12 = 0.0002, kRaster48 = 0.0;

// Names the case in test listings instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Again(const std::string& shot) { return shot.substr(0, shot.size() - 4) + ".again.png"; }

class WindowMatchesHeadless : public ::testing::TestWithParam<Case> {
 protected:
  // Runs the case's script in `dir` (its screenshots land there), headless or in a window.
  testing_support::ProcessResult RunIn(const fs::path& dir, bool headless, const std::string& display) {
    const Case& c = GetParam();
    fs::create_directories(dir);
    std::vector<std::string> args = {"--resources", testing_support::BuiltResources(),
                                     "--data-dir",  (dir / "data").string(),
                                     "--script",    (kScripts / c.script).string()};
    if (headless) args.push_back("--headless");
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The child takes its working folder and display from this process.
    fs::current_path(dir);
    if (headless) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      unsetenv("DISPLAY");
    } else {
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("SDL_RENDER_DRIVER", c.renderer, 1);
      if (*c.choice)
        setenv("HIKAYA_RENDERER", c.choice, 1);
      else
        unsetenv("HIKAYA_RENDERER");
    }
    return testing_support::RunHikaya(args);
  }
  testing_support::ScratchDir scratch_{"hikaya-window"};
};

TEST_P(WindowMatchesHeadless, ScreenshotsOfTheSameScript) {
  const Case& c = GetParam();
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanOptions = asan ? asan : "";

  auto headless = RunIn(scratch_.path() / "headless", true, "");
  ASSERT_EQ(headless.exitCode, 0) << headless.err.substr(0, 3000);

  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty())
      << "cannot start " << HIKAYA_XVFB << " (scripts/install-deps installs xvfb)";
  // The window opens centred on the screen, where a new display also puts its pointer: a
  // pointer over the middle of the window would light whatever lies there as hovered.
  ASSERT_TRUE(window_e2e::MovePointerToCorner(display.name()));
  // The X11, D-Bus and OpenGL libraries keep allocations for the life of the process; the
  // program's own leaks are checked by the headless run of the same script.
  setenv("ASAN_OPTIONS", (asanOptions + (asanOptions.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
  // The screenshots are read from the program's own frame; what reached the display is read
  // from the display, once the last picture is taken and the screen rests until the end.
  const fs::path last = scratch_.path() / "window" / Again(c.shots.back());
  std::atomic<bool> ended{false};
  Pixels shown;
  std::thread reader([&] {
    while (!ended && !fs::exists(last)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended) shown = window_e2e::ShownPixels(display.name(), "Hikaya");
  });
  auto window = RunIn(scratch_.path() / "window", false, display.name());
  ended = true;
  reader.join();
  setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
  ASSERT_EQ(window.exitCode, 0) << window.err.substr(0, 3000);
  EXPECT_EQ(window.err.find("headless"), std::string::npos) << "the window run fell back to headless";
  const bool rasteriser = window.err.find("the window is drawn by Hikaya's rasteriser") != std::string::npos;
  EXPECT_EQ(rasteriser, c.rasteriser) << window.err.substr(0, 3000);

  for (const std::string& shot : c.shots) {
    SCOPED_TRACE(shot);
    const Pixels want = LoadPng((scratch_.path() / "headless" / shot).string());
    const Pixels got = LoadPng((scratch_.path() / "window" / shot).string());
    ASSERT_GT(want.w, 0);
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);
    const Pixels settled = LoadPng((scratch_.path() / "window" / Again(shot)).string());
    ASSERT_EQ(settled.w, got.w);
    ASSERT_EQ(DifferingPixels(got, settled, 8), 0u)
        << "the window was still moving when the picture was taken: its frames outran the script's waits";
    // The renderers' edges stay small and rare; a missing shadow, a page in the wrong place
    // or another page does not.
    const double all = double(got.w) * double(got.h);
    EXPECT_LE(double(DifferingPixels(got, want, 12)), c.over12 * all);
    EXPECT_LE(double(DifferingPixels(got, want, 48)), c.over48 * all);
  }
  // The window shows the frame drawn: uploaded and presented whole, in its colours. It is
  // set against the last picture taken, the frame drawn just before the display was read.
  // A frame after it may still redraw part of a filtered picture (a page uploaded late on
  // a loaded machine), which the rasteriser draws within a level of drawing it whole; a
  // region not uploaded, or colours swapped, differ by far more.
  const Pixels drawn = LoadPng(last.string());
  ASSERT_EQ(shown.w, drawn.w) << "the window was not found on the display";
  ASSERT_EQ(shown.h, drawn.h);
  EXPECT_EQ(DifferingPixels(shown, drawn, 2), 0u);
}

const std::vector<std::string> kMenuShots = {"categories_en.png", "categories_ar.png"};
const std::vector<std::string> kReaderShots = {"rest.png", "key_forward.png", "button_forward.png",
                                               "key_back.png"};
const std::vector<std::string> kPortraitShots = {"rest.png", "key_forward.png"};

// OpenGL through SDL is what a machine of many cores takes, the engine's rasteriser shown
// by OpenGL what one of few cores takes, shown by SDL's software renderer what one without
// OpenGL takes (chosen by itself).
const Case kCases[] = {
    {"language_opengl",
     "menu_language.txt",
     {"--landscape", "--lang", "en"},
     kMenuShots,
     "opengl",
     "sdl",
     false,
     kOpenGL12,
     kOpenGL48},
    {"language_software",
     "menu_language.txt",
     {"--landscape", "--lang", "en"},
     kMenuShots,
     "software",
     "",
     true,
     kRaster12,
     kRaster48},
    {"turns_opengl",
     "reader_turns.txt",
     {"--landscape", "--reader", "RedKite"},
     kReaderShots,
     "opengl",
     "sdl",
     false,
     kOpenGL12,
     kOpenGL48},
    {"turns_raster_opengl",
     "reader_turns.txt",
     {"--landscape", "--reader", "RedKite"},
     kReaderShots,
     "opengl",
     "raster",
     true,
     kRaster12,
     kRaster48},
    {"turns_software",
     "reader_turns.txt",
     {"--landscape", "--reader", "RedKite"},
     kReaderShots,
     "software",
     "",
     true,
     kRaster12,
     kRaster48},
    {"portrait_arabic_opengl",
     "reader_portrait.txt",
     {"--portrait", "--reader", "LittleCat"},
     kPortraitShots,
     "opengl",
     "sdl",
     false,
     kOpenGL12,
     kOpenGL48},
};

INSTANTIATE_TEST_SUITE_P(Scripts, WindowMatchesHeadless, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
