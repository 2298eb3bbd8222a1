/*
 * Runs the app controller inside a test engine and checks its sound switches, its single instance,
 * service start-up with sign-in, the song files and the start book. Much of what it checks is
 * static state that outlives a scene and even the controller object, so the fixture resets that
 * state before and after each test. Files go to a scratch data folder. Sign-in finishes in two
 * stages, first on the task and then in a callback on the main-thread queue, and a test has to let
 * both happen before it looks at the outcome.
 */
#include "src/app/app_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/services/local/local_services.h"
#include "engine/services/services.h"
#include "tests/support/engine_test.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using hikaya::AppController;
using engine::SceneObject;

class AppControllerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The cached switches, the registered instance and the started flag are static, so without
    // this reset a test would begin with what the previous one left.
    AppController::ResetProcessState();
    engine::Paths::SetDataDirOverride(data.str());
    engine::SettingsStore::Get().DeleteAll();
    // Scenes by name, each with nothing in it: enough for the scene-name checks.
    E().setSceneBuilder([](const std::string&, engine::Scene&) { return true; });
  }
  // The engine goes down first, while the services its objects may use still exist. Callbacks
  // still queued for the main thread are then dropped, so that a late sign-in answer cannot run
  // inside the next test. The folder override is cleared while `data` still exists, as members are
  // destroyed after TearDown.
  void TearDown() override {
    EngineTest::TearDown();
    engine::Services::Shutdown();
    engine::LocalSignInClient::SetAccountName("");
    engine::MainThread::DiscardPending();
    engine::SettingsStore::Get().DeleteAll();
    engine::Paths::SetDataDirOverride("");
    AppController::ResetProcessState();
  }

  static AppController* MakeController(const std::string& name = "App") {
    return SceneObject::Create(name)->AddComponent<AppController>();
  }
  // Lets the sign-in client answer and its callback run on the main thread.
  static void FinishSignIn(AppController* app) {
    // Waiting only completes the task; the controller's callback is still queued, and Drain runs
    // it on this thread. On a timeout the ASSERT leaves this helper only, not the test that called
    // it.
    ASSERT_TRUE(app->signInTask.Wait(std::chrono::seconds(10)));
    engine::MainThread::Drain();
  }
  std::vector<std::string> FilesUnder(const fs::path& root) const {
    std::vector<std::string> out;
    for (auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), root).string());
    // Directory iteration has no fixed order, so the list is sorted to make it comparable.
    std::sort(out.begin(), out.end());
    return out;
  }

  testing_support::ScratchDir data{"hikaya-app"};
};

// Sound switches ---------------------------------------------------------------------------

TEST_F(AppControllerTest, SoundSwitchesReadTheStoreOnceAndOnlyOneMeansOn) {
  // `stored` says whether a key is written at all and labels a failure; `value` is what gets
  // written.
  struct Case {
    const char* stored;  // null: no key
    int value;
    bool on;
  };
  for (Case c : {Case{nullptr, 0, true}, Case{"0", 0, false}, Case{"1", 1, true}, Case{"2", 2, false}}) {
    // Each round needs an unknown cache, otherwise the answer of the previous round would be
    // returned without reading the store.
    AppController::ResetProcessState();
    auto& store = engine::SettingsStore::Get();
    store.DeleteAll();
    if (c.stored) {
      store.SetInt(AppController::kEnableSoundKey, c.value);
      store.SetInt(AppController::kEnableMusicKey, c.value);
    }
    EXPECT_EQ(AppController::EnableSound(), c.on) << (c.stored ? c.stored : "absent");
    EXPECT_EQ(AppController::EnableMusic(), c.on) << (c.stored ? c.stored : "absent");
    // Later changes of the store behind the cache do not count.
    store.SetInt(AppController::kEnableSoundKey, c.on ? 0 : 1);
    // For a stored 1 the line above writes 0, yet the switch must still read as on, because the
    // first read filled the cache.
    EXPECT_EQ(AppController::EnableSound(), c.on);
  }
}

TEST_F(AppControllerTest, SettingASwitchWritesOnlyAChange) {
  auto& store = engine::SettingsStore::Get();
  // Before any read the cache is unknown, so even the default value is written.
  AppController::setEnableSound(true);
  // The fallback -5 is neither on nor off, so a missing key cannot pass for a stored value.
  EXPECT_EQ(store.GetInt(AppController::kEnableSoundKey, -5), 1);

  // Removing the key behind the cache makes a needless write visible: if the next call wrote its
  // unchanged value, the key would be back.
  store.DeleteKey(AppController::kEnableSoundKey);
  AppController::setEnableSound(true);  // cached 1 already
  EXPECT_FALSE(store.HasKey(AppController::kEnableSoundKey));

  AppController::setEnableSound(false);
  EXPECT_EQ(store.GetInt(AppController::kEnableSoundKey, -5), 0);
  EXPECT_FALSE(AppController::EnableSound());

  AppController::setEnableMusic(false);
  EXPECT_EQ(store.GetInt(AppController::kEnableMusicKey, -5), 0);
  EXPECT_FALSE(AppController::EnableMusic());
  EXPECT_TRUE(store.GetInt(AppController::kEnableSoundKey, -5) == 0) << "the two switches are apart";
}

