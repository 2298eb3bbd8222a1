// The microphone on SDL's disk driver: the "device" reads raw samples from a file we write,
// so what is captured can be compared with what was fed in.
#include "engine/audio/audio_capture.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_system.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each sample is 7 above the one before, from -15000 up, wrapping before 15000: index 4285 gives
// 14995 and index 4286 gives -14998. Neighbours always differ, so a lost, repeated or shifted
// sample shows in a comparison. None of the first 5000 values is 0, which keeps them apart from
// silence.
std::vector<int16_t> Ramp(int count) {
  std::vector<int16_t> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[size_t(i)] = int16_t(i * 7 % 30000 - 15000);
  return out;
}

class AudioCaptureTest : public ::testing::Test {
 protected:
  // Only the path of the input is set here; the file exists once a test calls Feed. The variables
  // must be in place before a test starts a capture or the mixer, because SDL reads them when it
  // opens audio.
  void SetUp() override {
    input = dir.path() / "microphone.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (dir.path() / "speaker.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as the file reads
  }
  void TearDown() override {
    // Shut down before the variables change and before the scratch folder, which holds the speaker
    // file, is removed with the fixture.
    AudioSystem::Shutdown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }
  // The temporary stream closes at the end of the statement, so the whole file is on disk before a
  // capture opens it. Samples are written in the machine's own byte order, two bytes each.
  void Feed(const std::vector<int16_t>& samples) const {
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
  }
  // The audio thread runs on its own: wait (boundedly) for it to deliver.
  static bool WaitFor(const AudioCapture& capture, size_t samples) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (capture.samplesCaptured() < samples && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Counted afresh, so samples that arrive just as the deadline passes still count.
    return capture.samplesCaptured() >= samples;
  }

  testing_support::ScratchDir dir{"capture"};
  fs::path input;
};

TEST_F(AudioCaptureTest, GathersTheSamplesTheDeviceDeliversThenSilence) {
  const std::vector<int16_t> fed = Ramp(5000);
  Feed(fed);
  AudioCapture capture;
  ASSERT_TRUE(capture.Start(22050)) << capture.error();
  EXPECT_TRUE(capture.capturing());
  EXPECT_EQ(capture.rate(), 22050);
  // 8000 is the 5000 samples fed plus 3000 more, which reach past the end of the file.
  ASSERT_TRUE(WaitFor(capture, 8000));
  const std::vector<int16_t> got = capture.Stop();
  EXPECT_FALSE(capture.capturing());
  ASSERT_GE(got.size(), 8000u);
  EXPECT_EQ(std::vector<int16_t>(got.begin(), got.begin() + 5000), fed) << "the samples, in order";
  for (size_t i = 5000; i < 8000; ++i) ASSERT_EQ(got[i], 0) << "silence after the input at " << i;
  EXPECT_TRUE(capture.Stop().empty()) << "a second stop has nothing more";
}

TEST_F(AudioCaptureTest, KeepsNoMoreThanItsLimitAndStartsAfreshEachTime) {
  Feed(Ramp(4000));
  AudioCapture capture;
  ASSERT_TRUE(capture.Start(1000, 1.5));
  ASSERT_TRUE(WaitFor(capture, 1500));
  // The limit is already reached; these 200 ms give the device time to deliver more, so a capture
  // that ran past 1500 samples would show it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(capture.full());
  EXPECT_EQ(capture.Stop().size(), 1500u) << "1.5 s at 1000 per second";

  ASSERT_TRUE(capture.Start(1000, 1.5));
  EXPECT_FALSE(capture.full()) << "nothing of the last capture is kept";
  ASSERT_TRUE(WaitFor(capture, 100));
  // The first ramp value is -15000. Indexing is valid because the wait above saw at least 100
  // samples.
  EXPECT_EQ(capture.Stop()[0], Ramp(1)[0]) << "the device starts over from its first sample";

  // A limit from scene data far past any recording is held to the longest kept.
  ASSERT_TRUE(capture.Start(AudioCapture::kDefaultRate, 1e12));
  ASSERT_TRUE(WaitFor(capture, 100));
  EXPECT_FALSE(capture.Stop().empty());
}

TEST_F(AudioCaptureTest, NoDeviceIsAClearFailureThatChangesNothing) {
  AudioCapture capture;  // no input file: the disk driver has no microphone to open
  EXPECT_FALSE(capture.Start());
  EXPECT_FALSE(capture.capturing());
  EXPECT_NE(capture.error().find("microphone.raw"), std::string::npos) << capture.error();
  EXPECT_TRUE(capture.Stop().empty());
  // Holds only while nothing else in the process has audio open, which TearDown's shutdown ensures
  // between these tests.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio subsystem is handed back";
}

TEST_F(AudioCaptureTest, CapturingBesideTheMixerLeavesItPlaying) {
  unsetenv("SDL_DISKAUDIODELAY");  // real time, or the speaker file grows without end
  if (!AudioSystem::StartMixer()) GTEST_SKIP() << "SDL has no disk audio driver here";
  const fs::path speaker = dir.path() / "speaker.raw";
  Feed(Ramp(3000));
  {
    AudioCapture capture;
    ASSERT_TRUE(capture.Start());
    ASSERT_TRUE(WaitFor(capture, 3000));
    EXPECT_GE(capture.Stop().size(), 3000u);
  }
  EXPECT_TRUE(AudioSystem::mixerActive());
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the mixer still holds the audio subsystem";
  std::error_code ec;
  // With an error code, file_size returns the largest value instead of throwing; a missing speaker
  // file would then fail the final comparison.
  const auto before = fs::file_size(speaker, ec);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fs::file_size(speaker, ec) <= before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(fs::file_size(speaker, ec), before) << "the output device keeps mixing";
}

}  // namespace
}  // namespace engine
