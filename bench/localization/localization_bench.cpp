// What a language change costs per label. `ArabicText` layout: a three-line Arabic
// paragraph rebuilt from scratch (each word through the shaping cache, two layouts and the
// glyph quads), reported in microseconds per layout; a story page with and without its
// vowel marks. The cached shaping entry point
// (`CharSetControl::fixArabicSymbols`) that every word takes, reported in lookups per
// second, over the words of a small screen and over a cache holding thousands of words.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "src/localization/arabic_text.h"
#include "src/localization/char_set_control.h"
#include "src/localization/utf8.h"

namespace {

// Three lines at 30 pixels in a 760-pixel box with the Arabic body font.
const char* const kParagraph =
    "حكاية مكتبة صغيرة من الكتب المصورة للأطفال باللغتين العربية والإنجليزية. افتح كتابا، ثم "
    "اسحب زاوية الصفحة أو مرر إصبعك لتقلبها. نحفظ لك مكانك في كل كتاب.";

// A page of a children's story, with its vowel marks and without them: what placing the
// marks on their letters adds to a layout.
const char* const kStoryVocalised =
    "قَالَتِ القِطَّةُ الصَّغِيرَةُ لِأُمِّهَا: «أُرِيدُ أَنْ أَلْعَبَ فِي الحَدِيقَةِ». فَقَالَتِ الأُمُّ: "
    "«اِذْهَبِي يَا صَغِيرَتِي، وَلَا تَبْتَعِدِي عَنِ البَيْتِ».";
const char* const kStoryBare =
    "قالت القطة الصغيرة لأمها: «أريد أن ألعب في الحديقة». فقالت الأم: "
    "«اذهبي يا صغيرتي، ولا تبتعدي عن البيت».";

// The words of a typical screen: headings, buttons and a paragraph.
std::vector<std::string> ScreenWords() {
  const std::string text =
      std::string(kParagraph) +
      " حكاية أهلا وسهلا! الأقسام قصص الحيوانات الألوان والأرقام هيا نتعلم كتاب كتب اقرأ تابع "
      "القراءة ابدأ من جديد صفحة التالي السابق رجوع الرئيسية إغلاق النهاية";
  std::set<std::string> unique;
  size_t start = 0;
  for (size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1)
    unique.insert(text.substr(start, space - start));
  unique.insert(text.substr(start));
  unique.erase("");
  return {unique.begin(), unique.end()};
}

// Distinct made-up words of three to eight letters, the same ones on every run.
std::vector<std::string> ManyWords(size_t count) {
  const std::u32string letters =
      U"\u0627\u0644\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0630\u0631\u0632\u0633"
      U"\u0634\u0635\u0636\u0637\u0638\u0639\u063A\u0641\u0642\u0643\u0645\u0646\u0647"
      U"\u0648\u064A\u0629\u0623";
  std::mt19937 rng(1223);
  std::uniform_int_distribution<size_t> letter(0, letters.size() - 1), length(3, 8);
  std::set<std::u32string> seen;
  std::vector<std::string> out;
  while (out.size() < count) {
    std::u32string word;
    for (size_t n = length(rng); n > 0; --n) word += letters[letter(rng)];
    if (seen.insert(word).second) out.push_back(hikaya::utf8::Encode(word));
  }
  return out;
}

void ArabicTextLayout(benchmark::State& state, const char* paragraph) {
  engine::Engine::Init();
  engine::Time::SetClock(std::make_unique<engine::ManualClock>());
  engine::Font* font = engine::Font::Find("NotoNaskhArabic-Regular");
  if (!font) {
    state.SkipWithError("NotoNaskhArabic-Regular is not installed");
    engine::Engine::Shutdown();
    return;
  }
  engine::Canvas::SetScreenSize({1280, 800});
  auto* canvas = engine::SceneObject::CreateUI("Canvas");
  canvas->AddComponent<engine::Canvas>()->UpdateRect();
  auto* object = engine::SceneObject::CreateUI("About", canvas->transform());
  static_cast<engine::RectTransform*>(object->transform())->setSizeDelta({760, 300});
  auto* label = object->AddComponent<hikaya::ArabicText>();
  label->setFont(font);
  label->setFontSize(30);
  label->setAlignment(engine::TextAnchor::UpperRight);
  label->setText(paragraph);
  // The first build shapes the words into the cache and rasterises the glyphs; a language
  // change on a screen that was shown before pays the rest, which is what is measured.
  const size_t quads = label->quads().size();
  for (auto _ : state) {
    label->SetVerticesDirty();
    benchmark::DoNotOptimize(label->quads().data());
  }
  state.counters["quads"] = double(quads);
  const std::string shown = label->shownText();
  state.counters["lines"] = double(std::count(shown.begin(), shown.end(), '\n') + 1);
  engine::Engine::Shutdown();
}
BENCHMARK_CAPTURE(ArabicTextLayout, about_page, kParagraph)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ArabicTextLayout, story_bare, kStoryBare)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ArabicTextLayout, story_vocalised, kStoryVocalised)->Unit(benchmark::kMicrosecond);

// Lookups of words already in the cache, cycling through the set.
void CachedShaping(benchmark::State& state, const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) hikaya::CharSetControl::fixArabicSymbols(w, out);
  size_t i = 0;
  for (auto _ : state) {
    hikaya::CharSetControl::fixArabicSymbols(words[i], out);
    benchmark::DoNotOptimize(out.data());
    if (++i == words.size()) i = 0;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.counters["words"] = double(words.size());
  state.counters["cached"] = double(hikaya::CharSetControl::control().cacheSize());
}
BENCHMARK_CAPTURE(CachedShaping, screen_words, ScreenWords());
BENCHMARK_CAPTURE(CachedShaping, thousands_of_words, ManyWords(4096));

}  // namespace