// Singleton ----------------------------------------------------------------------------------

TEST_F(AppControllerTest, InstanceWithoutAControllerIsNoneAndSaysSo) {
  engine::LogCapture log;
  EXPECT_EQ(AppController::Instance(), nullptr);
  EXPECT_EQ(log.messages(engine::LogLevel::Error), std::vector<std::string>{"No App Controller!"});
}

TEST_F(AppControllerTest, FirstControllerSurvivesSceneLoadsAndALaterOneRemovesItself) {
  AppController* first = MakeController("FirstApp");
  EXPECT_EQ(AppController::Instance(), first);
  E().LoadScene("MainScene-Landscape");
  Step();
  ASSERT_EQ(E().activeScene().name(), "MainScene-Landscape");
  ASSERT_EQ(AppController::Instance(), first) << "kept across the load";

  // The Ref turns false once its object is destroyed, so it can be tested after the frame in which
  // the second controller removes itself; a raw pointer would dangle.
  engine::Ref<SceneObject> second = MakeController("SecondApp")->gameObject();
  Step();
  EXPECT_FALSE(second) << "the newcomer's object goes";
  EXPECT_EQ(AppController::Instance(), first);
  EXPECT_EQ(E().FindObjectsOfType<AppController>().size(), 1u);
}

TEST_F(AppControllerTest, InstanceAdoptsAControllerOfTheLoadedScenes) {
  AppController* app = MakeController();
  // Forgetting the registration forces Instance() to search the loaded scenes for a controller.
  AppController::ResetProcessState();  // as if it had not registered itself
  EXPECT_EQ(AppController::Instance(), app);
  E().LoadScene("Other");
  Step();
  EXPECT_EQ(AppController::Instance(), app) << "adopted controllers survive scene loads too";
}

TEST_F(AppControllerTest, PortraitOnlyInThePortraitScene) {
  for (auto [scene, portrait] : std::vector<std::pair<std::string, bool>>{
           {"MainScene-Portrait", true}, {"MainScene-Landscape", false}, {"Start", false}}) {
    E().LoadScene(scene);
    Step();
    EXPECT_EQ(AppController::Portrait(), portrait) << scene;
  }
}

// Start-up -------------------------------------------------------------------------------------

TEST_F(AppControllerTest, StartUpConfiguresTheServicesOnceAndSignsIn) {
  // The account has to exist before the first frame, since that is when the controller starts
  // signing in.
  engine::LocalSignInClient::SetAccountName("reader1");
  int signedIn = 0;
  // The callback holds a reference to the local counter and the callback list is static, so it
  // must be removed by this id before the test returns.
  auto id = AppController::OnSignInCallBack().Add([&] { ++signedIn; });
  engine::LogCapture log;

  AppController* app = MakeController();
  // Creating the controller starts nothing yet; the services are configured in its first frame.
  EXPECT_FALSE(AppController::AppStarted());
  Step();
  EXPECT_TRUE(AppController::AppStarted());
  auto& client = engine::Services::signIn();
  EXPECT_TRUE(client.isInitialized());
  EXPECT_TRUE(client.isActivated());
  EXPECT_TRUE(app->reference.valid());
  EXPECT_TRUE(app->reference.path().empty()) << "the root";
  EXPECT_FALSE(engine::Services::database().databaseUrl().empty());

  FinishSignIn(app);
  EXPECT_TRUE(log.contains("SIGNIN True"));
  EXPECT_EQ(signedIn, 1);
  EXPECT_TRUE(client.isAuthenticated());

  // A controller made later in the same process (the first one gone) starts nothing.
  engine::Object::DestroyImmediate(app->gameObject());
  AppController* later = MakeController("LaterApp");
  Step();
  EXPECT_EQ(AppController::Instance(), later);
  // The started flag belongs to the process, not to the controller, so this one skips start-up and
  // its reference and task stay unset.
  EXPECT_FALSE(later->reference.valid());
  EXPECT_FALSE(later->signInTask.valid());
  AppController::OnSignInCallBack().Remove(id);
}

// A sign-in that fails still completes its task, so FinishSignIn works as usual; only the log line
// tells of it, and the sign-in callbacks stay silent.
TEST_F(AppControllerTest, FailedSignInIsLoggedAndRaisesNothing) {
  int signedIn = 0;
  auto id = AppController::OnSignInCallBack().Add([&] { ++signedIn; });
  engine::LogCapture log;
  AppController* app = MakeController();  // no local account: the player "cancels"
  Step();
  FinishSignIn(app);
  EXPECT_TRUE(log.contains("SIGNIN False"));
  EXPECT_EQ(signedIn, 0);
  AppController::OnSignInCallBack().Remove(id);
}

