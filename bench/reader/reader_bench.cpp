// The reader's costs on a headless landscape screen, on a book scene built in code (the
// drag frame of the shipped scene is bench/reader_scene's): the page curl's geometry for a
// frame of a drag, the time from a drag start until its three page views are drawn, with
// the page images still to decode (cold) and decoded ahead by the prefetcher, and the time
// the prefetcher takes to decode a window of pages with one worker and with two; a whole
// book turned with pages of normal and of large art, and what reducing large art to the
// screen costs.
//
// Page images are pictures of noise (640 × 800, twice that on the large screen), so
// decoding costs what a real illustrated page costs rather than what a flat colour would.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/paths.h"
#include "engine/reflect/resources.h"
#include "engine/render/display.h"
#include "engine/render/image_resize.h"
#include "engine/render/texture.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_system.h"
#include "src/reader/page_prefetcher.h"
#include "src/util/utiles.h"
#include "tests/src/reader/book_scene.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 24;
constexpr int kPageWidth = 640, kPageHeight = 800;

// One folder per page scale: the pages differ in size.
fs::path ResourceDir(int scale) {
  return fs::temp_directory_path() / ("hikaya-reader-bench-x" + std::to_string(scale));
}

void WriteNoisePages(const hikaya::BookItem& item, int scale) {
  uint32_t seed = 12345;
  const int kPageWidth = ::kPageWidth * scale, kPageHeight = ::kPageHeight * scale;
  for (int i = 0; i < item.pagesCount; ++i) {
    const fs::path file = ResourceDir(scale) / (item.PagePath(i) + ".png");
    if (fs::exists(file)) continue;
    fs::create_directories(file.parent_path());
    auto* t =
        engine::Object::Create<engine::Texture>(kPageWidth, kPageHeight, engine::TextureFormat::RGB24, false);
    std::vector<engine::Color32> px(size_t(kPageWidth) * kPageHeight);
    for (auto& p : px) {
      seed = seed * 1664525u + 1013904223u;
      p = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), 255};
    }
    t->SetPixels32(px);
    auto png = t->EncodeToPNG();
    engine::Object::DestroyImmediate(t);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
}

// An open English book at page 5 in the landscape scene, drawn every frame, on a screen
// of 1280 × 800 times `scale`, its pages 640 × 800 times `artScale` (the screen's scale
// unless said).
struct Reader {
  hikaya::BookItem item = reader_test::MakeBook(hikaya::Languages::English, kPages, "Bench");
  reader_test::BookScene scene;
  hikaya::BookController* book = nullptr;
  int scale = 1;

  explicit Reader(int scale_ = 1, int pages = kPages, int artScale = 0) : scale(scale_) {
    if (artScale < 1) artScale = scale;
    item = reader_test::MakeBook(hikaya::Languages::English, pages, "Bench" + std::to_string(pages));
    engine::Paths::SetResourcesOverride(ResourceDir(artScale).string());
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    WriteNoisePages(item, artScale);
    engine::Display::Open({1280 * scale, 800 * scale, true, "bench"});
    engine::Engine::Get().hooks().input = [] { engine::Input::PumpEvents(); };
    engine::UISystem::AttachToEngine();
    engine::Display::AttachToEngine();
    engine::Engine::Get().setSceneBuilder([](const std::string&, engine::Scene&) { return true; });
    engine::Engine::Get().LoadSceneImmediately("MainScene-Landscape");
    engine::Canvas::SetScreenSize({1280 * scale, 800 * scale});
    scene = reader_test::BuildBookScene({1000.0f * float(scale), 600.0f * float(scale)});
    scene.Open(item, 5);
    engine::Engine::Get().Step();
    book = scene.book;
    book->prefetcher().WaitIdle();
  }
  ~Reader() {
    engine::LayoutRebuilder::Clear();
    engine::Display::Close();
    engine::Engine::Shutdown();
    engine::Resources::ClearCache();
    engine::MainThread::DiscardPending();
    engine::Paths::SetResourcesOverride("");
  }

  // Back to rest with the turning sheet's holders empty, so no page view keeps a texture.
  void Rest() {
    book->pageDragging = false;
    hikaya::UTILES::ClearChildren(scene.left.root);
    hikaya::UTILES::ClearChildren(scene.right.root);
    book->UpdateSprites();
  }
};

// The page curl's geometry for a frame of a drag, without drawing it (the drag frame itself,
// drawn, is measured on the shipped scene by bench/reader_scene).
void BM_DragGeometryOnly(benchmark::State& state) {
  Reader r;
  r.book->DragRightPageToPoint(r.book->ebr);
  float phase = 0;
  for (auto _ : state) {
    phase += 0.05f;
    r.book->UpdateBookRTLToPoint({480 * std::cos(phase), -300 + 150 * std::sin(phase * 0.5f), 0});
  }
}
BENCHMARK(BM_DragGeometryOnly)->Unit(benchmark::kMicrosecond);

