// A parent's recording end to end: the real binary, SDL's disk audio driver for both the
// microphone (a file of raw samples holding a pure tone) and the speaker (a file the mixer
// writes). A script presses the reader's record button, speaks for a second and a half of
// the clock and presses it again; the program is started afresh and Read to me on that page
// must play the tone, not the generated voice.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;

constexpr const char* kBook = "Pip the Turtle Finds a Friend";
constexpr const char* kFolder = "PipTurtle";
constexpr int kMicRate = 22050;
constexpr double kToneHz = 880;

// How much of a signal's power lies at `hz` (0 .. 1; a pure tone there gives about 1).
double ShareAt(const std::vector<float>& x, double rate, double hz) {
  if (x.empty()) return 0;
  const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0, total = 0;
  for (float v : x) {
    const double s = v + c * s1 - s2;
    s2 = s1;
    s1 = s;
    total += double(v) * v;
  }
  const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  return total > 0 ? 2 * power / (double(x.size()) * total) : 0;
}

// Loudness (RMS) of a signal.
double Rms(const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += double(v) * v;
  return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

std::vector<float> ReadPcm16(const std::string& bytes, size_t from, int channels) {
  std::vector<float> out;
  for (size_t i = from; i + 2 * size_t(channels) <= bytes.size(); i += 2 * size_t(channels)) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) {
      const size_t at = i + 2 * size_t(c);
      sum += float(int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8)) / 32768;
    }
    out.push_back(sum / float(channels));
  }
  return out;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool active = false;
  float cx() const { return x + w / 2; }
  float cy() const { return y + h / 2; }
};

// The button whose click is wired to `method` ("Kind.Method", as the dump lists it: "onClick
// -> <object path>.<Kind>.<Method>"), if the scene has one.
std::optional<Rect> ButtonWiredTo(const rapidjson::Document& dump, const std::string& method) {
  if (!dump.IsObject() || !dump.HasMember("objects")) return std::nullopt;
  const std::string suffix = "." + method;
  for (const auto& o : dump["objects"].GetArray()) {
    if (!o.HasMember("wired") || !o["wired"].IsArray()) continue;
    for (const auto& m : o["wired"].GetArray()) {
      const std::string wire = m.IsString() ? m.GetString() : "";
      if (wire.rfind("onClick -> ", 0) != 0 || wire.size() < suffix.size() ||
          wire.compare(wire.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      Rect r;
      const auto& rect = o["rect"];
      r.x = rect[0].GetFloat();
      r.y = rect[1].GetFloat();
      r.w = rect[2].GetFloat();
      r.h = rect[3].GetFloat();
      r.active = o["active"].GetBool();
      return r;
    }
  }
  return std::nullopt;
}

class RecordingEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    microphone = scratch.path() / "microphone.raw";
    speaker = scratch.path() / "speaker.raw";
    dataDir = scratch.path() / "data";
    std::vector<int16_t> tone(size_t(kMicRate) * 4);
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = int16_t(12000 * std::sin(2 * M_PI * kToneHz * double(i) / kMicRate));
    std::ofstream(microphone, std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size() * 2));
    setenv("SDL_AUDIODRIVER", "disk", 1);
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }
  ProcessResult Run(const std::string& script) {
    const fs::path file = scratch.path() / ("script-" + std::to_string(runs++) + ".txt");
    std::ofstream(file) << script;
    return testing_support::RunHikaya({"--headless", "--portrait", "--data-dir", dataDir.string(), "--reader", kBook,
                                       "--script", file.string()});
  }
  static rapidjson::Document LastDump(const ProcessResult& run) {
    auto dumps = testing_support::ParseDumps(run.out);
    rapidjson::Document doc;
    if (!dumps.empty()) doc = std::move(dumps.back());
    return doc;
  }

  testing_support::ScratchDir scratch{"e2e-recording"};
  fs::path microphone, speaker, dataDir;
  int runs = 0;
};

