// The landscape scene heard as a listener hears it: the mixer runs on SDL's disk audio
// driver, which writes everything it mixes to a file in real time, and the test looks in
// that file for each sound after the action that should make it, by the shape of its
// loudness over time (10 ms steps) against the shipped clip's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/resources.h"
#include "engine/ui/selectable.h"
#include "src/app/app_controller.h"
#include "src/localization/localization.h"
#include "src/reader/book_flipper.h"
#include "src/theme/audio_player.h"
#include "src/util/utiles.h"
#include "tests/src/profile_integration/scene_run.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

namespace fs = std::filesystem;

// Loudness per 10 ms of a mono signal.
std::vector<float> Envelope(const std::vector<float>& mono, int rate) {
  const size_t step = size_t(rate / 100);
  std::vector<float> out;
  for (size_t i = 0; i + step <= mono.size(); i += step) {
    double sum = 0;
    for (size_t j = i; j < i + step; ++j) sum += double(mono[j]) * mono[j];
    out.push_back(float(std::sqrt(sum / double(step))));
  }
  return out;
}

// The 16-bit mono samples of one of the shipped WAV files.
std::vector<float> ReadClip(const fs::path& file, int* rate) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> out;
  auto u32 = [&bytes](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = u32(at + 4);
    if (id == "fmt ") *rate = int(u32(at + 12));
    if (id == "data") {
      for (size_t i = at + 8; i + 1 < bytes.size() && i < at + 8 + size; i += 2)
        out.push_back(float(int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8)) / 32768);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// How well the clip's loudness shape matches the mix anywhere in it (Pearson correlation
// at the best offset; 1 is the same shape).
double BestMatch(const std::vector<float>& mix, const std::vector<float>& clip) {
  double best = -1;
  if (clip.empty() || mix.size() < clip.size()) return best;
  auto mean = [](const float* v, size_t n) {
    double s = 0;
    for (size_t i = 0; i < n; ++i) s += v[i];
    return s / double(n);
  };
  const double clipMean = mean(clip.data(), clip.size());
  for (size_t offset = 0; offset + clip.size() <= mix.size(); ++offset) {
    const float* m = mix.data() + offset;
    const double mixMean = mean(m, clip.size());
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < clip.size(); ++i) {
      const double x = clip[i] - clipMean, y = m[i] - mixMean;
      sxy += x * y;
      sxx += x * x;
      syy += y * y;
    }
    if (sxx > 0 && syy > 0) best = std::max(best, sxy / std::sqrt(sxx * syy));
  }
  return best;
}

