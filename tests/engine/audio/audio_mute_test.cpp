// Muting heard as a listener hears it: the mixer on SDL's disk driver writes what it mixes
// to a file in real time, and the test reads what was mixed while muted and after.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/engine.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class AudioMuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Init();
    speaker = dir.path() / "speaker.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", speaker.c_str(), 1);
  }
  void TearDown() override {
    AudioSystem::Shutdown();
    AudioSystem::setMuted(false);
    Engine::Shutdown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }
  size_t Mixed() const {
    std::error_code ec;
    const auto size = fs::file_size(speaker, ec);
    return ec ? 0 : size_t(size);
  }
  // The loudest 16-bit sample mixed in the next `seconds` (the device lags real time a little
  // on a busy machine: wait for the bytes, boundedly).
  int LoudestNext(double seconds) const {
    const size_t from = Mixed(), wanted = from + size_t(seconds * 44100) * 4;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Mixed() < wanted && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(speaker, std::ios::binary);
    in.seekg(std::streamoff(from - from % 2));
    int loudest = 0;
    int16_t sample;
    while (in.read(reinterpret_cast<char*>(&sample), 2)) loudest = std::max(loudest, std::abs(int(sample)));
    return loudest;
  }

  testing_support::ScratchDir dir{"mute"};
  fs::path speaker;
};

TEST_F(AudioMuteTest, AMutedMixerPlaysOnUnheardUntilUnmuted) {
  AudioSystem::setMuted(true);  // before the device opens: it opens muted
  if (!AudioSystem::StartMixer()) GTEST_SKIP() << "SDL has no disk audio driver here";
  std::vector<int16_t> tone(22050);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(i % 40 < 20 ? 12000 : -12000);
  const std::string file = (dir.path() / "tone.wav").string();
  ASSERT_TRUE(WavWriter::Write(file, tone, 22050));
  AudioClip* clip = AudioClip::FromFile("Tone", file);
  const int voice = AudioSystem::StartVoice(*clip, 1, true);
  ASSERT_GE(voice, 0);

  EXPECT_EQ(LoudestNext(0.3), 0) << "nothing heard while muted";
  AudioSystem::setMuted(false);
  LoudestNext(0.1);  // what the device had mixed ahead while muted
  EXPECT_GT(LoudestNext(0.3), 5000) << "the same voice is heard once unmuted";
  AudioSystem::setMuted(true);
  LoudestNext(0.1);
  EXPECT_EQ(LoudestNext(0.3), 0);
  AudioSystem::StopVoice(voice, clip);
}

}  // namespace
}  // namespace engine
