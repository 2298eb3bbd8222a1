// What the text layer costs the reader: laying a page's caption out (each page view cloned
// for a turn does it once), lighting the next word while Read to me speaks (compared with
// laying the caption out again, which lighting by recolouring the glyphs would need), and
// loading a book's text layer with the clips measured.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/paths.h"
#include "engine/ui/canvas.h"
#include "src/books/book_text.h"
#include "src/localization/arabic_text.h"
#include "src/reader/page_caption.h"
#include "tests/src/books/book_text_test_files.h"
#include "tests/src/reader/caption_scene.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEnglish = "Pip saw a frog on a lily pad near the reeds. \"Will you play with me?\" he asked.";
constexpr const char* kArabic =
    "رَأَى بِيبْ ضِفْدَعًا عَلَى وَرَقَةٍ تَطْفُو فَوْقَ الْمَاءِ، فَسَأَلَهُ: «هَلْ تَلْعَبُ مَعِي؟»";

struct Stage {
  reader_test::CaptionFonts fonts;
  hikaya::PageCaption* caption = nullptr;
  bool ok = false;

  Stage() {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::Canvas::SetScreenSize({1280, 800});
    if (!fonts.Find()) return;
    auto* canvasObject = engine::SceneObject::CreateUI("Canvas");
    canvasObject->AddComponent<engine::Canvas>()->UpdateRect();
    auto* page = reader_test::MakeUI("Page", canvasObject->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                     {0.5f, 0.5f}, {0, 0}, {500, 650});
    caption = reader_test::MakeCaption(page->transform(), fonts);
    ok = true;
  }
  ~Stage() { engine::Engine::Shutdown(); }
  void Show(const std::string& text, hikaya::Languages language) {
    hikaya::PageText t;
    t.page = 1;
    t.caption = text;
    caption->Show(&t, language);
    engine::Engine::Get().Step(1.0 / 60);
  }
};

void CaptionLayout(benchmark::State& state, const char* text, hikaya::Languages language) {
  Stage stage;
  if (!stage.ok) return state.SkipWithError("the fonts are not installed");
  // A text new to the caption each round, as a fresh page view has: two that differ by a
  // full stop, in turn.
  hikaya::PageText t[2];
  t[0].caption = text;
  t[1].caption = std::string(text) + ".";
  int round = 0;
  for (auto _ : state) {
    stage.caption->Show(&t[round++ % 2], language);
    benchmark::DoNotOptimize(stage.caption->caption->quads().size());
  }
}
void BM_CaptionLayoutEnglish(benchmark::State& state) { CaptionLayout(state, kEnglish, hikaya::Languages::English); }
void BM_CaptionLayoutArabic(benchmark::State& state) { CaptionLayout(state, kArabic, hikaya::Languages::Arabic); }
BENCHMARK(BM_CaptionLayoutEnglish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaptionLayoutArabic)->Unit(benchmark::kMicrosecond);

void BM_LightNextWordArabic(benchmark::State& state) {
  Stage stage;
  if (!stage.ok) return state.SkipWithError("the fonts are not installed");
  stage.Show(kArabic, hikaya::Languages::Arabic);
  const int words = int(hikaya::BookText::Words(kArabic).size());
  int k = 0;
  for (auto _ : state) {
    stage.caption->LightWord(k);
    benchmark::DoNotOptimize(stage.caption->highlight->quads().size());
    k = (k + 1) % words;
  }
}
BENCHMARK(BM_LightNextWordArabic)->Unit(benchmark::kMicrosecond);

// The comparison: the caption laid out again, all glyphs rebuilt.
void BM_RelayoutCaptionArabic(benchmark::State& state) {
  Stage stage;
  if (!stage.ok) return state.SkipWithError("the fonts are not installed");
  stage.Show(kArabic, hikaya::Languages::Arabic);
  for (auto _ : state) {
    stage.caption->caption->SetVerticesDirty();
    benchmark::DoNotOptimize(stage.caption->caption->quads().size());
  }
}
BENCHMARK(BM_RelayoutCaptionArabic)->Unit(benchmark::kMicrosecond);

// A 12-page layer, every page narrated by a 4-second clip (16-bit mono at 22.05 kHz).
void BM_LoadTextLayer(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / "hikaya-readaloud-bench";
  hikaya::BookItem book;
  book.Name = "Bench";
  book.pagesCount = 12;
  book.seriesIndex = 1;
  book.ResourceName = "Bench";
  std::string layer = R"({"pages": [)";
  for (int page = 1; page < 12; ++page) {
    const std::string clip = "Narration_" + std::to_string(page) + ".wav";
    if (!fs::exists(book_text_test::BookFolder(root.string(), book) / clip))
      book_text_test::WriteBookFile(root.string(), book, clip, book_text_test::WavBytes(4.0, 22050));
    layer += std::string(page > 1 ? "," : "") + R"({"page": )" + std::to_string(page) +
             R"(, "caption": "One two three four five six seven eight.", "translation": "واحد اثنان ثلاثة.",)" +
             R"( "narration": ")" + clip + R"(", "words": [[0,0.5],[0.5,1],[1,1.5],[1.5,2],[2,2.5],[2.5,3],[3,3.5],[3.5,4]]})";
  }
  book_text_test::WriteTextLayer(root.string(), book, layer + "]}");
  engine::Paths::SetResourcesOverride(root.string());
  for (auto _ : state) benchmark::DoNotOptimize(hikaya::BookText::Load(book).pages().size());
  engine::Paths::SetResourcesOverride("");
}
BENCHMARK(BM_LoadTextLayer)->Unit(benchmark::kMicrosecond);

}  // namespace
