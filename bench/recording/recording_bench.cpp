// What a parent's recording costs: saving a minute of it (the longest there is) crash-safely,
// against a plain write of the same bytes; and a frame of the reader while the microphone
// runs, against one while it does not.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/wav_writer.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/paths.h"
#include "src/reader/book_controller.h"
#include "src/recorder/voice_recorder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 22050;

fs::path Scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("recording-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::vector<int16_t> Voice(int seconds) {
  std::vector<int16_t> out(static_cast<size_t>(seconds) * kRate);
  for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(9000 * std::sin(double(i) * 0.07));
  return out;
}

void BM_SaveRecording(benchmark::State& state) {
  const auto samples = Voice(int(state.range(0)));
  const std::string path = (Scratch() / "Page_01.wav").string();
  for (auto _ : state) benchmark::DoNotOptimize(engine::WavWriter::Write(path, samples, kRate));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(samples.size() * 2));
}
BENCHMARK(BM_SaveRecording)->Arg(60)->Unit(benchmark::kMillisecond);

// The same bytes with no temporary file, flush to disk or rename: what the safety costs.
void BM_PlainWrite(benchmark::State& state) {
  const std::string bytes = engine::WavWriter::Encode(Voice(int(state.range(0))), kRate);
  const fs::path path = Scratch() / "plain.wav";
  for (auto _ : state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainWrite)->Arg(60)->Unit(benchmark::kMillisecond);

// A frame of an engine holding the reader and its recorder (nothing drawn): range(0) = 1
// while recording from SDL's disk driver at the pace of real time.
void BM_ReaderFrame(benchmark::State& state) {
  const fs::path mic = Scratch() / "microphone.raw";
  {
    const auto samples = Voice(600);
    std::ofstream(mic, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
  }
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", mic.c_str(), 1);
  engine::Paths::SetDataDirOverride((Scratch() / "data").string());
  engine::Engine::Init();
  engine::Time::SetClock(std::make_unique<engine::ManualClock>());
  engine::SceneObject* readerObject = engine::SceneObject::Create("Reader");
  readerObject->SetActive(false);
  auto* reader = readerObject->AddComponent<hikaya::BookController>();
  hikaya::BookItem book;
  book.Name = "Bench";
  book.pagesCount = 24;
  book.ResourceName = "Bench";
  reader->book = book;
  reader->setCurrentPage(5);
  auto* recorder = engine::SceneObject::Create("Recorder")->AddComponent<hikaya::VoiceRecorder>();
  recorder->book = reader;
  if (state.range(0)) recorder->StartRecording();
  if (state.range(0) && !recorder->isRecording()) state.SkipWithError("no microphone");
  // Frames of no time: millions of them would otherwise reach the recording's limit.
  for (auto _ : state) engine::Engine::Get().Step(0.0);
  recorder->StopRecording();
  engine::Engine::Shutdown();
  engine::Paths::SetDataDirOverride("");
}
BENCHMARK(BM_ReaderFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