// Songs ------------------------------------------------------------------------------------------

TEST_F(AppControllerTest, SongsAreSavedListedAndLoadedByTheirIds) {
  const fs::path folder = data.path() / "Songs";
  EXPECT_FALSE(fs::exists(folder));
  // Listing creates the missing folder and then finds it empty, so a first run needs no separate
  // set-up step.
  EXPECT_TRUE(AppController::getSongsList().empty());
  EXPECT_TRUE(fs::is_directory(folder)) << "made on first use";
  EXPECT_EQ(AppController::SaveDirectory(), folder.string());

  ASSERT_TRUE(AppController::saveSong("{\"notes\":[1]}", "a"));
  ASSERT_TRUE(AppController::saveSong("first", "b"));
  ASSERT_TRUE(AppController::saveSong("second", "b"));  // replaces
  ASSERT_TRUE(AppController::saveSong("", "لحن 1"));
  auto ids = AppController::getSongsList();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "لحن 1"}));
  EXPECT_EQ(AppController::loadSong("a"), "{\"notes\":[1]}");
  EXPECT_EQ(AppController::loadSong("b"), "second");
  // An empty song is a valid one: the result holds "", whereas a song that cannot be loaded gives
  // nullopt.
  EXPECT_EQ(AppController::loadSong("لحن 1"), "");
}

TEST_F(AppControllerTest, OnlyTxtFilesAreSongs) {
  const fs::path folder = AppController::SaveDirectory();
  // A folder whose name ends in .txt checks that the listing looks at the kind of entry as well as
  // its extension.
  fs::create_directories(folder / "nested.txt");
  std::ofstream(folder / "notes.md") << "x";
  ASSERT_TRUE(AppController::saveSong("x", "tune"));
  EXPECT_EQ(AppController::getSongsList(), std::vector<std::string>{"tune"});
}

TEST_F(AppControllerTest, MissingSongIsAFailureTheCallerSees) {
  engine::LogCapture log;
  EXPECT_EQ(AppController::loadSong("nothing"), std::nullopt);
  ASSERT_EQ(log.messages(engine::LogLevel::Error).size(), 1u);
  EXPECT_TRUE(log.containsText("AppController: cannot load song \"nothing\""));
}

TEST_F(AppControllerTest, SongIdsThatWouldChangeThePathAreRefusedAndWriteNothing) {
  // The folder is made beforehand so that a refusal cannot be mistaken for a write that failed
  // because its folder was missing.
  fs::create_directories(data.path() / "Songs");
  const std::vector<std::string> badIds = {
      "", ".", "..", "../escape", "a/../../b", "dir/name", "/etc/passwd", "back\\slash",
      std::string("nul\0byte", 8), "c:drive", "line\nbreak", ".hidden", std::string(201, 'x')};
  for (const std::string& id : badIds) {
    // A fresh capture for each id makes the count exact: one error from saving and one from
    // loading.
    engine::LogCapture log;
    EXPECT_FALSE(AppController::saveSong("payload", id)) << id;
    EXPECT_EQ(AppController::loadSong(id), std::nullopt) << id;
    EXPECT_EQ(log.messages(engine::LogLevel::Error).size(), 2u) << id;
    EXPECT_FALSE(AppController::CheckSongId(id).empty()) << id;
  }
  // Joined to the Songs folder, "../escape" would land directly in the data folder, so the whole
  // data folder is searched. The next check looks one level further up.
  EXPECT_TRUE(FilesUnder(data.path()).empty()) << "nothing written anywhere in the data folder";
  EXPECT_FALSE(fs::exists(data.path().parent_path() / "escape.txt"));

  // The NUL is shown as "?" in the message, which keeps the log line whole.
  engine::LogCapture log;
  AppController::saveSong("x", std::string("a\0b", 3));
  EXPECT_EQ(log.messages(engine::LogLevel::Error),
            std::vector<std::string>{"AppController: saveSong refused song id \"a?b\": it contains a NUL"});
  // Limits that are not faults: the longest allowed id, inner dots and spaces.
  for (const std::string& id : {std::string(200, 'y'), std::string("my.song v2"), std::string("x.")})
    EXPECT_EQ(AppController::CheckSongId(id), "") << id;
}

// Start book ------------------------------------------------------------------------------------------

TEST_F(AppControllerTest, StartBookIsProcessState) {
  // The start book is kept in static state, with "" standing for none chosen.
  EXPECT_EQ(AppController::StartBook(), "");
  AppController::SetStartBook("RedKite");
  EXPECT_EQ(AppController::StartBook(), "RedKite");
  AppController::ResetProcessState();
  EXPECT_EQ(AppController::StartBook(), "");
}

}  // namespace
