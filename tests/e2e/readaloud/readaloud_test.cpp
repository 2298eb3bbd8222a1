// Read to me end to end: the real binary, headless, its mixer on SDL's disk audio driver
// (everything it mixes lands in a file, in real time). A script presses Read to me on a
// bundled book and dumps the scene every second; the page label must go forward three
// spreads by itself, and the first page's narration must be in the mixed sound.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <algorithm>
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

constexpr int kRate = 44100;  // the mixer's output: 16-bit stereo at this rate

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Loudness per 10 ms of 16-bit stereo samples.
std::vector<float> Envelope(const uint8_t* bytes, size_t size) {
  const size_t frames = size / 4, step = kRate / 100;
  std::vector<float> out;
  for (size_t f = 0; f + step <= frames; f += step) {
    double sum = 0;
    for (size_t i = f; i < f + step; ++i) {
      const auto* s = reinterpret_cast<const int16_t*>(bytes + i * 4);
      const double mono = (double(s[0]) + double(s[1])) / 65536.0;
      sum += mono * mono;
    }
    out.push_back(float(std::sqrt(sum / double(step))));
  }
  return out;
}

// The clip as the mixer hears it: decoded by SDL_mixer to the mixer's format, in this
// process on SDL's dummy driver.
std::vector<float> ClipEnvelope(const fs::path& file) {
  std::vector<float> out;
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) return out;
  if (Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str())) {
    out = Envelope(chunk->abuf, chunk->alen);
    Mix_FreeChunk(chunk);
  }
  Mix_CloseAudio();
  return out;
}

// How well the clip's loudness shape matches the mix anywhere in it (Pearson correlation at
// the best offset; 1 is the same shape).
double BestMatch(const std::vector<float>& mix, const std::vector<float>& clip) {
  double best = -1;
  if (clip.empty() || mix.size() < clip.size()) return best;
  double clipMean = 0;
  for (float v : clip) clipMean += v;
  clipMean /= double(clip.size());
  for (size_t offset = 0; offset + clip.size() <= mix.size(); ++offset) {
    double mixMean = 0;
    for (size_t i = 0; i < clip.size(); ++i) mixMean += mix[offset + i];
    mixMean /= double(clip.size());
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < clip.size(); ++i) {
      const double x = clip[i] - clipMean, y = mix[offset + i] - mixMean;
      sxy += x * y;
      sxx += x * x;
      syy += y * y;
    }
    if (sxx > 0 && syy > 0) best = std::max(best, sxy / std::sqrt(sxx * syy));
  }
  return best;
}

struct Spot {
  float x = 0, y = 0;
  bool active = false;
};

// The centre of the button whose click calls `method` ("Kind.Method").
std::optional<Spot> ButtonWiredTo(const rapidjson::Document& dump, const std::string& method) {
  if (!dump.IsObject() || !dump.HasMember("objects")) return std::nullopt;
  for (const auto& o : dump["objects"].GetArray()) {
    if (!o.HasMember("wired")) continue;
    for (const auto& w : o["wired"].GetArray()) {
      const std::string wire = w.GetString();
      if (wire.size() < method.size() || wire.compare(wire.size() - method.size(), method.size(), method) != 0)
        continue;
      const auto& r = o["rect"];
      return Spot{r[0].GetFloat() + r[2].GetFloat() / 2, r[1].GetFloat() + r[3].GetFloat() / 2,
                  o["active"].GetBool()};
    }
  }
  return std::nullopt;
}

std::string PageLabel(const rapidjson::Document& dump) {
  const rapidjson::Value* label = testing_support::FindObject(dump, "Canvas/ReaderPage/Reader/PageLabel");
  return label && label->HasMember("text") ? label->operator[]("text").GetString() : "";
}

class ReadAloudEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(testing_support::BuiltResources()) / "english/series1/PipTurtle/Text.json"))
      GTEST_SKIP() << "the built books have no text layer";
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }
  ProcessResult Run(const std::vector<std::string>& options, const std::string& script, bool disk) {
    const fs::path file = scratch.path() / ("script-" + std::to_string(runs++) + ".txt");
    std::ofstream(file) << script;
    setenv("SDL_AUDIODRIVER", disk ? "disk" : "dummy", 1);
    setenv("SDL_DISKAUDIOFILE", speaker.c_str(), 1);
    std::vector<std::string> args = {"--headless", "--data-dir", (scratch.path() / "data").string(), "--script",
                                     file.string()};
    args.insert(args.end(), options.begin(), options.end());
    return testing_support::RunHikaya(args);
  }

  testing_support::ScratchDir scratch{"e2e-readaloud"};
  fs::path speaker = scratch.path() / "speaker.raw";
  int runs = 0;
};

TEST_F(ReadAloudEndToEnd, ReadToMePlaysTheNarrationAndTurnsThreeSpreadsByItself) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* folder;  // of the book, for its first narration clip
    std::vector<std::string> labels;  // the page label as the book turns by itself
    int seconds;                      // enough to read up to the third turn, with room to spare
  } cases[] = {
      // Five pages read (the first spread has one) and three curls.
      {"English, landscape", {"--landscape", "--reader", "PipTurtle"}, "english/series1/PipTurtle",
       {"1/12", "3/12", "5/12", "7/12"}, 28},
      {"Arabic, portrait", {"--portrait", "--reader", "CamelOasis"}, "arabic/series1/CamelOasis",
       {"1/11", "2/11", "3/11", "4/11"}, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult look = Run(c.options, "wait 30\ndump\nquit\n", false);
    ASSERT_EQ(look.exitCode, 0) << look.err;
    const auto dumps = testing_support::ParseDumps(look.out);
    ASSERT_FALSE(dumps.empty());
    const auto button = ButtonWiredTo(dumps.back(), "ReadToMe.Toggle");
    ASSERT_TRUE(button && button->active) << "Read to me is offered";
    EXPECT_EQ(PageLabel(dumps.back()), c.labels.front());

    // Pressed once the greeting of the start (about 4 s) is over, so the voice is heard
    // alone; then a dump a second while it reads.
    std::string script = "wait 300\ntap " + std::to_string(int(button->x)) + " " + std::to_string(int(button->y)) + "\n";
    for (int i = 0; i < c.seconds; ++i) script += "wait 60\ndump\n";
    script += "quit\n";
    fs::remove(speaker);
    const ProcessResult read = Run(c.options, script, true);
    ASSERT_EQ(read.exitCode, 0) << read.err;

    // The label goes through the spreads in order, never back, and reaches the third turn.
    std::vector<std::string> seen;
    for (const auto& dump : testing_support::ParseDumps(read.out)) {
      const std::string label = PageLabel(dump);
      if (seen.empty() || seen.back() != label) seen.push_back(label);
    }
    ASSERT_GE(seen.size(), c.labels.size()) << ::testing::PrintToString(seen);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + long(c.labels.size())), c.labels);

    const std::string mixed = Slurp(speaker);
    ASSERT_GT(mixed.size(), size_t(kRate) * 4 * 5) << "the mixer wrote the reading";
    std::vector<float> clip = ClipEnvelope(fs::path(testing_support::BuiltResources()) / c.folder /
                                           "Narration_01.ogg");
    // Its first moments are heard under the tap of the button that started it.
    ASSERT_GT(clip.size(), 100u);
    clip.erase(clip.begin(), clip.begin() + 30);
    const std::vector<float> heard = Envelope(reinterpret_cast<const uint8_t*>(mixed.data()), mixed.size());
    // The same shape scores about 0.97 to 0.99 here (a loaded machine mixes with small gaps);
    // another book's narration, about 0.3.
    EXPECT_GT(BestMatch(heard, clip), 0.9) << "the first page's narration is in the mix";
  }
}

}  // namespace
