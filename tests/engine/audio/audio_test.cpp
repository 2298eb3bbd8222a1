/*
 * Checks how clips load, how sources keep time and when the audio device opens, using small WAV
 * and Ogg files that each test writes into a scratch folder. A clip is made from such a file,
 * handed to a source, and the engine is stepped in fixed frames, so what is playing depends on the
 * steps taken and not on how fast the machine is. The tests that need an open mixer skip
 * themselves where SDL offers no driver. Clips that cannot be read must still be usable: they warn
 * once and play as silence.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/reflect/resources.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/silent_wav.h"

namespace engine {
namespace {

// Appends the low `bytes` bytes of `v`, least significant first, as WAV and Ogg store numbers:
// 22050 (0x5622) in four bytes becomes 22 56 00 00. `bytes` may be 8 at most, since a shift by 64
// is undefined.
void PutLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A mono 16-bit PCM WAV of `samples` frames at `rate`.
std::string Wav(int samples, int rate) { return testing_support::SilentWav(uint32_t(samples), rate); }

// The two pages of an Ogg Vorbis stream that its description comes from: the first with
// the identification header, the last with the final granule position.
std::string OggHeaders(int channels, int rate, int64_t granule) {
  std::string first = "OggS";
  // Zero bytes are added through the count constructor because a "\0\0" literal would be taken as
  // an empty C string and add nothing.
  first += std::string(2, '\0');
  PutLe(first, 0, 8);
  first += std::string(16, '\0');
  // The hex escape ends after 01 because 'v' is not a hex digit; a letter from a to f there would
  // be swallowed into it.
  first += "\x01vorbis";
  PutLe(first, 0, 4);
  // The Vorbis identification header stores the channel count in one byte, then the rate in four,
  // so the widths here must not change.
  PutLe(first, static_cast<uint64_t>(channels), 1);
  PutLe(first, static_cast<uint64_t>(rate), 4);
  first += std::string(20, '\0');
  std::string last = "OggS";
  last += '\0';
  // Flag 4 marks the last page of an Ogg stream. The granule position that follows is the stream's
  // total of sample frames, so 44100 at 22050 Hz describes 2 seconds. No audio packets are
  // written, which is why the tests only measure these clips and never load them.
  last += '\x04';
  PutLe(last, static_cast<uint64_t>(granule), 8);
  last += std::string(16, '\0');
  return first + last;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Init();
    // With the manual clock, time moves by what Step is given, so a test can land exactly on the
    // end of a clip.
    Time::SetClock(std::make_unique<ManualClock>());
  }
  void TearDown() override {
    // The mixer goes first, while the engine and its clips still exist. The time scale is static
    // and would otherwise carry over into the next test.
    AudioSystem::Shutdown();
    Time::setTimeScale(1);
    Engine::Shutdown();
  }
  // The name may hold folders, as in "Sounds/Boy/English/salam.wav"; the write is expected to
  // create them.
  std::string Write(const std::string& file, const std::string& bytes) {
    std::string path = (dir.path() / file).string();
    EXPECT_TRUE(FileIO::WriteFileAtomically(path, bytes));
    return path;
  }
  // A quarter second is exact in binary, so four frames add up to exactly 1 s and the end of a
  // clip falls on a known frame.
  void Step(int frames = 1, double seconds = 0.25) {
    for (int i = 0; i < frames; ++i) Engine::Get().Step(seconds);
  }
  // The object is active and the source has no clip yet, so nothing starts by itself; tests set
  // the clip or pass one to PlayOneShot.
  AudioSource* MakeSource() {
    auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    return source;
  }
  testing_support::ScratchDir dir{"hikaya-audio"};
};

TEST_F(AudioTest, ClipDataLoadsLazilyUnloadsAndLoadsAgain) {
  // The last argument turns preloading off: the file is only measured here, 4000 frames at 8000 Hz
  // giving 0.5 s, and its bytes are left on disk.
  AudioClip* clip = AudioClip::FromFile("Hello", Write("hello.wav", Wav(4000, 8000)), false);
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);  // known before the data is
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_TRUE(clip->encodedData().empty());

  EXPECT_TRUE(clip->LoadAudioData());
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
  EXPECT_FALSE(clip->encodedData().empty());

  EXPECT_TRUE(clip->UnloadAudioData());
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
  EXPECT_TRUE(clip->encodedData().empty());
  // The length outlives the data, so a source can still time an unloaded clip.
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);

  // Playing an unloaded clip loads it.
  MakeSource()->PlayOneShot(clip);
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);

  // Without the last argument a clip is loaded as it is created.
  AudioClip* preloaded = AudioClip::FromFile("Pre", Write("pre.wav", Wav(100, 1000)));
  EXPECT_EQ(preloaded->loadState(), AudioDataLoadState::Loaded);
}

TEST_F(AudioTest, OggClipsAreMeasuredFromTheirHeaders) {
  AudioClip* clip = AudioClip::FromFile("Song", Write("song.ogg", OggHeaders(2, 22050, 44100)), false);
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);

  struct Bad {
    const char* what;
    std::string bytes;
    const char* error;
  };
  // Each entry fails at a different stage: the Ogg marker without a Vorbis header, a header whose
  // rate of 0 would make the length a division by zero, and bytes with neither file marker.
  const Bad bad[] = {
      {"no vorbis header", "OggS" + std::string(60, '\0'),
       "an Ogg stream without a Vorbis identification header"},
      {"zero rate", OggHeaders(2, 0, 10), "a Vorbis stream without a sample rate or channels"},
      {"text", "hello there, not a sound", "neither a WAV nor an Ogg Vorbis file"},
  };
  for (const Bad& b : bad) {
    AudioFileInfo info;
    std::string error;
    EXPECT_FALSE(ReadAudioFileInfo(b.bytes, &info, &error)) << b.what;
    EXPECT_EQ(error, b.error) << b.what;
  }
}

TEST_F(AudioTest, MissingOrBrokenFilesGiveOneWarningAndASilentClip) {
  LogCapture log;
  std::string missingPath = (dir.path() / "nothing.wav").string();
  // Preloading is on by default, so the warning comes from creating the clip, before anything
  // tries to play it.
  AudioClip* missing = AudioClip::FromFile("Missing", missingPath);
  AudioClip* junk = AudioClip::FromFile("Junk", Write("junk.wav", "RIFF1234WAVEgarbage"));
  AudioClip* text = AudioClip::FromFile("Text", Write("text.ogg", "plain words"));
  for (AudioClip* c : {missing, junk, text}) {
    EXPECT_EQ(c->loadState(), AudioDataLoadState::Failed) << c->name();
    EXPECT_EQ(c->length(), 0) << c->name();
  }
  EXPECT_FALSE(missing->LoadAudioData());  // tried again, not logged again

  auto warnings = log.messages(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 3u);
  // rfind with position 0 is a "starts with" test. The text after the prefix comes from the system
  // or from SDL and may differ between machines, so it is left unchecked.
  EXPECT_EQ(warnings[0].rfind("AUDIO: clip 'Missing' is silent: cannot open " + missingPath, 0), 0u)
      << warnings[0];
  EXPECT_EQ(warnings[1].rfind("AUDIO: clip 'Junk' is silent: not a WAV file SDL can read", 0), 0u)
      << warnings[1];
  EXPECT_EQ(warnings[2], "AUDIO: clip 'Text' is silent: neither a WAV nor an Ogg Vorbis file");

  AudioSource* source = MakeSource();
  source->PlayOneShot(junk);
  source->clip = missing;
  // A looping clip of length 0 never reaches a later end, so without special care it would count
  // as playing for ever.
  source->loop = true;
  source->Play();
  EXPECT_FALSE(source->isPlaying());  // silent and over at once, even looping
  Step();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotPlaysForItsLengthInRealTimeOrGameTime) {
  AudioClip* clip = AudioClip::FromFile("Ping", Write("ping.wav", Wav(4000, 8000)));  // 0.5 s
  AudioSource* real = MakeSource();
  AudioSource* game = MakeSource();
  game->followTimeScale = true;
  real->PlayOneShot(clip);
  game->PlayOneShot(clip);
  // Scale 0 stops game time but not real time. The 0.5 s clip on `real` ends after two frames of
  // 0.25 s, while the one on `game` has not moved and needs two more frames once the scale is 1
  // again.
  Time::setTimeScale(0);
  Step();
  EXPECT_TRUE(real->isPlaying());
  EXPECT_TRUE(game->isPlaying());
  Step();
  EXPECT_FALSE(real->isPlaying());  // half a real second has passed
  EXPECT_TRUE(game->isPlaying());   // no game time has
  Time::setTimeScale(1);
  Step();
  EXPECT_TRUE(game->isPlaying());
  Step();
  EXPECT_FALSE(game->isPlaying());
}

TEST_F(AudioTest, MainVoiceTimeLoopAndStop) {
  AudioClip* clip = AudioClip::FromFile("Tune", Write("tune.wav", Wav(8000, 8000)));   // 1 s
  AudioClip* blip = AudioClip::FromFile("Blip", Write("blip.wav", Wav(16000, 8000)));  // 2 s
  AudioSource* source = MakeSource();
  source->clip = clip;
  source->loop = true;
  source->Play();
  Step(5);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.25f);  // 1.25 s into a 1 s loop

  source->Play();  // starts over
  EXPECT_EQ(source->time(), 0);
  // The blip lasts 2 s, so isPlaying would stay true below if Stop ended only the main voice.
  source->PlayOneShot(blip, 0.5f);
  source->Stop();  // one-shots too
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0);

  source->loop = false;
  source->Play();
  // Three frames reach 0.75 s of the 1 s clip. The fourth lands exactly on the end, which already
  // counts as over and sets the time back to 0.
  Step(3);
  EXPECT_FLOAT_EQ(source->time(), 0.75f);
  Step();
  EXPECT_EQ(source->time(), 0);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, SilentGeneratedClipIsAlwaysLoaded) {
  // One sample at 1024 Hz, so under a millisecond long. There is no file to read it back from, and
  // unloading therefore reports success yet leaves it Loaded.
  AudioClip* empty = AudioClip::Create("EmptyAudioClip", 1, 1, 1024, false);
  EXPECT_EQ(empty->loadState(), AudioDataLoadState::Loaded);
  EXPECT_FLOAT_EQ(empty->length(), 1.0f / 1024);
  EXPECT_TRUE(empty->UnloadAudioData());
  EXPECT_EQ(empty->loadState(), AudioDataLoadState::Loaded);
  AudioSource* source = MakeSource();
  source->PlayOneShot(empty);
  // Even so short a clip counts as playing until a frame has passed.
  EXPECT_TRUE(source->isPlaying());
  Step();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, SourcePlaysOnEnableAndStopsWhenDisabled) {
  AudioClip* clip = AudioClip::FromFile("Tune", Write("tune.wav", Wav(8000, 8000)));
  auto* go = SceneObject::Create("Speaker");
  // The object is inactive while the clip is set, so switching it on is the moment the source is
  // enabled with a clip and starts without a call to Play.
  go->SetActive(false);
  auto* source = go->AddComponent<AudioSource>();
  source->clip = clip;
  go->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
  source->setEnabled(false);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, SoundFilesLoadByPathAsLazyClips) {
  Write("Sounds/Boy/English/salam.wav", Wav(800, 8000));
  Write("Sounds/tune.ogg", OggHeaders(1, 1000, 3000));
  Write("Sounds/broken.wav", "RIFF....WAVEnothing");
  Paths::SetResourcesOverride(dir.str());

  // Resource paths carry no extension: the same call finds a .wav here and an .ogg below.
  AudioClip* salam = Resources::Load<AudioClip>("Sounds/Boy/English/salam");
  ASSERT_NE(salam, nullptr);
  EXPECT_EQ(salam->name(), "salam");
  EXPECT_EQ(salam->loadState(), AudioDataLoadState::Unloaded);
  EXPECT_FLOAT_EQ(salam->length(), 0.1f);
  AudioClip* tune = Resources::Load<AudioClip>("Sounds/tune");
  ASSERT_NE(tune, nullptr);
  EXPECT_FLOAT_EQ(tune->length(), 3.0f);

  // Capture starts only now, so the single warning counted below belongs to the broken file.
  LogCapture log;
  AudioClip* broken = Resources::Load<AudioClip>("Sounds/broken");
  ASSERT_NE(broken, nullptr);  // a silent clip, so the sound that wanted it plays nothing
  // Clips loaded by path are lazy, but their headers are read at once, so a bad file is already
  // Failed and not Unloaded.
  EXPECT_EQ(broken->loadState(), AudioDataLoadState::Failed);
  EXPECT_EQ(log.messages(LogLevel::Warning).size(), 1u);
  // The cache and the override are shared by the whole process; left alone, later tests could be
  // given clips from this folder.
  Resources::ClearCache();
  Paths::SetResourcesOverride("");
}

TEST_F(AudioTest, MixerFreesClipDataThatIsStillPlaying) {
  if (!AudioSystem::StartMixer()) GTEST_SKIP() << "no audio driver here";
  AudioClip* clip = AudioClip::FromFile("Tune", Write("tune.wav", Wav(8000, 8000)));
  AudioSource* source = MakeSource();
  source->PlayOneShot(clip);
  // Playing with the mixer open makes the decoded copy that the channel reads from, so it must not
  // be freed while the channel still plays.
  EXPECT_NE(clip->backendData(), nullptr);
  EXPECT_TRUE(clip->UnloadAudioData());  // halts the channel before the data goes
  EXPECT_EQ(clip->backendData(), nullptr);
  source->PlayOneShot(clip);  // loads and decodes again
  EXPECT_NE(clip->backendData(), nullptr);
  Step();
  // The clip dies while its one-shot is playing. Nothing is asserted afterwards: the step and the
  // Stop only have to get through without touching the freed clip.
  Object::DestroyImmediate(clip);
  Step();
  source->Stop();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// AudioTest is visible here because reopening the unnamed namespace in one file continues the same
// namespace.
TEST_F(AudioTest, WithADisplayTheFirstSoundOpensTheDeviceButHeadlessStaysSilent) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver here";
  AudioClip* clip = AudioClip::FromFile("Tune", Write("tune.wav", Wav(800, 8000)));
  AudioSource* source = MakeSource();
  Application::setHeadless(true);
  source->PlayOneShot(clip);
  EXPECT_FALSE(AudioSystem::mixerActive());
  Application::setHeadless(false);
  LogCapture quiet;  // a machine without sound says so once
  source->PlayOneShot(clip);
  if (!AudioSystem::mixerActive()) {
    // GTEST_SKIP returns from the test, so the video subsystem has to be closed before it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << "no audio driver here";
  }
  EXPECT_NE(clip->backendData(), nullptr);
  source->Stop();
  // TearDown shuts the audio system down once more, so Shutdown has to accept a second call.
  AudioSystem::Shutdown();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace engine
