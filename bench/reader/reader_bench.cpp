// The reader's frame costs on a headless 1280 × 800 landscape screen (software renderer):
// one frame of a page drag, and the time from a drag start until its three page views are
// drawn, with the page images still to decode (cold) and decoded ahead by the prefetcher.
//
// Page images are 640 × 800 pictures of noise, so decoding costs what a real illustrated
// page costs rather than what a flat colour would.

#include <benchmark/benchmark.h>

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

const fs::path& ResourceDir() {
  static const fs::path dir = fs::temp_directory_path() / "hikaya-reader-bench";
  return dir;
}

void WriteNoisePages(const hikaya::BookItem& item) {
  uint32_t seed = 12345;
  for (int i = 0; i < item.pagesCount; ++i) {
    const fs::path file = ResourceDir() / (item.PagePath(i) + ".png");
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

// An open English book at page 5 in the landscape scene, drawn every frame.
struct Reader {
  hikaya::BookItem item = reader_test::MakeBook(hikaya::Languages::English, kPages, "Bench");
  reader_test::BookScene scene;
  hikaya::BookController* book = nullptr;

  Reader() {
    engine::Paths::SetResourcesOverride(ResourceDir().string());
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    WriteNoisePages(item);
    engine::Display::Open({1280, 800, true, "bench"});
    engine::Engine::Get().hooks().input = [] { engine::Input::PumpEvents(); };
    engine::UISystem::AttachToEngine();
    engine::Display::AttachToEngine();
    engine::Engine::Get().setSceneBuilder([](const std::string&, engine::Scene&) { return true; });
    engine::Engine::Get().LoadSceneImmediately("MainScene-Landscape");
    engine::Canvas::SetScreenSize({1280, 800});
    scene = reader_test::BuildBookScene();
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

void BM_DragFrame(benchmark::State& state) {
  Reader r;
  r.book->DragRightPageToPoint(r.book->ebr);
  engine::Input::InjectPointerDown(1130, 700);
  float phase = 0;
  for (auto _ : state) {
    // The pointer sweeps across the book and back: every frame bends the page anew.
    phase += 0.05f;
    engine::Input::InjectPointerMove(640 + 480 * std::cos(phase), 400 + 200 * std::sin(phase * 0.5f));
    engine::Engine::Get().Step();
  }
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);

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

}  // namespace
