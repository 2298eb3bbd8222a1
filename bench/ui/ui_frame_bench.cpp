// A reader-like screen drawn headless at 1280x800 with the software renderer: two
// full-screen page pictures, each under a rotated mask (the page curl's two masks), and 40
// texts. Reports milliseconds per frame with and without the masks and their ratio, the
// cost of clipping geometrically. Also a 200-word paragraph laid out by the text generator.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/display.h"
#include "engine/render/texture.h"
#include "engine/text/font.h"
#include "engine/text/text_generator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

const std::string kPage = std::string(HIKAYA_BINARY_DIR) + "/resources/english/series1/RedKite/1_Page_03.png";

RectTransform* Rect(SceneObject* o) { return static_cast<RectTransform*>(o->transform()); }

// Builds the screen; `masked` puts each picture under a rotated mask.
void BuildScreen(bool masked) {
  auto* canvas = SceneObject::CreateUI("Canvas");
  canvas->AddComponent<Canvas>();
  Texture* page = Texture::LoadFromFile(kPage);
  for (int i = 0; i < 2; ++i) {
    Transform* parent = canvas->transform();
    if (masked) {
      auto* clip = SceneObject::CreateUI("Clip" + std::to_string(i), parent);
      Rect(clip)->setSizeDelta({1400, 1600});
      Rect(clip)->setLocalEulerAngles({0, 0, i == 0 ? 35.0f : -20.0f});
      clip->AddComponent<RawImage>();
      clip->AddComponent<Mask>()->setShowMaskGraphic(false);
      parent = clip->transform();
    }
    auto* picture = SceneObject::CreateUI("Page" + std::to_string(i), parent);
    Rect(picture)->setSizeDelta({1280, 800});
    picture->AddComponent<RawImage>()->setTexture(page);
  }
  Font* font = Font::Find("DejaVuSans");
  for (int i = 0; i < 40; ++i) {
    auto* label = SceneObject::CreateUI("Label" + std::to_string(i), canvas->transform());
    Rect(label)->setSizeDelta({300, 30});
    Rect(label)->setAnchoredPosition({float(i % 4) * 300 - 450, float(i / 4) * 70 - 330});
    auto* text = label->AddComponent<Text>();
    text->setFont(font);
    text->setFontSize(20);
    text->setText("Page " + std::to_string(i + 1) + " of the little red kite");
  }
}

// A headless engine showing the screen, its caches built by a few frames.
struct ScreenWorld {
  explicit ScreenWorld(bool masked) {
    Time::SetClock(std::make_unique<ManualClock>());
    Engine::Init();
    Display::Open({1280, 800, true, "bench"});
    UISystem::AttachToEngine();
    Display::AttachToEngine();
    BuildScreen(masked);
    for (int i = 0; i < 3; ++i) Engine::Get().Step();
  }
  ~ScreenWorld() {
    Engine::Shutdown();
    Display::Close();
  }
};

// Milliseconds per steady-state frame.
// A frame that draws what the last one drew is not drawn again; the clear colour changes
// on every frame here, so each one is drawn in full, as during a page turn.
void RepaintedStep() {
  static int frame = 0;
  Display::Get().clearColor = Color32{0, 0, uint8_t(++frame & 1), 255};
  Engine::Get().Step();
}

double MillisecondsPerFrame(bool masked, int frames) {
  ScreenWorld world(masked);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) RepaintedStep();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_ReaderScreenFrame(benchmark::State& state) {
  const bool masked = state.range(0) != 0;
  ScreenWorld world(masked);
  for (auto _ : state) RepaintedStep();
  state.SetLabel(masked ? "two rotated masks" : "no masks");
}
BENCHMARK(BM_ReaderScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Both screens timed in one run, so the ratio is read off one line.
void BM_MaskCostRatio(benchmark::State& state) {
  double plain = 0, masked = 0;
  for (auto _ : state) {
    plain = MillisecondsPerFrame(false, 30);
    masked = MillisecondsPerFrame(true, 30);
  }
  state.counters["ms_plain"] = plain;
  state.counters["ms_masked"] = masked;
  state.counters["masked_over_plain"] = masked / plain;  // target: at most 1.5
}
BENCHMARK(BM_MaskCostRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TextLayout200Words(benchmark::State& state) {
  Engine::Init();
  const char* words[] = {"the", "little", "fox", "found", "a", "book", "under", "old", "olive", "tree",
                         "and", "every", "page", "showed", "her", "new", "friend", "heron", "camel", "moon"};
  std::string text;
  for (int i = 0; i < 200; ++i) text += std::string(i ? " " : "") + words[(i * 7) % 20];
  TextGenerationSettings s;
  s.font = Font::Find("DejaVuSans");
  s.fontSize = 24;
  s.generationExtents = {600, 800};
  TextGenerator g;
  for (auto _ : state) {
    g.Populate(text, s);
    benchmark::DoNotOptimize(g.verts().data());
  }
  state.counters["us_per_layout"] =
      benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Engine::Shutdown();
}
BENCHMARK(BM_TextLayout200Words)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
