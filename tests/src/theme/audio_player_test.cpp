/*
 * Checks playback of short sounds at two levels. The first fixture drives a player directly and
 * watches its list of playing clips, its source and the load state of the clip data as frames
 * pass. The second goes through the application controller and the sound directory, which create
 * the player on demand from a template and pick clips by language. Process-wide state is reset
 * before and after each test, because the controller and the sound switch would otherwise carry
 * over.
 */
#include "src/theme/audio_player.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/resources.h"
#include "engine/services/services.h"
#include "src/app/app_controller.h"
#include "src/localization/localization.h"
#include "src/theme/audio_directory.h"
#include "src/theme/interface_sounds.h"
#include "engine/ui/selectable.h"
#include "src/reader/book_controller.h"
#include "tests/src/theme/theme_fixture.h"

namespace {

using engine::AudioClip;
using engine::SceneObject;
using hikaya::AppController;
using hikaya::AudioDirectory;
using hikaya::AudioPlayer;
namespace fs = std::filesystem;

// Reads a file from the source tree's resources, so the tests run on the shipped template and
// directory. A file that cannot be opened gives an empty string.
std::string SourceResource(const std::string& relative) {
  std::ifstream in(std::string(HIKAYA_SOURCE_DIR) + "/resources/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A player on its own object and two clips of one second (8000 frames at 8000 per second)
// from files, so that releasing their data shows.
class AudioPlayerTest : public theme_test::ThemeTest {
 protected:
  void SetUp() override {
    ThemeTest::SetUp();
    AppController::ResetProcessState();
    WriteWav("Clips/A", 8000);
    WriteWav("Clips/B", 8000);
    a = engine::Resources::Load<AudioClip>("Clips/A");
    b = engine::Resources::Load<AudioClip>("Clips/B");
    auto* object = SceneObject::Create("SFX");
    source = object->AddComponent<engine::AudioSource>();
    // The source must stay quiet until the player starts it, or isPlaying would prove nothing.
    source->playOnAwake = false;
    player = object->AddComponent<AudioPlayer>();
    player->audioSource = source;
  }
  void TearDown() override {
    // One test stops game time; restoring the scale here keeps it from leaking into later tests,
    // even when an assertion fails.
    engine::Time::setTimeScale(1);
    ThemeTest::TearDown();
    AppController::ResetProcessState();
  }
  bool Listed(const AudioClip* clip) const {
    // Requires exactly one entry, so a clip that was added beside another one, or added twice,
    // does not count as listed.
    return player->audios.size() == 1 && player->audios[0].audioClip.get() == clip;
  }

  engine::Ref<AudioClip> a, b;
  engine::Ref<engine::AudioSource> source;
  engine::Ref<AudioPlayer> player;
};

TEST_F(AudioPlayerTest, PlaysAClipOnceAndListsItUntilItsEnd) {
  Step();
  player->playOneSound(a);
  EXPECT_TRUE(Listed(a));
  EXPECT_TRUE(source->isPlaying());
  // An entry's time is the game time at which the clip ends: 8000 frames at 8000 per second add 1
  // second to the current time.
  EXPECT_FLOAT_EQ(player->audios[0].time, float(engine::Time::time()) + 1.0f);
  EXPECT_EQ(a->loadState(), engine::AudioDataLoadState::Loaded);
  // At about sixty steps a second, 59 steps reach 0.98 s, just short of the end, and two more pass
  // it.
  Steps(59);
  EXPECT_TRUE(Listed(a));
  Steps(2);
  EXPECT_TRUE(player->audios.empty()) << "released on the frame after its end";
  EXPECT_EQ(a->loadState(), engine::AudioDataLoadState::Unloaded);
  player->playOneSound(a);
  EXPECT_TRUE(Listed(a)) << "and can be played again";
}

TEST_F(AudioPlayerTest, TheSameClipIsNotRestartedWhileItPlays) {
  player->playOneSound(a);
  // The end time is kept to show that the second request neither extends the entry nor replaces
  // it.
  const float end = player->audios[0].time;
  Steps(30);
  const float into = source->time();
  player->playOneSound(a);
  EXPECT_TRUE(Listed(a));
  EXPECT_EQ(player->audios[0].time, end);
  EXPECT_GE(source->time(), into) << "not started over";
}

TEST_F(AudioPlayerTest, AnotherClipCutsOffTheOneThatPlays) {
  player->playOneSound(a);
  Steps(10);
  player->playOneSound(b);
  // Since the list must hold one entry, the new clip has replaced the old one and not merely
  // joined it.
  EXPECT_TRUE(Listed(b));
  EXPECT_EQ(a->loadState(), engine::AudioDataLoadState::Unloaded) << "the cut-off clip's data is released";
  EXPECT_EQ(b->loadState(), engine::AudioDataLoadState::Loaded);
}

TEST_F(AudioPlayerTest, WithTheSoundSwitchedOffNothingIsPlayedOrStopped) {
  player->playOneSound(a);
  AppController::setEnableSound(false);
  player->playOneSound(b);
  // A null clip is requested as well, and it must leave the running sound alone just like a real
  // one.
  player->playOneSound(nullptr);
  EXPECT_TRUE(Listed(a));
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioPlayerTest, WhileGameTimeStandsStillAClipStaysListedAndCannotRestart) {
  player->playOneSound(a);
  engine::Time::setTimeScale(0);
  // The end is measured in game time, so 120 frames at scale 0 bring it no closer, and the entry
  // still blocks a second start of the same clip.
  Steps(120);
  EXPECT_TRUE(Listed(a));
  const float end = player->audios[0].time;
  player->playOneSound(a);
  EXPECT_EQ(player->audios[0].time, end);
  engine::Time::setTimeScale(1);
  // The whole second is still to come once time runs again, so a little over sixty steps are
  // needed.
  Steps(62);
  EXPECT_TRUE(player->audios.empty());
}

TEST_F(AudioPlayerTest, StopSilencesTheSourceAndReleasesEveryListedClip) {
  player->playOneSound(a);
  player->Stop();
  // No step is taken after Stop, so the list and the clip data must be released at once, not on
  // the next frame.
  EXPECT_TRUE(player->audios.empty());
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(a->loadState(), engine::AudioDataLoadState::Unloaded);
}

// The application controller's entry points and the directory's named sounds, over a
// resource folder with the player template, the directory and a few clips.
class SoundEntryTest : public theme_test::ThemeTest {
 protected:
  void SetUp() override {
    ThemeTest::SetUp();
    AppController::ResetProcessState();
    WriteLocalization();
    WriteFile("Templates/SFXPlayer.json", SourceResource("Templates/SFXPlayer.json"));
    WriteFile("AudioDirectory.json", SourceResource("AudioDirectory.json"));
    // No greeting is written, which the test of a missing clip relies on.
    for (const char* sound : {"Tap", "Star", "PageTurn"}) WriteWav(std::string("Boy/English/Sounds/") + sound, 800);
    // Both prompts exist in both language folders, so choosing the wrong file name or the wrong
    // folder shows up as a different path instead of a missing clip.
    for (const char* language : {"English", "Arabic"}) {
      WriteWav(std::string("Boy/") + language + "/Sounds/LanguageArabic", 800);
      WriteWav(std::string("Boy/") + language + "/Sounds/LanguageEnglish", 800);
    }
    app = SceneObject::Create("App")->AddComponent<AppController>();
  }
  void TearDown() override {
    ThemeTest::TearDown();
    engine::Services::Shutdown();
    // Work still queued for the main thread is dropped after the services have shut down, so none
    // of it runs in the next test.
    engine::MainThread::DiscardPending();
    AppController::ResetProcessState();
  }
  AudioPlayer* Player() const { return dynamic_cast<AudioPlayer*>(app->audioPlayer.get()); }
  // Names the newest listed sound: its resource path if it was loaded from a file, its own name if
  // it was made in memory, such as "beep". Empty means there is no player or nothing is listed.
  std::string Playing() const {
    AudioPlayer* player = Player();
    if (!player || player->audios.empty()) return "";
    const AudioClip* clip = player->audios.back().audioClip.get();
    return clip ? (engine::Resources::IsCached(clip) ? engine::Resources::PathOf(clip) : clip->name()) : "";
  }

  engine::Ref<AppController> app;
};

TEST_F(SoundEntryTest, TheFirstSoundClonesThePlayerTemplateAndLaterOnesReuseIt) {
  // Clips made in memory need no files: 100 frames at 1000 per second last a tenth of a second.
  auto* clip = AudioClip::Create("beep", 100, 1, 1000, false);
  AppController::PlayOneSound(clip);
  AudioPlayer* player = Player();
  ASSERT_TRUE(player);
  EXPECT_EQ(player->gameObject()->name(), "SFXPlayer");
  EXPECT_TRUE(player->audioSource);
  EXPECT_EQ(Playing(), "beep");
  AppController::PlayOneSound(AudioClip::Create("boop", 100, 1, 1000, false));
  EXPECT_EQ(Player(), player);
  EXPECT_EQ(Playing(), "boop");

  AppController::StopSounds();
  // Stopping empties the list but keeps the player object for the next sound.
  EXPECT_TRUE(player->audios.empty());

  engine::Object::DestroyImmediate(player->gameObject());  // gone with its scene
  AppController::PlayOneSound(clip);
  ASSERT_TRUE(Player());
  EXPECT_NE(Player(), player);
}

TEST_F(SoundEntryTest, WithoutThePlayerTemplateNoSoundPlaysAndTheNextRequestTriesAgain) {
  fs::remove(resources.path() / "Templates/SFXPlayer.json");
  engine::LogCapture log;
  auto* clip = AudioClip::Create("beep", 100, 1, 1000, false);
  AppController::PlayOneSound(clip);
  // A failed creation leaves the reference empty, and that is what makes the next request try
  // again once the template is back.
  EXPECT_FALSE(app->audioPlayer);
  WriteFile("Templates/SFXPlayer.json", SourceResource("Templates/SFXPlayer.json"));
  AppController::PlayOneSound(clip);
  EXPECT_TRUE(app->audioPlayer);
}

TEST_F(SoundEntryTest, WithoutAControllerTheEntryPointsDoNothing) {
  // Destroying the object is followed by a reset of the process state, so the entry points start
  // with no controller at all.
  engine::Object::DestroyImmediate(app->gameObject());
  AppController::ResetProcessState();
  engine::LogCapture log;
  AppController::PlayOneSound(AudioClip::Create("beep", 100, 1, 1000, false));
  AppController::StopSounds();
  EXPECT_TRUE(log.contains("No App Controller!"));
}

TEST_F(SoundEntryTest, TheLanguagePromptIsTheOneOfTheCurrentLanguage) {
  struct Case {
    hikaya::Languages language;
    const char* expected;
  };
  // Arabic comes first because the fixture starts in English, so both cases really switch the
  // language.
  const Case cases[] = {{hikaya::Languages::Arabic, "Boy/Arabic/Sounds/LanguageArabic"},
                        {hikaya::Languages::English, "Boy/English/Sounds/LanguageEnglish"}};
  for (const Case& c : cases) {
    hikaya::Localization::Instance()->OnScreenShotTaken(c.language);
    AudioDirectory::PlayLanguageChange();
    EXPECT_EQ(Playing(), c.expected);
  }
}

TEST_F(SoundEntryTest, AMissingClipPlaysSilenceAndCutsOffTheSoundAnUnsetLinkPlaysNothing) {
  AudioDirectory::PlayLanguageChange();
  ASSERT_EQ(Playing(), "Boy/English/Sounds/LanguageEnglish");
  AudioDirectory* directory = AudioDirectory::Instance();
  ASSERT_TRUE(directory);
  // An unset link is different from a link whose file is missing: it is ignored before it reaches
  // the player, so the prompt goes on. The missing greeting below loads as the silent clip, which
  // takes the prompt's place like any other sound.
  hikaya::AudioClipLink unset;
  AudioDirectory::PlayOneSound(&unset);
  EXPECT_EQ(Playing(), "Boy/English/Sounds/LanguageEnglish");
  AudioDirectory::PlaySalamAlikom();  // no greeting in this folder
  EXPECT_EQ(Playing(), "EmptyAudioClip");
}

TEST_F(SoundEntryTest, WithoutTheDirectoryNothingPlays) {
  fs::remove(resources.path() / "AudioDirectory.json");
  engine::LogCapture log;
  AudioDirectory::PlayLanguageChange();
  AudioDirectory::PlaySalamAlikom();
  // The first sound would have created the player, so an empty reference shows that no request got
  // as far as the controller.
  EXPECT_FALSE(app->audioPlayer);
}

TEST_F(SoundEntryTest, InterfaceButtonsTapStarsChimeAndTurnedPagesRustle) {
  SceneObject* ui = SceneObject::CreateUI("Canvas");
  // The canvas stays inactive while it is built, so that InterfaceSounds is first enabled after
  // its book and star buttons have been set.
  ui->SetActive(false);
  auto* button = SceneObject::CreateUI("Button", ui->transform())->AddComponent<engine::Button>();
  SceneObject* hidden = SceneObject::CreateUI("Hidden", ui->transform());
  // The star stays inactive under this parent even after the canvas is switched on, yet it must
  // still get its sound.
  hidden->SetActive(false);
  auto* star = SceneObject::CreateUI("Star", hidden->transform())->AddComponent<engine::Button>();
  SceneObject* bookObject = SceneObject::CreateUI("Book");
  bookObject->SetActive(false);  // the controller's own start-up plays no part here
  auto* book = bookObject->AddComponent<hikaya::BookController>();
  auto* sounds = ui->AddComponent<hikaya::InterfaceSounds>();
  sounds->book = book;
  sounds->starButtons = {star};
  ui->SetActive(true);

  button->onClick().Invoke();
  EXPECT_EQ(Playing(), "Boy/English/Sounds/Tap");
  star->onClick().Invoke();
  EXPECT_EQ(Playing(), "Boy/English/Sounds/Star") << "a star chimes, and only chimes";
  book->OnFlip.Invoke(3, 10);
  EXPECT_EQ(Playing(), "Boy/English/Sounds/PageTurn");

  ui->SetActive(false);
  // Clears the page sound left from above, so an empty result can only mean that the two events
  // below played nothing.
  AppController::StopSounds();
  button->onClick().Invoke();
  book->OnFlip.Invoke(5, 10);
  EXPECT_EQ(Playing(), "") << "let go when disabled";
}

}  // namespace
