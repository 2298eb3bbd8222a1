// The frames a child sees while dragging a page, on the shipped landscape scene with a
// sample book open (its pictures, captions, chrome and shadows), headless on the engine's
// rasteriser at 1280 × 800 and at 2560 × 1600:
//   - a frame of the drag, the pointer sweeping across the book so that every frame bends
//     the page anew;
//   - the limit of that frame: the pixel work it counted done by plain loops
//     (bench/support/plain_loops.h);
//   - a frame of the same book at rest.
// Arguments: the screen's scale (1: 1280 × 800, 2: 2560 × 1600) and, for the drag frame, the
// threads that share its rows (0: as the program picks them, one for each core it may run
// on, up to sixteen). HIKAYA_BENCH_SHOT=file.png saves a frame of the drag, to look at what is measured.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "bench/support/plain_loops.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/soft_raster.h"
#include "src/reader/book_controller.h"
#include "src/reader/book_flipper.h"
#include "src/reader/page_prefetcher.h"
#include "tests/src/profile_integration/scene_run.h"

namespace {

namespace fs = std::filesystem;
using hikaya::SceneRun;

constexpr const char* kBook = "RedKite";

// The landscape scene, its book open at a spread in the middle and its pages decoded.
struct OpenBook {
  fs::path data = fs::temp_directory_path() / ("hikaya-reader-scene-bench-" + std::to_string(getpid()));
  int scale;
  std::unique_ptr<SceneRun> run;
  hikaya::BookController* book = nullptr;
  float phase = 0;

  explicit OpenBook(int scale_) : scale(scale_) {
    fs::remove_all(data);
    run = std::make_unique<SceneRun>(data, hikaya::kLandscapeScene, kBook, -1, scale);
    // The pointer injected below reaches the scene as the event loop would bring it.
    engine::Engine::Get().hooks().input = [] { engine::Input::PumpEvents(); };
    SceneRun::Step(120);  // the reader opened and its spread shown
    auto books = engine::Engine::Get().FindObjectsOfType<hikaya::BookController>();
    book = books.empty() ? nullptr : books.front();
    hikaya::BookFlipper* flipper = hikaya::BookFlipper::Instance();
    for (int turn = 0; book && flipper && turn < 2; ++turn) {  // to a spread of two pictures
      flipper->nextPage();
      SceneRun::StepUntil([flipper] { return !flipper->IsFlipping(); }, 240);
    }
    if (book) {
      book->prefetcher().WaitIdle();
      SceneRun::Step(10);  // decoded pages uploaded, one a frame
    }
  }
  ~OpenBook() {
    run.reset();
    fs::remove_all(data);
  }

  void StartDrag() {
    const float k = float(scale);
    engine::Input::InjectPointerMove(1130 * k, 700 * k);
    book->DragRightPageToPoint(book->EndBottomRight());
    engine::Input::InjectPointerDown(1130 * k, 700 * k);
  }
  // The pointer sweeps across the book and back.
  void DragFrame() {
    phase += 0.05f;
    const float k = float(scale);
    engine::Input::InjectPointerMove(k * (800 + 320 * std::cos(phase)), k * (400 + 200 * std::sin(phase * 0.5f)));
    engine::Engine::Get().Step(1.0 / 60);
  }
};

void BM_DragFrame(benchmark::State& state) {
  engine::SoftRasterThreads(int(state.range(1)));
  OpenBook open(int(state.range(0)));
  if (!open.book) return state.SkipWithError("no book opened");
  open.StartDrag();
  for (int i = 0; i < 5; ++i) open.DragFrame();
  // To look at what is measured: HIKAYA_BENCH_SHOT=file.png saves a frame of the drag.
  if (const char* shot = std::getenv("HIKAYA_BENCH_SHOT")) {
    for (int i = 0; i < 20; ++i) open.DragFrame();
    engine::Display::Get().Screenshot(shot);
  }
  for (auto _ : state) open.DragFrame();
  state.counters["threads"] = double(engine::SoftRasterThreadCount());
  engine::SoftRasterThreads(0);
}
// The wall time of a frame: the threads that share it are not this one's CPU time.
BENCHMARK(BM_DragFrame)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({2, 0})
    ->Args({2, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_DragFrameLimit(benchmark::State& state) {
  engine::SoftRasterCounts perFrame;
  size_t screen = 0, page = 0;
  {
    OpenBook open(int(state.range(0)));
    if (!open.book) return state.SkipWithError("no book opened");
    open.StartDrag();
    for (int i = 0; i < 5; ++i) open.DragFrame();
    constexpr int kFrames = 20;
    engine::SoftRasterCounters() = {};
    for (int i = 0; i < kFrames; ++i) open.DragFrame();
    const engine::SoftRasterCounts total = engine::SoftRasterCounters();
    perFrame = {total.filled / kFrames, total.blended / kFrames, total.texelsRead / kFrames};
    screen = size_t(engine::Display::Get().width()) * size_t(engine::Display::Get().height());
    engine::Texture* shown = open.book->book ? open.book->book->getPage(open.book->currentPage()) : nullptr;
    page = shown ? size_t(shown->width()) * size_t(shown->height()) : screen / 2;
  }
  bench_support::PlainLoops loops(perFrame, screen, page);
  for (auto _ : state) loops.Frame();
  state.counters["filled"] = double(perFrame.filled);
  state.counters["blended"] = double(perFrame.blended);
  state.counters["texels"] = double(perFrame.texelsRead);
  state.counters["screens_written"] = double(perFrame.filled + perFrame.blended) / double(screen);
}
BENCHMARK(BM_DragFrameLimit)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The book at rest, drawn every frame: nothing changed, so nothing is drawn again.
void BM_RestFrame(benchmark::State& state) {
  OpenBook open(int(state.range(0)));
  if (!open.book) return state.SkipWithError("no book opened");
  for (auto _ : state) engine::Engine::Get().Step(1.0 / 60);
}
BENCHMARK(BM_RestFrame)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
