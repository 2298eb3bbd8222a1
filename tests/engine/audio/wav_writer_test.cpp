/*
 * Writes recordings to disk and reads them back, both through the engine's clips and through SDL's
 * own WAV reader, to show that the samples survive unchanged. It also covers the two edges of
 * writing: a recording without samples, and a write that the system refuses half-way, after which
 * the older file must still be there and no partial file beside it.
 */
#include "engine/audio/wav_writer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/platform/file_io.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A sawtooth that repeats every 50 samples, climbing from -32000 to 49 * 1300 - 32000 = 31700. It
// nearly fills the 16-bit range without overflowing, so clipped, scaled or byte-swapped samples
// show up in the comparison.
std::vector<int16_t> Tone(int count) {
  std::vector<int16_t> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[size_t(i)] = int16_t((i % 50) * 1300 - 32000);
  return out;
}

class WavWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Init(); }
  void TearDown() override { Engine::Shutdown(); }
  testing_support::ScratchDir dir{"wav"};
};

TEST_F(WavWriterTest, AWrittenRecordingReadsBackAsTheSameMonoSamples) {
  const std::vector<int16_t> samples = Tone(22050 * 3 / 2);
  // The Recordings folder does not exist yet, so this also checks that Write creates it.
  const std::string path = (dir.path() / "Recordings" / "Page_07.wav").string();
  std::string error;
  ASSERT_TRUE(WavWriter::Write(path, samples, 22050, &error)) << error;

  AudioClip* clip = AudioClip::FromFile("Page_07", path);
  ASSERT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->samples(), int(samples.size()));
  EXPECT_FLOAT_EQ(clip->length(), 1.5f);

  // SDL's own reader (what the mixer decodes with) gets the very samples back.
  const std::string& bytes = clip->encodedData();
  // SDL reads straight from `bytes` without copying, so the clip must stay loaded until the call
  // returns. The argument 1 makes SDL close the stream itself, even on failure.
  SDL_AudioSpec stored{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &stored, &data, &length),
            nullptr)
      << SDL_GetError();
  EXPECT_EQ(stored.format, AUDIO_S16LSB);
  // SDL counts bytes, two for each sample. This has to stop the test on a mismatch, because the
  // memcpy below copies `length` bytes into a buffer sized from `samples`.
  ASSERT_EQ(length, samples.size() * 2);
  std::vector<int16_t> read(samples.size());
  std::memcpy(read.data(), data, length);
  SDL_FreeWAV(data);
  EXPECT_EQ(read, samples);
}

TEST_F(WavWriterTest, AnEmptyRecordingIsStillAValidFile) {
  const std::string path = (dir.path() / "empty.wav").string();
  ASSERT_TRUE(WavWriter::Write(path, {}, 22050));
  // The 44 bytes are the header alone: 12 for RIFF, 24 for the format chunk and 8 for the start of
  // the data chunk.
  EXPECT_EQ(fs::file_size(path), 44u);
  AudioFileInfo info;
  std::string error;
  EXPECT_TRUE(ReadAudioFileInfo(WavWriter::Encode({}, 22050), &info, &error)) << error;
  EXPECT_EQ(info.samples, 0);
}

// A file size limit makes the kernel refuse the write half-way, as a full disk does, and
// works for root too (who writes into read-only folders at will).
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so anything else written to a file in this scope is
  // bound by it too. Keep the scope small.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing us
    rlimit limit = saved_;
    // Only the soft limit is lowered; the hard one stays, since a process without privileges could
    // not raise it again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the old signal handler returns, so no write can meet the limit
    // while SIGXFSZ is able to kill the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(WavWriterTest, AFailedWriteKeepsTheOlderRecordingAndSaysWhy) {
  const std::string path = (dir.path() / "Page_07.wav").string();
  ASSERT_TRUE(WavWriter::Write(path, Tone(100), 22050));
  const auto older = FileIO::ReadFile(path);
  std::string error;
  {
    // The new recording needs 22050 * 2 + 44 = 44144 bytes and is cut off at 4096.
    FileSizeLimit full(4096);
    EXPECT_FALSE(WavWriter::Write(path, Tone(22050), 22050, &error));
  }
  EXPECT_EQ(error.rfind("cannot write " + path + ": ", 0), 0u) << error;
  EXPECT_EQ(FileIO::ReadFile(path), older) << "the older recording is untouched";
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), "Page_07.wav") << "no half-written file is left";
}

}  // namespace
}  // namespace engine
