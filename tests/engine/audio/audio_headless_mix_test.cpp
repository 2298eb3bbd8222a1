// A headless run told to mix with SDL's disk driver: its first sound opens the device, and
// its frames keep to real time so a voice is in the file for as long as the clock plays it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class HeadlessMixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Init();
    Time::SetClock(std::make_unique<ManualClock>());
    Application::setHeadless(true);
    speaker = dir.path() / "speaker.raw";
    setenv("SDL_DISKAUDIOFILE", speaker.c_str(), 1);
  }
  void TearDown() override {
    Engine::Shutdown();
    AudioSystem::Shutdown();
    Application::setHeadless(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }
  // Plays a half-second tone and runs the frames of its length and a few more.
  void PlayToneForItsLength() {
    std::vector<int16_t> tone(11025);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(12000 * std::sin(2 * M_PI * 440 * double(i) / 22050));
    const std::string file = (dir.path() / "tone.wav").string();
    ASSERT_TRUE(WavWriter::Write(file, tone, 22050));
    auto* source = SceneObject::Create("Voice")->AddComponent<AudioSource>();
    source->PlayOneShot(AudioClip::FromFile("Tone", file));
    for (int i = 0; i < 36; ++i) Engine::Get().Step(1.0 / 60.0);
  }
  // Sample frames of the mix louder than a whisper.
  size_t HeardFrames() const {
    std::ifstream in(speaker, std::ios::binary);
    size_t heard = 0;
    int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame))
      if (std::abs(int(frame[0])) > 300) ++heard;
    return heard;
  }

  testing_support::ScratchDir dir{"headless-mix"};
  fs::path speaker;
};

TEST_F(HeadlessMixTest, TheFirstSoundOpensTheDiskDeviceAndTheVoiceIsMixedWhole) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  PlayToneForItsLength();
  ASSERT_TRUE(AudioSystem::mixerActive()) << "SDL has no disk audio driver here?";
  AudioSystem::Shutdown();  // the device writes out what it mixed
  // The tone crosses zero, so not every frame of it is loud: most are.
  EXPECT_GT(HeardFrames(), size_t(44100 * 0.5 * 0.8)) << "the half second of the tone, not a sliver of it";
}

TEST_F(HeadlessMixTest, AnyOtherDriverLeavesAHeadlessRunSilent) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  PlayToneForItsLength();
  EXPECT_FALSE(AudioSystem::mixerActive());
  EXPECT_FALSE(fs::exists(speaker));
}

}  // namespace
}  // namespace engine
