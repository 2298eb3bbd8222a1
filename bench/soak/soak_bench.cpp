// A soak of the landscape scene, headless at 1280 × 800 on the manual clock: automatic page
// turns of the opened book (forward to its end, then back), with a language change every
// tenth turn and a theme change every tenth turn between them, each behind its capture
// transition. Reported, as counters: the texture memory in use and the resident memory
// after the first 100 turns and at the end, their ratio, and the error lines logged.
//
//   soak_bench --benchmark_filter='Soak/2000/'    the full run (2,000 turns, 200 + 200 changes)
//   soak_bench --benchmark_filter='Soak/200/'     a tenth of it, for a sanitizer build
//
// LeakSanitizer (an ASan build) reports at the exit of the program.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "src/localization/localization.h"
#include "src/reader/book_controller.h"
#include "src/reader/book_flipper.h"
#include "src/theme/graphic_theme.h"
#include "src/theme/theme_controller.h"
#include "tests/src/profile_integration/scene_run.h"

namespace {

namespace fs = std::filesystem;
using hikaya::SceneRun;

double ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// One automatic turn, back at the end of the book; false when no turn happened.
bool Turn(bool& forward) {
  hikaya::BookFlipper* flipper = hikaya::BookFlipper::Instance();
  auto controllers = engine::Engine::Get().FindObjectsOfType<hikaya::BookController>();
  if (!flipper || controllers.empty()) return false;
  hikaya::BookController* book = controllers.front();
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int page = book->currentPage();
    forward ? flipper->nextPage() : flipper->prevPage();
    SceneRun::StepUntil([flipper] { return !flipper->IsFlipping(); }, 240);
    SceneRun::Step(2);
    if (book->currentPage() != page) return true;
    forward = !forward;  // the end of the book: turn the other way
  }
  return false;
}

void ChangeLanguage() {
  hikaya::Localization* table = hikaya::Localization::Instance();
  if (!table) return;
  table->setCurrentLanguage(table->CurrentLanguage() == hikaya::Languages::English ? hikaya::Languages::Arabic
                                                                                  : hikaya::Languages::English);
  SceneRun::Step(75);  // the capture, then the picture's one-second slide
}

void ChangeTheme() {
  const bool boy = hikaya::GraphicTheme::Current() == hikaya::GraphicTheme::ThemeDefaultValue;
  hikaya::ThemeController::Instance()->changeTheme(boy ? "Meadow" : "Boy");
  SceneRun::Step(75);  // the turning page, and past the second in which a change is refused
}

void BM_Soak(benchmark::State& state) {
  const int turns = int(state.range(0));
  // Of this process alone: two soaks at once (a sanitizer build beside a release one) must
  // not clear each other's data folder.
  const fs::path data = fs::temp_directory_path() / ("hikaya-soak-bench-" + std::to_string(getpid()));
  for (auto _ : state) {
    fs::remove_all(data);
    engine::LogCapture log;
    SceneRun run(data, hikaya::kLandscapeScene, "RedKite");
    if (!run.loaded) {
      state.SkipWithError("the scene did not load");
      return;
    }
    SceneRun::Step(120);
    bool forward = true;
    double texturesAt100 = 0, residentAt100 = 0;
    int turned = 0;
    for (int i = 1; i <= turns; ++i) {
      if (!Turn(forward)) {
        state.SkipWithError("a page did not turn");
        return;
      }
      ++turned;
      if (i % 10 == 5) ChangeLanguage();
      if (i % 10 == 0) ChangeTheme();
      if (i == 100) {
        engine::Engine::Get().UnloadUnusedAssets();
        texturesAt100 = double(engine::Texture::memoryInUse());
        residentAt100 = ResidentBytes();
      }
    }
    engine::Engine::Get().UnloadUnusedAssets();
    const double texturesAtEnd = double(engine::Texture::memoryInUse());
    const double residentAtEnd = ResidentBytes();
    state.counters["turns"] = turned;
    state.counters["textures_at_100_MB"] = texturesAt100 / 1e6;
    state.counters["textures_at_end_MB"] = texturesAtEnd / 1e6;
    state.counters["textures_ratio"] = texturesAt100 > 0 ? texturesAtEnd / texturesAt100 : 0;
    state.counters["resident_at_100_MB"] = residentAt100 / 1e6;
    state.counters["resident_at_end_MB"] = residentAtEnd / 1e6;
    state.counters["resident_ratio"] = residentAt100 > 0 ? residentAtEnd / residentAt100 : 0;
    state.counters["errors"] = double(log.messages(engine::LogLevel::Error).size());
    fs::remove_all(data);
    for (const std::string& error : log.messages(engine::LogLevel::Error)) std::fprintf(stderr, "error: %s\n", error.c_str());
  }
}
BENCHMARK(BM_Soak)->Name("Soak")->Arg(2000)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