class MainSceneListening : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBuiltResources / "Scenes" / (std::string(kLandscapeScene) + ".json")) ||
        !fs::exists(kBuiltResources / "Boy/English/Sounds/PageTurn.wav"))
      GTEST_SKIP() << "no built resource folder with the scenes and sounds at " << kBuiltResources;
    mixFile = data.path() / "mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", mixFile.c_str(), 1);
    engine::LocalSignInClient::SetAccountName("");
    run = std::make_unique<SceneRun>(data.path(), kLandscapeScene, "RedKite");
    ASSERT_TRUE(run->opened && run->loaded);
    if (!engine::AudioSystem::StartMixer()) GTEST_SKIP() << "SDL has no disk audio driver here";
    SceneRun::Step(3);
  }
  void TearDown() override {
    engine::AudioSystem::Shutdown();
    run.reset();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::SettingsStore::Get().DeleteAll();
    engine::Paths::SetDataDirOverride("");
    engine::Paths::SetResourcesOverride("");
  }

  static std::string Playing() {
    AppController* app = AppController::Instance();
    auto* player = app ? dynamic_cast<AudioPlayer*>(app->audioPlayer.get()) : nullptr;
    if (!player || player->audios.empty()) return "";
    const engine::AudioClip* clip = player->audios.back().audioClip.get();
    return clip ? engine::Resources::PathOf(clip) : "";
  }
  size_t MixBytes() const {
    std::error_code ec;
    const auto size = fs::file_size(mixFile, ec);
    return ec ? 0 : size_t(size);
  }
  // Where to look for a sound seen started: a little before now, since the mixer began on it
  // during the frame that started it.
  size_t StartedMark() const {
    constexpr size_t kLead = 44100 / 4 * 4;  // a quarter of a second of 16-bit stereo
    const size_t now = MixBytes();
    return now > kLead ? now - kLead : 0;
  }
  // The loudness of what was mixed since `from` (bytes into the file): 44.1 kHz, 16-bit
  // stereo, as the mixer opens the device. Waits until `seconds` of sound have been mixed
  // (a busy machine may lag behind real time), without stepping the engine, so nothing cuts
  // the sound short.
  std::vector<float> HeardSince(size_t from, double seconds) const {
    const size_t wanted = from + size_t(seconds * 44100) * 4;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (MixBytes() < wanted && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(mixFile, std::ios::binary);
    in.seekg(std::streamoff(from - from % 4));
    std::vector<float> mono;
    int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) mono.push_back((frame[0] + frame[1]) / 65536.0f);
    return Envelope(mono, 44100);
  }
  static std::vector<float> ClipShape(const std::string& path) {
    int rate = 22050;
    std::vector<float> samples = ReadClip(kBuiltResources / (path + ".wav"), &rate);
    return Envelope(samples, rate);
  }
  static float Loudest(const std::vector<float>& envelope) {
    return envelope.empty() ? 0 : *std::max_element(envelope.begin(), envelope.end());
  }
  static engine::Button* Star(int i) {
    engine::SceneObject* o = UTILES::FindGO("/Canvas/ReaderPage/Chrome/StarsSlot/Stars/Star" + std::to_string(i));
    return o ? o->GetComponent<engine::Button>() : nullptr;
  }
  static bool TurnPage() {
    BookFlipper* flipper = BookFlipper::Instance();
    if (!flipper) return false;
    flipper->nextPage();
    return SceneRun::StepUntil([flipper] { return !flipper->IsFlipping(); }, 240);
  }

  testing_support::ScratchDir data{"theme-listening"};
  fs::path mixFile;
  std::unique_ptr<SceneRun> run;
};

TEST_F(MainSceneListening, ATurnRustlesAStarChimesTheArabicPromptFollowsItsChangeAndOffIsSilence) {
  AppController::StopSounds();  // the greeting
  ASSERT_TRUE(Star(3));

  // Each sound is looked for in what was mixed from the moment it was started.
  BookFlipper::Instance()->nextPage();
  ASSERT_TRUE(SceneRun::StepUntil([] { return Playing() == "Boy/English/Sounds/PageTurn"; }, 240));
  size_t mark = StartedMark();
  std::vector<float> heard = HeardSince(mark, 1.2);
  EXPECT_GT(BestMatch(heard, ClipShape("Boy/English/Sounds/PageTurn")), 0.95) << "the rustle after the turn";
  SceneRun::StepUntil([] { return !BookFlipper::Instance()->IsFlipping(); }, 240);

  mark = MixBytes();
  Star(3)->onClick().Invoke();
  heard = HeardSince(mark, 1.5);
  EXPECT_GT(BestMatch(heard, ClipShape("Boy/English/Sounds/Star")), 0.95) << "the chime after a star";

  Localization::Instance()->setCurrentLanguage(Languages::Arabic);
  ASSERT_TRUE(SceneRun::StepUntil([] { return Playing() == "Boy/Arabic/Sounds/LanguageArabic"; }, 120));
  mark = StartedMark();
  heard = HeardSince(mark, 2.3);
  const double arabic = BestMatch(heard, ClipShape("Boy/Arabic/Sounds/LanguageArabic"));
  EXPECT_GT(arabic, 0.9) << "the Arabic prompt after the change";
  EXPECT_GT(arabic, BestMatch(heard, ClipShape("Boy/English/Sounds/LanguageEnglish")) + 0.1) << "not the English one";

  // With the switch off, the same three are silent.
  AppController::setEnableSound(false);
  SceneRun::Step(30);
  mark = MixBytes();
  EXPECT_TRUE(TurnPage());
  Star(4)->onClick().Invoke();
  Localization::Instance()->setCurrentLanguage(Languages::English);
  SceneRun::Step(90);
  heard = HeardSince(mark, 1.0);
  EXPECT_LT(Loudest(heard), 0.002f) << "nothing is heard with the sound off";
  ASSERT_GT(heard.size(), 50u) << "the mixer kept writing";
}

}  // namespace
}  // namespace hikaya
