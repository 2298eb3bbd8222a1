// `hikaya shape` as a whole process against a small ICU program doing the same job
// (icu_shape.cpp), both reading the same 100,000-line file and writing to /dev/null: what
// someone checking a book's texts waits for, start-up, reading, converting and writing
// included. The "Ratio" benchmark runs both in each iteration and reports hikaya_over_icu
// (at most 1: Hikaya is as fast or faster); "Startup" runs both on an empty input.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Lines as a children's story has them: vocalised and bare words, names in Latin letters,
// numbers, dialogue in guillemets, punctuation.
std::string WriteCorpus(size_t lines) {
  const std::string path = std::string(HIKAYA_BINARY_DIR) + "/shape_process_corpus.txt";
  const char* words[] = {
      "كَانَ",   "يَا",    "مَا",   "كَانَ",      "فِي",    "قَدِيمِ",    "الزَّمَانِ", "قِطَّةٌ",   "صَغِيرَةٌ",
      "تُحِبُّ",   "اللَّعِبَ", "مَعَ",   "أَصْدِقَائِهَا", "فِي",    "الحَدِيقَةِ", "ذهب",    "الولد", "إلى",
      "البحر", "مع",    "أبيه", "صباحا",    "وقال",  "السلام",  "عليكم",  "يا",    "أصدقائي",
      "الْأَرْضُ", "سَلَامٌ",  "لَا",   "هٰذَا",      "كِتَابًا", "الشمس",   "القمر",  "نجمة",  "بيت",
  };
  const char* latin[] = {"Hikaya", "Sami", "Lina", "OK", "page", "Book"};
  const char* punct[] = {"،", ".", "!", "؟", ":", "?"};
  std::mt19937 rng(20261225);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (size_t n = 0; n < lines; ++n) {
    std::string line;
    const size_t tokens = 4 + pick(10);
    const bool dialogue = pick(4) == 0;
    for (size_t t = 0; t < tokens; ++t) {
      if (t > 0) line += ' ';
      if (dialogue && t == tokens / 2) line += "«";
      const size_t kind = pick(12);
      if (kind < 9)
        line += words[pick(std::size(words))];
      else if (kind == 9)
        line += latin[pick(std::size(latin))];
      else if (kind == 10)
        line += std::to_string(pick(200));
      else
        line += std::string(words[pick(std::size(words))]) + punct[pick(std::size(punct))];
    }
    if (dialogue) line += "»";
    out << line << '\n';
  }
  return path;
}

const std::string& Corpus() {
  static const std::string path = WriteCorpus(100000);
  return path;
}
const std::string& EmptyInput() {
  static const std::string path = [] {
    const std::string p = std::string(HIKAYA_BINARY_DIR) + "/shape_process_empty.txt";
    std::ofstream(p, std::ios::trunc).flush();
    return p;
  }();
  return path;
}

// Runs the program with the file on standard input and /dev/null as its output; seconds.
double RunProcess(const std::vector<std::string>& argv, const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  const auto t1 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(t1 - t0).count();
}

const std::vector<std::string> kHikaya = {HIKAYA_EXECUTABLE, "shape"};
const std::vector<std::string> kIcu = {ICU_SHAPE_EXECUTABLE};

void Time(benchmark::State& state, const std::vector<std::string>& argv, const std::string& input) {
  for (auto _ : state) {
    const double s = RunProcess(argv, input);
    if (s < 0) {
      state.SkipWithError(("could not run " + argv[0]).c_str());
      return;
    }
    state.SetIterationTime(s);
  }
}

void BM_Hikaya_Shape(benchmark::State& state) { Time(state, kHikaya, Corpus()); }
void BM_Icu_Shape(benchmark::State& state) { Time(state, kIcu, Corpus()); }

// Both in every iteration, alternating which goes first so neither always finds the file
// freshly cached.
void RatioOn(benchmark::State& state, const std::string& input) {
  double hikaya = 0, icu = 0;
  bool hikayaFirst = true;
  for (auto _ : state) {
    const double a = RunProcess(hikayaFirst ? kHikaya : kIcu, input);
    const double b = RunProcess(hikayaFirst ? kIcu : kHikaya, input);
    if (a < 0 || b < 0) {
      state.SkipWithError("could not run both programs");
      return;
    }
    hikaya += hikayaFirst ? a : b;
    icu += hikayaFirst ? b : a;
    hikayaFirst = !hikayaFirst;
  }
  state.counters["hikaya_over_icu"] = icu > 0 ? hikaya / icu : 0;
  state.counters["hikaya_ms"] = hikaya * 1e3 / static_cast<double>(state.iterations());
  state.counters["icu_ms"] = icu * 1e3 / static_cast<double>(state.iterations());
}
void BM_Ratio(benchmark::State& state) {
  RatioOn(state, Corpus());
  state.counters["input_MB"] = double(std::filesystem::file_size(Corpus())) / 1e6;
}
void BM_Startup(benchmark::State& state) { RatioOn(state, EmptyInput()); }

BENCHMARK(BM_Hikaya_Shape)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Icu_Shape)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
