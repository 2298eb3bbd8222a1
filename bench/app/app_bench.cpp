// The app's start and its shelf, headless on the built resource folder (the shipped scenes
// and sample books), at 1280 × 800:
//   - start to the first frame drawn, and to the category page shown (the logo's 1.25 s
//     and the cross-fade run on the manual clock, so the figure is the work of those frames),
//     beside the same start of a scene holding only an empty canvas;
//   - one frame while the shelf pops its buttons in, each loading its cover.
// Run with --benchmark_repetitions=5 for medians.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/selectable.h"
#include "src/menu/books_buttons.h"
#include "src/menu/category_button.h"
#include "src/menu/main_menu_controller.h"
#include "tests/src/profile_integration/scene_run.h"

namespace {

namespace fs = std::filesystem;
using hikaya::SceneRun;

fs::path DataDir() { return fs::temp_directory_path() / "hikaya-app-bench"; }

// A scene of one canvas and nothing on it, beside the built resources.
const char* EmptyScene() {
  static bool written = false;
  const fs::path file = hikaya::kBuiltResources / "Scenes" / "BenchEmpty.json";
  if (!written) {
    std::ofstream(file) << R"({"objects": [{"name": "Canvas", "components": [{"kind": "RectTransform"}, {"kind": "Canvas"}]}]})";
    written = true;
  }
  return "BenchEmpty";
}

bool CategoriesShown() {
  auto* menu = hikaya::MainMenuController::Instance();
  return menu && menu->categories && menu->categories->activeSelf() && menu->logoPage && !menu->logoPage->activeSelf();
}

void BM_StartToFirstFrame(benchmark::State& state, bool empty) {
  for (auto _ : state) {
    fs::remove_all(DataDir());
    SceneRun run(DataDir(), empty ? EmptyScene() : hikaya::kLandscapeScene);
    SceneRun::Step(1);
  }
}
BENCHMARK_CAPTURE(BM_StartToFirstFrame, MainScene, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StartToFirstFrame, EmptyScene, true)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartToCategories(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    fs::remove_all(DataDir());
    SceneRun run(DataDir(), hikaya::kLandscapeScene);
    // Checked once before each frame and once after the last: the frames are one fewer.
    int checks = 0;
    if (!SceneRun::StepUntil([&] {
          ++checks;
          return CategoriesShown();
        }))
      state.SkipWithError("the category page never showed");
    frames = checks - 1;
  }
  // The frames it takes, so the time can be read per frame.
  state.counters["frames"] = frames;
}
BENCHMARK(BM_StartToCategories)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of the shelf's build, from the tap on the first category until its last button
// popped in, averaged per frame.
void BM_ShelfPopInFrame(benchmark::State& state) {
  fs::remove_all(DataDir());
  SceneRun run(DataDir(), hikaya::kLandscapeScene);
  SceneRun::StepUntil(CategoriesShown);
  auto shelves = engine::Engine::Get().FindObjectsOfType<hikaya::BooksButtons>(true);
  hikaya::CategoryButton* category = nullptr;
  for (auto* button : engine::Engine::Get().FindObjectsOfType<hikaya::CategoryButton>(true))
    if (button->categoryId == 1) category = button;
  if (shelves.empty() || !category) {
    state.SkipWithError("no shelf or category button in the scene");
    return;
  }
  hikaya::BooksButtons* shelf = shelves[0];
  int frames = 0;
  for (auto _ : state) {
    if (!shelf->creatingBtns) {
      state.PauseTiming();
      // Back to the categories at once, then the tap again: a fresh build.
      shelf->gameObject()->SetActive(false);
      category->OnClick();
      SceneRun::StepUntil([&] { return bool(shelf->creatingBtns); });
      state.ResumeTiming();
    }
    engine::Engine::Get().Step(1.0 / 60);
    ++frames;
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_ShelfPopInFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
