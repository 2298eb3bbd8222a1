// Shaping throughput over a generated corpus: distinct Arabic words (what the text
// component asks for, one word at a time) and mixed lines (Arabic, Latin, digits,
// brackets, punctuation). Hikaya's uncached path runs beside ICU's u_shapeArabic plus
// ubidi visual reordering on the same texts; the "Ratio" benchmark times both in each
// iteration and reports icu_over_hikaya (above 1: Hikaya is faster).

#include <benchmark/benchmark.h>
#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "src/localization/char_set_control.h"
#include "src/localization/utf8.h"

namespace {

using hikaya::CharSetControl;

struct Corpus {
  std::vector<std::string> words, lines;         // UTF-8, for Hikaya
  std::vector<std::u16string> words16, lines16;  // UTF-16, for ICU
  size_t wordChars = 0, lineChars = 0;
};

std::u16string ToUtf16(const std::u32string& text) {
  std::u16string out;
  for (char32_t c : text) {
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus out;
    // Letters weighted roughly as in running text: alef and lam often, so lam-alef and the
    // article come up; a few joining-only-backwards letters; marks now and then.
    const std::u32string letters =
        U"\u0627\u0627\u0627\u0644\u0644\u0644\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0630"
        U"\u0631\u0632\u0633\u0634\u0635\u0636\u0637\u0638\u0639\u063A\u0641\u0642\u0643\u0645"
        U"\u0645\u0646\u0646\u0647\u0648\u0648\u064A\u064A\u0629\u0621\u0623\u0625\u0622\u0649"
        U"\u0626\u0624";
    const std::u32string marks = U"\u064E\u064F\u0650\u0651\u0652\u064B";
    std::mt19937 rng(20241223);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    std::set<std::u32string> seen;
    std::vector<std::u32string> words;
    while (words.size() < 5000) {
      std::u32string w;
      if (pick(4) == 0) w = U"\u0627\u0644";  // the article
      const size_t len = 2 + pick(6);
      for (size_t i = 0; i < len; ++i) {
        w.push_back(letters[pick(letters.size())]);
        if (pick(8) == 0) w.push_back(marks[pick(marks.size())]);
      }
      if (seen.insert(w).second) words.push_back(w);
    }
    const char32_t* latin[] = {U"Book", U"page", U"Hikaya", U"OK", U"story", U"level"};
    const char32_t* punct[] = {U"?", U",", U".", U"!", U"\u060C", U":"};
    std::vector<std::u32string> lines;
    for (int n = 0; n < 500; ++n) {
      std::u32string line;
      const size_t tokens = 4 + pick(9);
      for (size_t t = 0; t < tokens; ++t) {
        if (t > 0) line.push_back(U' ');
        const size_t kind = pick(10);
        if (kind < 6) {
          line += words[pick(words.size())];
        } else if (kind == 6) {
          line += latin[pick(6)];
        } else if (kind == 7) {
          line += std::u32string(U"") + char32_t(U'0' + pick(10)) + char32_t(U'0' + pick(10));
        } else if (kind == 8) {
          line += U"(" + words[pick(words.size())] + U")";
        } else {
          line += words[pick(words.size())] + punct[pick(6)];
        }
      }
      lines.push_back(line);
    }
    for (const auto& w : words) {
      out.words.push_back(hikaya::utf8::Encode(w));
      out.words16.push_back(ToUtf16(w));
      out.wordChars += w.size();
    }
    for (const auto& l : lines) {
      out.lines.push_back(hikaya::utf8::Encode(l));
      out.lines16.push_back(ToUtf16(l));
      out.lineChars += l.size();
    }
    return out;
  }();
  return c;
}

// ICU: contextual shaping (with lam-alef ligatures) then visual reordering of a
// right-to-left paragraph with bracket mirroring.
class IcuShaper {
 public:
  IcuShaper() : bidi_(ubidi_open()) {}
  ~IcuShaper() { ubidi_close(bidi_); }
  size_t run(const std::u16string& text) {
    UErrorCode err = U_ZERO_ERROR;
    const auto* src = reinterpret_cast<const UChar*>(text.data());
    const int32_t cap = static_cast<int32_t>(text.size()) * 2 + 8;
    shaped_.resize(cap);
    out_.resize(cap);
    const int32_t n = u_shapeArabic(src, static_cast<int32_t>(text.size()), shaped_.data(), cap,
                                    U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL, &err);
    ubidi_setPara(bidi_, shaped_.data(), n, UBIDI_RTL, nullptr, &err);
    const int32_t m = ubidi_writeReordered(bidi_, out_.data(), cap, UBIDI_DO_MIRRORING, &err);
    return U_SUCCESS(err) ? static_cast<size_t>(m) : 0;
  }