// Drag start, then the frame that draws the three new page views.
void DragStartShown(benchmark::State& state, bool prefetched) {
  Reader r;
  for (auto _ : state) {
    state.PauseTiming();
    r.Rest();
    r.book->prefetcher().Clear();
    engine::Resources::UnloadUnusedAssets();
    if (prefetched) {
      r.book->prefetcher().SetWindow(r.item, r.book->currentPage());
      r.book->prefetcher().WaitIdle();
    }
    state.ResumeTiming();
    r.book->DragRightPageToPoint(r.book->ebr + glm::vec3(-40, 40, 0));
    engine::Engine::Get().Step();
  }
}
void BM_DragStartCold(benchmark::State& state) { DragStartShown(state, false); }
void BM_DragStartPrefetched(benchmark::State& state) { DragStartShown(state, true); }
BENCHMARK(BM_DragStartCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStartPrefetched)->Unit(benchmark::kMillisecond);

// A window of six large pages decoded from nothing (the reader opened, or moved several
// spreads at once) until they are textures in the cache. Argument: the prefetcher's
// decoding workers.
void BM_PrefetchWindow(benchmark::State& state) {
  hikaya::PagePrefetcher::setWorkerLimit(int(state.range(0)));
  {
    Reader r(2);
    for (auto _ : state) {
      state.PauseTiming();
      r.book->prefetcher().Clear();
      engine::Resources::UnloadUnusedAssets();
      state.ResumeTiming();
      r.book->prefetcher().SetWindow(r.item, 15);
      r.book->prefetcher().WaitIdle();
    }
  }
  hikaya::PagePrefetcher::setWorkerLimit(2);
}
BENCHMARK(BM_PrefetchWindow)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One copy of the pixels the reader holds, in MiB: every live texture's CPU pixels (four
// bytes each) and the screen's.
double PixelsHeldMiB() {
  double bytes = double(engine::Display::Get().width()) * engine::Display::Get().height() * 4;
  for (auto* t : engine::Engine::Get().FindObjectsOfType<engine::Texture>(true))
    if (!t->isRenderTarget()) bytes += double(t->width()) * t->height() * 4;
  return bytes / (1024.0 * 1024.0);
}

// Resident memory of the process, in MiB (Linux).
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A 64-page book read from end to end, a turn every half second (a drag carried over the
// spine and let go), its neighbours prefetched as it goes: the longest frame of the turns
// and the resident memory at the end, also as a multiple of one copy of the pixels held
// then (large pages hold four times the pixels of normal ones, and so does the screen:
// what tells whether a page is held more than once is memory per pixel held, not memory).
// Arguments: the screen's scale and the pages' (1: 640 × 800 pages on 1280 × 800; 2, 2:
// 1280 × 1600 on 2560 × 1600; 1, 2: art of 1280 × 1600 on the normal screen, which holds it
// at 640 × 800). Each case is best run in a process of its own, as bench/update-readme
// does, since memory freed by one is not given back before the next.
void BM_TurnTheWholeBook(benchmark::State& state) {
  const double before = ResidentMiB();
  Reader r(int(state.range(0)), 64, int(state.range(1)));
  double longest = 0, sum = 0;
  int frames = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 31; ++turn) {
      r.book->DragRightPageToPoint(r.book->ebr + glm::vec3(-40, 40, 0));
      for (int f = 0; f < 30; ++f) {  // half a second at 60 Hz
        if (f == 6) {
          r.book->UpdateBookRTLToPoint(r.book->ebl + glm::vec3(40, 40, 0));
          r.book->ReleasePage();
        }
        const auto start = std::chrono::steady_clock::now();
        engine::Engine::Get().Step();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        longest = std::max(longest, ms);
        sum += ms;
        ++frames;
      }
    }
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["mean_frame_ms"] = sum / std::max(frames, 1);
  state.counters["resident_MiB"] = ResidentMiB() - before;
  state.counters["pixels_MiB"] = PixelsHeldMiB();
  state.counters["resident_per_pixel_copy"] = (ResidentMiB() - before) / PixelsHeldMiB();
  state.counters["page"] = r.book->currentPage();
}
BENCHMARK(BM_TurnTheWholeBook)
    ->Args({1, 1})
    ->Args({2, 2})
    ->Args({1, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Page art reduced to the screen on a prefetch worker, once per page decoded: art of
// 1280 × 1600 (twice the screen) and the bundled books' 780 × 975, both held at 640 × 800 on
// a 1280 × 800 screen. Arguments: the art's width and height.
void BM_ReducePageArt(benchmark::State& state) {
  engine::DecodedImage art;
  art.width = int(state.range(0));
  art.height = int(state.range(1));
  art.format = engine::TextureFormat::RGB24;
  art.opaque = true;
  uint32_t seed = 12345;
  art.pixels.resize(size_t(art.width) * size_t(art.height));
  for (auto& p : art.pixels) {
    seed = seed * 1664525u + 1013904223u;
    p = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), 255};
  }
  const engine::ImageSize held = engine::FitWithin({art.width, art.height}, {1280, 800});
  for (auto _ : state) {
    auto reduced = engine::ResizeByAreaAverage(art, held.width, held.height);
    benchmark::DoNotOptimize(reduced->pixels.data());
  }
  state.counters["held_width"] = held.width;
  state.counters["held_height"] = held.height;
}
BENCHMARK(BM_ReducePageArt)->Args({1280, 1600})->Args({780, 975})->Unit(benchmark::kMillisecond);

}  // namespace