TEST_F(RecordingEndToEnd, ARecordedToneReplacesTheGeneratedVoiceAndSurvivesARestart) {
  // Recording: the microphone reads its file as fast as it can (the program's clock runs
  // ahead of real time headless); the recorder keeps what the clock held, 1.5 s.
  setenv("SDL_DISKAUDIOFILEIN", microphone.c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  ProcessResult look = Run("wait 90\ndump\nquit\n");
  ASSERT_EQ(look.exitCode, 0) << look.err;
  const auto record = ButtonWiredTo(LastDump(look), "VoiceRecorder.ToggleRecording");
  ASSERT_TRUE(record && record->active) << "the reader shows a record button";
  const auto removeBefore = ButtonWiredTo(LastDump(look), "VoiceRecorder.RemoveRecording");
  ASSERT_TRUE(removeBefore);
  EXPECT_FALSE(removeBefore->active) << "nothing to remove before a recording";

  char taps[256];
  std::snprintf(taps, sizeof taps, "wait 90\ntap %.0f %.0f\nwait 90\ntap %.0f %.0f\nwait 10\ndump\nquit\n",
                record->cx(), record->cy(), record->cx(), record->cy());
  ProcessResult recorded = Run(taps);
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  EXPECT_NE(recorded.err.find(std::string("VoiceRecorder: recorded page 1 of ") + kBook + " (1.5 s)"),
            std::string::npos)
      << recorded.err;
  const fs::path wav = dataDir / "Recordings" / kFolder / "Page_01.wav";
  ASSERT_TRUE(fs::exists(wav));
  const std::string bytes = Slurp(wav);
  const std::vector<float> kept = ReadPcm16(bytes, 44, 1);
  // 90 frames between the two clicks, give or take the frame a tap takes.
  EXPECT_NEAR(double(kept.size()) / kMicRate, 1.5, 3 / 60.0);
  EXPECT_GT(ShareAt(kept, kMicRate, kToneHz), 0.9) << "the microphone's tone is what was kept";

  // A fresh start: the recording is still there, and Read to me plays it (the buttons sit
  // where they sat: the same book, page and layout).
  const auto readToMe = ButtonWiredTo(LastDump(look), "ReadToMe.Toggle");
  ASSERT_TRUE(readToMe);
  setenv("SDL_DISKAUDIOFILEIN", (scratch.path() / "no-microphone.raw").c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", speaker.c_str(), 1);
  unsetenv("SDL_DISKAUDIODELAY");
  std::snprintf(taps, sizeof taps, "wait 90\ndump\ntap %.0f %.0f\nwait 150\nquit\n", readToMe->cx(), readToMe->cy());
  ProcessResult played = Run(taps);
  ASSERT_EQ(played.exitCode, 0) << played.err;
  const auto dumps = testing_support::ParseDumps(played.out);
  ASSERT_FALSE(dumps.empty());
  const auto removeAfter = ButtonWiredTo(dumps.front(), "VoiceRecorder.RemoveRecording");
  ASSERT_TRUE(removeAfter);
  EXPECT_TRUE(removeAfter->active) << "the page's recording survived the restart";
  const auto offered = ButtonWiredTo(dumps.front(), "ReadToMe.Toggle");
  EXPECT_TRUE(offered && offered->active) << "Read to me is offered for the recorded page";

  const std::vector<float> mixed = ReadPcm16(Slurp(speaker), 0, 2);
  // The loudest half second of what the speaker played is the tone.
  const size_t window = 44100 / 2;
  double best = 0, loudest = 0;
  for (size_t at = 0; at + window <= mixed.size(); at += window / 4) {
    std::vector<float> part(mixed.begin() + long(at), mixed.begin() + long(at + window));
    const double rms = Rms(part);
    if (rms > loudest) {
      loudest = rms;
      best = ShareAt(part, 44100, kToneHz);
    }
  }
  EXPECT_GT(loudest, 0.05) << "something was heard";
  EXPECT_GT(best, 0.8) << "the recording's tone, not the generated voice (loudest " << loudest << ")";
}

}  // namespace
