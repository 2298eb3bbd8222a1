// Loading and saving a profile of 10,000 records, each measured side by side with a plain
// RapidJSON parse or write of the same text, so the cost of the profile's own work (its
// escaping, the checks of every field, building the records, the crash-safe write) shows
// as one ratio: the counter "ratio" is profile time over plain time (aim: at most 1.5).
//
//   Text/Read     ProfileFile::Read            vs  rapidjson::Document::Parse
//   Text/ParseOnly engine::Json::Parse          vs  rapidjson::Document::Parse
//   Text/Write    ProfileFile::Write           vs  rapidjson::Writer of the parsed document
//   File/Load     PlayerProfile::LoadProfile   vs  reading the file + Document::Parse
//   File/Save     PlayerProfile::SaveProfile   vs  Writer + FileIO::WriteFileAtomically
//
// Both sides run in the same iteration, alternately, so drift of the machine hits both.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/file_io.h"
#include "engine/platform/json.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "src/books/player_profile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kRecords = 10000;

std::vector<hikaya::BookProgress> Records() {
  std::vector<hikaya::BookProgress> records;
  records.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    hikaya::BookProgress r;
    // Every third title is Arabic, so the escaping of non-ASCII text is part of the cost.
    r.name = i % 3 == 0
                 ? "\xD8\xA7\xD9\x84\xD9\x82\xD8\xB7 \xD9\x88\xD8\xA7\xD9\x84\xD9\x81\xD8\xA3\xD8\xB1 " +
                       std::to_string(i)
                 : "The Little Red Hen " + std::to_string(i);
    r.pageCount = 24;
    r.currentPage = i % 24;
    r.readPageCount = i % 25;
    r.language = i % 3 == 0 ? "Arabic" : "English";
    r.reviewStars = i % 6;
    records.push_back(std::move(r));
  }
  return records;
}

const std::string& Text() {
  static const std::string text = hikaya::ProfileFile::Write(Records());
  return text;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times `profile` and `plain` once each per iteration and reports both and their ratio.
template <class Profile, class Plain>
void SideBySide(benchmark::State& state, Profile profile, Plain plain) {
  Clock::duration profileTime{}, plainTime{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    profile();
    auto t1 = Clock::now();
    plain();
    auto t2 = Clock::now();
    profileTime += t1 - t0;
    plainTime += t2 - t1;
  }
  const double n = double(state.iterations());
  state.counters["profile_ms"] = Seconds(profileTime) * 1000 / n;
  state.counters["plain_ms"] = Seconds(plainTime) * 1000 / n;
  state.counters["ratio"] = Seconds(profileTime) / Seconds(plainTime);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()) * 2);
}

std::string PlainWrite(const rapidjson::Document& doc) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

void Text_Read(benchmark::State& state) {
  SideBySide(
      state,
      [] {
        auto records = hikaya::ProfileFile::Read(Text());
        benchmark::DoNotOptimize(records);
      },
      [] {
        rapidjson::Document doc;
        doc.Parse(Text().data(), Text().size());
        benchmark::DoNotOptimize(doc.Size());
      });
  // A reader that refused the text would look fast.
  const auto records = hikaya::ProfileFile::Read(Text());
  if (!records || records->size() != size_t(kRecords)) state.SkipWithError("the profile text did not read");
}

// The engine's parse of any JSON file (comments, trailing commas, iterative so that deep
// nesting cannot overflow the stack) against the plain one. Read does not go through it:
// it parses in place with the recursive parser, its record reader bounding the nesting.
void Text_ParseOnly(benchmark::State& state) {
  SideBySide(
      state,
      [] {
        rapidjson::Document doc;
        engine::Json::Parse(Text(), doc, "profile");
        benchmark::DoNotOptimize(doc.Size());
      },
      [] {
        rapidjson::Document doc;
        doc.Parse(Text().data(), Text().size());
        benchmark::DoNotOptimize(doc.Size());
      });
}

void Text_Write(benchmark::State& state) {
  const auto records = Records();
  rapidjson::Document doc;
  doc.Parse(Text().data(), Text().size());
  SideBySide(
      state,
      [&] {
        auto text = hikaya::ProfileFile::Write(records);
        benchmark::DoNotOptimize(text);
      },
      [&] {
        auto text = PlainWrite(doc);
        benchmark::DoNotOptimize(text);
      });
}

// A running engine with one profile on a data folder of its own.
struct ProfileWorld {
  fs::path data = fs::temp_directory_path() / "hikaya-profile-bench";
  hikaya::PlayerProfile* profile = nullptr;
  ProfileWorld() {
    engine::Debug::SetTerminalEnabled(false);
    fs::remove_all(data);
    fs::create_directories(data);
    engine::Paths::SetDataDirOverride(data.string());
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::SettingsStore::Get().SetString(hikaya::PlayerProfile::kPlayerIdKey, "bench-player");
    // Nothing is pending, and the bench has no database to send ratings to.
    hikaya::PlayerProfile::hooks().ratingUpload = [] {};
    profile = engine::SceneObject::Create("Profile")->AddComponent<hikaya::PlayerProfile>();
  }
  ~ProfileWorld() {
    engine::Engine::Shutdown();
    hikaya::PlayerProfile::ResetProcessState();
    engine::Paths::SetDataDirOverride("");
    std::error_code ignored;
    fs::remove_all(data, ignored);
    engine::Debug::SetTerminalEnabled(true);
  }
};

void File_Load(benchmark::State& state) {
  ProfileWorld world;
  const std::string path = world.profile->filePath();
  engine::FileIO::WriteFileAtomically(path, Text());
  SideBySide(
      state, [&] { world.profile->LoadProfile(); },
      [&] {
        auto text = engine::FileIO::ReadFile(path);
        rapidjson::Document doc;
        doc.Parse(text->data(), text->size());
        benchmark::DoNotOptimize(doc.Size());
      });
  if (world.profile->bookProgress.size() != size_t(kRecords)) state.SkipWithError("the profile did not load");
}

void File_Save(benchmark::State& state) {
  ProfileWorld world;
  world.profile->bookProgress = Records();
  const std::string plainPath = (world.data / "plain.json").string();
  rapidjson::Document doc;
  doc.Parse(Text().data(), Text().size());
  SideBySide(
      state, [&] { world.profile->SaveProfile(); },
      [&] { engine::FileIO::WriteFileAtomically(plainPath, PlainWrite(doc)); });
}

BENCHMARK(Text_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(Text_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(Text_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(File_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(File_Save)->Unit(benchmark::kMillisecond);

}  // namespace