 private:
  UBiDi* bidi_;
  std::vector<UChar> shaped_, out_;
};

size_t HikayaDisplay(const std::vector<std::string>& texts) {
  const CharSetControl& c = CharSetControl::control();
  size_t total = 0;
  for (const auto& t : texts) total += c.displayString(t).size();
  return total;
}

size_t IcuDisplay(IcuShaper& icu, const std::vector<std::u16string>& texts) {
  size_t total = 0;
  for (const auto& t : texts) total += icu.run(t);
  return total;
}

void SetRate(benchmark::State& state, size_t texts, size_t chars) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts));
  state.counters["chars_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * chars), benchmark::Counter::kIsRate);
}

// Uncached display strings (what every cache miss costs, minus the record).
void BM_Hikaya_Words(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) benchmark::DoNotOptimize(HikayaDisplay(c.words));
  SetRate(state, c.words.size(), c.wordChars);
}
void BM_Hikaya_Lines(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) benchmark::DoNotOptimize(HikayaDisplay(c.lines));
  SetRate(state, c.lines.size(), c.lineChars);
}
// Uncached full records: segments and caret places as well, as the cache stores them.
void BM_Hikaya_WordRecords(benchmark::State& state) {
  const Corpus& c = corpus();
  const CharSetControl& shaper = CharSetControl::control();
  for (auto _ : state)
    for (const auto& w : c.words) benchmark::DoNotOptimize(shaper.shape(w).convStr.size());
  SetRate(state, c.words.size(), c.wordChars);
}
// Cached: every word already shaped once; each request is a lookup and a copy.
void BM_Hikaya_WordsCached(benchmark::State& state) {
  const Corpus& c = corpus();
  CharSetControl::control().clearCache();
  for (const auto& w : c.words) CharSetControl::fixArabicSymbols(w);
  for (auto _ : state)
    for (const auto& w : c.words) benchmark::DoNotOptimize(CharSetControl::fixArabicSymbols(w));
  SetRate(state, c.words.size(), c.wordChars);
}
void BM_Icu_Words(benchmark::State& state) {
  const Corpus& c = corpus();
  IcuShaper icu;
  for (auto _ : state) benchmark::DoNotOptimize(IcuDisplay(icu, c.words16));
  SetRate(state, c.words16.size(), c.wordChars);
}
void BM_Icu_Lines(benchmark::State& state) {
  const Corpus& c = corpus();
  IcuShaper icu;
  for (auto _ : state) benchmark::DoNotOptimize(IcuDisplay(icu, c.lines16));
  SetRate(state, c.lines16.size(), c.lineChars);
}

// Both engines over words and lines in every iteration; the ratio of their times.
void BM_Ratio(benchmark::State& state) {
  const Corpus& c = corpus();
  IcuShaper icu;
  using Clock = std::chrono::steady_clock;
  double hikaya = 0, icuTime = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(HikayaDisplay(c.words) + HikayaDisplay(c.lines));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(IcuDisplay(icu, c.words16) + IcuDisplay(icu, c.lines16));
    auto t2 = Clock::now();
    hikaya += std::chrono::duration<double>(t1 - t0).count();
    icuTime += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["icu_over_hikaya"] = hikaya > 0 ? icuTime / hikaya : 0;
  state.counters["hikaya_ms"] = hikaya * 1e3 / static_cast<double>(state.iterations());
  state.counters["icu_ms"] = icuTime * 1e3 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Hikaya_Words);
BENCHMARK(BM_Icu_Words);
BENCHMARK(BM_Hikaya_Lines);
BENCHMARK(BM_Icu_Lines);
BENCHMARK(BM_Hikaya_WordRecords);
BENCHMARK(BM_Hikaya_WordsCached);
BENCHMARK(BM_Ratio);

}  // namespace
