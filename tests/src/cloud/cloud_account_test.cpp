// Sign-in, sign-out, the profile panel and the profile's backup and restore, against the
// embedded services on a scratch data folder, with their fault injection.
#include "src/cloud/cloud_account.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/resources.h"
#include "engine/services/local/local_services.h"
#include "src/app/app_controller.h"
#include "src/books/config.h"
#include "src/books/player_profile.h"
#include "src/hud/panel_fade_effect.h"
#include "src/localization/localization.h"
#include "src/reader/book_controller.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

namespace fs = std::filesystem;
using engine::LocalServices;
using engine::SceneObject;

// Upper limit for one wait, not a delay: a wait ends as soon as its condition holds, so only a
// failing test spends this long.
constexpr std::chrono::milliseconds kTaskTimeout{10000};

// Gives each test a fresh engine, empty settings and local services working on a scratch folder.
// Requests go to worker threads while their effects show up as frames are stepped, so the tests
// start an action, step until a known log line appears and then compare files, settings and the
// profile. The log lines are thus part of what the tests depend on: rewording one turns a wait
// into a timeout.
class Cloud : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both folders are redirected before the engine starts, so nothing it reads or writes during
    // start-up touches the real ones.
    engine::Paths::SetDataDirOverride(data.str());
    // An empty table is enough for Localization::Instance to return an object, which the
    // language-change test requires.
    std::ofstream(resources.path() / "Localization.json") << R"({ "kind": "Localization", "fields": {} })";
    engine::Paths::SetResourcesOverride(resources.str());
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::SettingsStore::Get().DeleteAll();
    // Callbacks left in the queue by an earlier test would otherwise run in this one's first
    // frame.
    engine::MainThread::DiscardPending();
    LocalServices::faults().clear();
    engine::LocalSignInClient::SetAccountName("");
    engine::Services::Install(std::make_unique<LocalServices>(data.str()));
    engine::Services::signIn().Initialize({.requestServerAuthCode = true, .requestIdToken = true});
    AppController::ResetProcessState();
    PlayerProfile::ResetProcessState();
    // A fixed machine id makes the device's profile id predictable: the tests compute the same
    // hash of "machine-1" to find its file.
    Config::SetMachineIdSource([] { return std::string("machine-1"); });

    // The controller's own start-up is not wanted here: the tests drive each step.
    app = SceneObject::Create("App")->AddComponent<AppController>();
    app->setEnabled(false);

    SceneObject* panelObject = SceneObject::CreateUI("ProfilePanel");
    panelObject->SetActive(false);
    SceneObject* signInButton = SceneObject::CreateUI("SignIn", panelObject->transform());
    SceneObject* signOutButton = SceneObject::CreateUI("SignOut", panelObject->transform());
    SceneObject* profileObject = SceneObject::CreateUI("Profile");
    // The object stays inactive until its fields are filled in, so the component's start-up code
    // finds them set when the object is activated at the end.
    profileObject->SetActive(false);
    profile = profileObject->AddComponent<PlayerProfile>();
    profile->name = SceneObject::CreateUI("Name", profileObject->transform())->AddComponent<engine::Text>();
    profile->avatar =
        SceneObject::CreateUI("Avatar", profileObject->transform())->AddComponent<engine::Image>();
    defaultAvatar = engine::Sprite::Create(engine::Object::Create<engine::Texture>(8, 8));
    profile->defaultAvatar = defaultAvatar;
    profile->playerProfileGui = panelObject;
    profile->signInBtn = signInButton;
    profile->signOutBtn = signOutButton;
    profileObject->SetActive(true);
  }
  void TearDown() override {
    // Services stop before the queue is emptied, since a worker still answering could add to it
    // afterwards, and before the engine goes, since those answers act on scene objects.
    engine::Services::Shutdown();
    engine::MainThread::DiscardPending();
    engine::Resources::ClearCache();
    engine::Engine::Shutdown();
    AppController::ResetProcessState();
    PlayerProfile::ResetProcessState();
    Config::SetMachineIdSource(nullptr);
    engine::LocalSignInClient::SetAccountName("");
    LocalServices::faults().clear();
    engine::SettingsStore::Get().DeleteAll();
    engine::Paths::SetDataDirOverride("");
    engine::Paths::SetResourcesOverride("");
  }

  // Frames until `done` holds; the services answer from worker threads, so the wait is
  // bounded by a generous deadline rather than by a frame count.
  bool StepUntil(const std::function<bool()>& done) {
    // Real time is measured here because the engine runs on a manual clock that moves only with
    // Step. The condition is tested before the deadline, so one that already holds returns true
    // without stepping a frame.
    const auto deadline = std::chrono::steady_clock::now() + kTaskTimeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine::Engine::Get().Step(1.0f / 60);
      std::this_thread::yield();
    }
    return true;
  }
  // A restore ends in one of three ways: a file, no cloud copy, or an error. An error logged
  // earlier in the same capture counts too, so each attempt needs its own LogCapture.
  static bool RestoreEnded(const engine::LogCapture& log) {
    return log.containsText("File downloaded. Path ") || log.containsText("DOWNLOAD: no cloud copy") ||
           !log.messages(engine::LogLevel::Error).empty();
  }
  // Looks at the whole capture, so a line left from an earlier action satisfies it at once. Use a
  // new capture when waiting for the same line again.
  bool StepUntilLogged(const engine::LogCapture& log, const std::string& line) {
    return StepUntil([&] { return log.containsText(line); });
  }

  // A full sign-in of `account`, up to the end of the restore.
  void SignInAs(const std::string& account, engine::LogCapture& log) {
    // The local client signs in under the name set here, so it has to be set before the request. A
    // failed ASSERT in this helper ends the helper only, and the calling test goes on.
    engine::LocalSignInClient::SetAccountName(account);
    app->SignIn();
    ASSERT_TRUE(StepUntilLogged(log, "User signed in successfully: ")) << "no cloud sign-in";
    // The restore ends with the download logged, with the note that there is no cloud copy yet,
    // or with its error.
    ASSERT_TRUE(StepUntil([&] { return RestoreEnded(log); }));
    // One more frame for the work that follows the logged line, such as loading the restored file.
    engine::Engine::Get().Step(1.0f / 60);
  }

  static std::string userId(const std::string& account) {
    return engine::LocalSignInClient::UserIdFor(account);
  }
  static std::string userFile(const std::string& account) { return userId(account) + ".json"; }
  fs::path LocalFile(const std::string& id) { return data.path() / (id + ".json"); }
  void WriteLocal(const std::string& id, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // next line runs. Binary mode keeps the bytes as given for later exact comparison.
    std::ofstream(LocalFile(id), std::ios::binary) << text;
  }
  std::string ReadLocal(const std::string& id) {
    return engine::FileIO::ReadFile(LocalFile(id).string()).value_or("<none>");
  }
  // Files of the data folder whose name starts with `prefix`, by name.
  std::vector<std::string> FilesStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(data.path()))
      if (entry.path().filename().string().rfind(prefix, 0) == 0)
        out.push_back(entry.path().filename().string());
    // Directory order is unspecified. Sorting by name also puts the time-stamped backups in order
    // of age, which the restore test relies on.
    std::sort(out.begin(), out.end());
    return out;
  }
  void PutCloud(const std::string& name, const std::string& bytes) {
    // Waits for the write, so the object is in place before the test goes on to the action under
    // test.
    ASSERT_TRUE(engine::Services::storage().PutBytesAsync(name, bytes, {}).Wait(kTaskTimeout));
  }
  std::optional<std::string> GetCloud(const std::string& name) {
    auto task = engine::Services::storage().GetBytesAsync(name);
    EXPECT_TRUE(task.Wait(kTaskTimeout));
    // A failed read becomes an empty optional, so comparing it with the expected text fails
    // instead of reading a result that does not exist.
    if (!task.isSucceeded()) return std::nullopt;
    return task.result();
  }

  // Members of the fixture, so both folders outlive TearDown and still exist while the services
  // and the engine shut down.
  testing_support::ScratchDir data{"cloud-data"};
  testing_support::ScratchDir resources{"cloud-resources"};
  // Plain pointers to objects of the running engine; they must not be used after TearDown has shut
  // it down.
  AppController* app = nullptr;
  PlayerProfile* profile = nullptr;
  engine::Sprite* defaultAvatar = nullptr;
};

// The order checked is: load the profile of the device id, sign in, switch the player id to the
// cloud user, then replace the local file with the cloud copy and reload it. The old local file
// has a longer name in it than the cloud copy, so writing over it without truncating would leave a
// tail and fail the byte comparison.
TEST_F(Cloud, SigningInMakesTheCloudUserThePlayerAndRestoresTheCloudCopy) {
  const std::string id = userId("Layla");
  const std::string cloudCopy =
      R"([{"name":"Park","pageCount":24,"currentPage":3,"readPageCount":5,"language":"English","reviewStars":0}])";
  PutCloud(id + ".json", cloudCopy);
  WriteLocal(
      id,
      R"([{"name":"Older and longer","pageCount":24,"currentPage":3,"readPageCount":5,"language":"English","reviewStars":0}])");
  int signInEvents = 0;
  // The event outlives the test while the lambda refers to a local counter, hence the removal at
  // the end.
  const auto listener = AppController::OnSignInCallBack().Add([&] { ++signInEvents; });
  engine::LogCapture log;

  SignInAs("Layla", log);

  // Until the sign-in the player is known by the device id, and no such file was written, so its
  // path appears in a "not found" line.
  const std::string device = Config::getMd5Hash("machine-1");
  EXPECT_TRUE(log.contains("Load Profile not found " + LocalFile(device).string()));
  EXPECT_TRUE(log.contains("SIGNIN True"));
  EXPECT_EQ(signInEvents, 1);
  EXPECT_TRUE(log.contains("User signed in successfully: Layla (" + id + ")"));
  EXPECT_TRUE(log.contains("Setting player id " + id));
  EXPECT_TRUE(log.contains("File downloaded. Path " + LocalFile(id).string()));
  EXPECT_EQ(ReadLocal(id), cloudCopy);  // the shorter cloud copy, nothing of the old file after it
  // The download is first written under a name with this suffix, and none may be left once the
  // restore is done.
  EXPECT_TRUE(FilesStartingWith(id + ".json" + CloudAccount::kDownloadSuffix).empty());
  ASSERT_EQ(profile->bookProgress.size(), 1u);
  EXPECT_EQ(profile->bookProgress[0].name, "Park");
  EXPECT_TRUE(PlayerProfile::Modified());
  EXPECT_EQ(engine::SettingsStore::Get().GetString("PlayerId"), id);
  EXPECT_EQ(PlayerProfile::Name(), "Layla");
  EXPECT_EQ(profile->name->text(), "Layla");
  ASSERT_TRUE(app->currentUser.has_value());
  EXPECT_EQ(app->currentUser->userId, id);

  // The picture arrives after the sign-in; the token it signed in with is never logged.
  ASSERT_TRUE(StepUntilLogged(log, "Setting image === "));
  EXPECT_TRUE(log.contains("Setting image === 48 48"));
  ASSERT_NE(profile->avatar->sprite(), nullptr);
  EXPECT_EQ(profile->avatar->sprite()->rect().width, 48);
  // Checked first because an empty token would spoil the searches below: find returns 0 for an
  // empty string, so each file would appear to hold it.
  ASSERT_FALSE(PlayerProfile::Token().empty());
  EXPECT_FALSE(log.containsText(PlayerProfile::Token()));
  // Nor is it stored: no file of the data folder holds it once everything is saved.
  engine::SettingsStore::Get().Save();
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(PlayerProfile::Token()), std::string::npos) << entry.path();
  }
  // Without a file to look at, the loop above would pass without having checked anything.
  EXPECT_GT(files, 0);

  // Signing in again while signed in neither reloads nor signs in twice.
  const size_t lines = log.entries().size();
  app->SignIn();
  for (int i = 0; i < 5; ++i) engine::Engine::Get().Step(1.0f / 60);
  // Comparing the number of log lines catches a repeated load or sign-in whatever its message
  // would be.
  EXPECT_EQ(log.entries().size(), lines);
  EXPECT_EQ(signInEvents, 1);
  AppController::OnSignInCallBack().Remove(listener);
}

TEST_F(Cloud, TheControllersStartUpSignsInWithTheProfileOfTheDeviceId) {
  WriteLocal(Config::getMd5Hash("machine-1"), R"([{"name":"Park","reviewStars":3}])");
  engine::LocalSignInClient::SetAccountName("Layla");
  engine::LogCapture log;
  // SetUp switched the controller off; enabling it here runs its own start-up, so the test makes
  // no call to SignIn.
  app->setEnabled(true);
  ASSERT_TRUE(StepUntilLogged(log, "User signed in successfully: Layla"));
  EXPECT_TRUE(log.contains("SIGNIN True"));
  // A prefix test: rfind from position 0 returns 0 only if the message starts with the text. Being
  // the first information line, it shows that the device's profile was loaded before anything else
  // was reported.
  EXPECT_EQ(log.messages(engine::LogLevel::Info).front().rfind("Load profile book progress ", 0), 0u);
  EXPECT_EQ(engine::SettingsStore::Get().GetString("PlayerId"), userId("Layla"));
}

// Each case fails at a different point: no account is offered, the cloud reports an error, or the
// cloud cancels. In all three the stored player id and the absent current user have to stay as
// they were, and no restore may start.
TEST_F(Cloud, ARefusedOrFailedSignInLeavesThePlayerAsItWas) {
  struct Case {
    const char* why;
    std::string account;
    std::function<void()> plan;
    std::string logged;
  } cases[] = {
      {"no account to offer", "", [] {}, "SIGNIN False"},
      {"cloud refuses", "Layla", [] { LocalServices::faults().failNext("auth.signIn", "refused"); },
       "SignInWithCredentialAsync encountered an error: refused"},
      {"cloud cancels", "Layla", [] { LocalServices::faults().cancelNext("auth.signIn"); },
       "SignInWithCredentialAsync was canceled."},
  };
  for (const Case& c : cases) {
    engine::Services::signIn().SignOut();
    // A marker that differs from "Guest" and from the user's id, so an unwanted switch to either
    // would show.
    engine::SettingsStore::Get().SetString("PlayerId", "Before");
    engine::LocalSignInClient::SetAccountName(c.account);
    // The fault applies to the next matching call only, so it is armed anew for each case, just
    // before the sign-in it should hit.
    c.plan();
    engine::LogCapture log;
    app->SignIn();
    EXPECT_TRUE(StepUntilLogged(log, c.logged)) << c.why;
    // A wrong effect could still arrive after the logged line, so a few frames pass before the
    // checks that nothing changed.
    for (int i = 0; i < 5; ++i) engine::Engine::Get().Step(1.0f / 60);
    EXPECT_EQ(engine::SettingsStore::Get().GetString("PlayerId"), "Before") << c.why;
    EXPECT_FALSE(app->currentUser.has_value()) << c.why;
    EXPECT_FALSE(log.containsText("File downloaded")) << c.why;
  }
}

TEST_F(Cloud, SigningOutSwitchesToTheGuestFileAndKeepsTheStoredName) {
  struct Case {
    const char* why;
    bool signedIn;
    std::optional<std::string> guestFile;
    size_t records;
  } cases[] = {
      {"signed in, guest file", true, std::string(R"([{"name":"GuestBook","reviewStars":2}])"), 1},
      {"signed in, no guest file", true, std::nullopt, 0},
      {"nobody signed in", false, std::nullopt, 0},
  };
  // The cases build on each other and their order matters. The third runs signed out because the
  // second has just signed out, and it expects the stored name "Layla" that the earlier sign-ins
  // left.
  for (const Case& c : cases) {
    fs::remove(LocalFile("Guest"));
    if (c.guestFile) WriteLocal("Guest", *c.guestFile);
    engine::LogCapture log;
    if (c.signedIn && !engine::Services::signIn().isAuthenticated()) SignInAs("Layla", log);
    // One record and one pending rating are in place before signing out. Afterwards the list must
    // hold only what the guest file has, 1 record or none, and the ratings must be empty.
    profile->bookProgress = {BookProgress{"Mine", 10, 1, 1, "English", 0}};
    profile->SaveBookStars("Mine", 4);
    int signOutEvents = 0;
    const auto listener = AppController::OnSignOutCallBack().Add([&] { ++signOutEvents; });

    app->SignOut();

    AppController::OnSignOutCallBack().Remove(listener);
    EXPECT_TRUE(log.contains("SignOut")) << c.why;
    EXPECT_EQ(signOutEvents, 1) << c.why;
    EXPECT_FALSE(engine::Services::signIn().isAuthenticated()) << c.why;
    EXPECT_EQ(engine::SettingsStore::Get().GetString("PlayerId"), "Guest") << c.why;
    EXPECT_EQ(profile->name->text(), "Guest") << c.why;
    EXPECT_EQ(PlayerProfile::Name(), "Layla") << c.why;  // the last signed-in name stays stored
    EXPECT_EQ(profile->bookProgress.size(), c.records) << c.why;
    EXPECT_TRUE(profile->bookRatings.empty()) << c.why;
    EXPECT_EQ(profile->avatar->sprite(), defaultAvatar) << c.why;
  }
}

TEST_F(Cloud, TheProfilePanelOffersTheButtonThatApplies) {
  // Nobody is signed in yet, so opening the panel has to show the sign-in button and hide the
  // other.
  profile->OnProfileClick();
  SceneObject* panel = profile->playerProfileGui.get();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_NE(panel->GetComponent<PanelFadeEffect>(), nullptr);
  EXPECT_TRUE(profile->signInBtn->activeSelf());
  EXPECT_FALSE(profile->signOutBtn->activeSelf());

  engine::LogCapture log;
  engine::LocalSignInClient::SetAccountName("Layla");
  profile->SignIn();  // the panel's button: closes the panel, then signs in
  EXPECT_FALSE(panel->activeSelf());
  // The line for the device sign-in is enough here; the choice of button is checked without
  // waiting for the cloud user or the restore.
  ASSERT_TRUE(StepUntilLogged(log, "SIGNIN True"));

  profile->OnProfileClick();
  EXPECT_FALSE(profile->signInBtn->activeSelf());
  EXPECT_TRUE(profile->signOutBtn->activeSelf());
  profile->SignOut();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(engine::SettingsStore::Get().GetString("PlayerId"), "Guest");
}

// Being signed out stops only the cloud part. The file is still written and the pending ratings
// leave the queue, while the modified flag stays set so that a later upload still has something to
// send.
TEST_F(Cloud, UploadingWhenNotSignedInStillWritesTheFileAndSendsRatings) {
  profile->SaveBookStars("Park", 4);
  engine::LogCapture log;
  app->UploadProgress();
  EXPECT_TRUE(log.contains("User not signed in"));
  EXPECT_TRUE(fs::exists(profile->filePath()));
  EXPECT_TRUE(profile->bookRatings.empty());
  EXPECT_TRUE(PlayerProfile::Modified());

  // A second capture is needed because the first already holds the same "User not signed in" line.
  engine::LogCapture download;
  app->DownloadProgress();
  EXPECT_TRUE(download.contains("User not signed in"));
}

TEST_F(Cloud, UploadSendsTheFileWithItsMetadataOnceAndRetriesAfterAFailure) {
  engine::LogCapture log;
  SignInAs("Layla", log);  // no cloud copy yet: the restore is skipped, and says so without an error
  const std::string name = userFile("Layla");
  ASSERT_TRUE(StepUntilLogged(log, "DOWNLOAD: no cloud copy of this profile yet (object \"" + name +
                                       "\" does not exist); the local profile is kept"));
  EXPECT_TRUE(log.messages(engine::LogLevel::Error).empty());
  profile->SaveBookProgress("Park", 5, 24, Languages::English);

  // Fails one write only. The modified flag must survive the failure, since it is what makes the
  // second call send the file again.
  LocalServices::faults().failNext("storage.put", "offline");
  app->UploadProgress();
  ASSERT_TRUE(StepUntilLogged(log, "Uploading issue offline"));
  EXPECT_TRUE(PlayerProfile::Modified());

  app->UploadProgress();
  ASSERT_TRUE(StepUntilLogged(log, "Finished uploading..."));
  EXPECT_FALSE(PlayerProfile::Modified());
  // The stored object has to match the local file byte for byte.
  EXPECT_EQ(GetCloud(name), ReadLocal(userId("Layla")));
  auto metadata = engine::Services::storage().GetMetadataAsync(name);
  ASSERT_TRUE(metadata.Wait(kTaskTimeout));
  EXPECT_EQ(metadata.result().contentType, "application/json");
  EXPECT_EQ(metadata.result().customMetadata,
            (std::map<std::string, std::string>{{"UserId", userId("Layla")},
                                                {"Name", "Layla"},
                                                {"Platform", engine::Application::platformName()}}));

  app->UploadProgress();
  // Checked without stepping: with the modified flag cleared, the call decides at once that there
  // is nothing to send.
  EXPECT_TRUE(log.contains("No change in profile"));
}

// The gate holds the write on its worker while the rating goes from 4 to 5. Waiting until it is
// reached makes sure the change falls inside the running upload. When that upload finishes, the
// flag must still be set; clearing it on success regardless would leave the 5 out of the next
// backup.
TEST_F(Cloud, AChangeMadeWhileAnUploadRunsIsNotMarkedAsBackedUp) {
  engine::LogCapture log;
  SignInAs("Layla", log);
  profile->SaveBookStars("Park", 4);
  auto gate = LocalServices::faults().holdNext("storage.put");
  app->UploadProgress();
  ASSERT_TRUE(gate->WaitUntilReached(kTaskTimeout));
  profile->SaveBookStars("Park", 5);
  gate->Open();
  ASSERT_TRUE(StepUntilLogged(log, "Finished uploading..."));
  EXPECT_TRUE(PlayerProfile::Modified());
}

// Three cloud states may not replace the local profile: text that is no JSON, JSON that is an
// object instead of a list, and no object at all. Both the file and the list in memory are
// compared, and no partial download may remain.
TEST_F(Cloud, OnlyAValidCloudCopyReplacesTheLocalProfile) {
  engine::LogCapture log;
  SignInAs("Layla", log);
  const std::string id = userId("Layla");
  const std::string local =
      R"([{"name":"Local","pageCount":0,"currentPage":0,"readPageCount":0,"language":null,"reviewStars":1}])";
  struct Case {
    const char* why;
    std::optional<std::string> cloud;  // none: no cloud object
  } cases[] = {{"not JSON", std::string("<html>503</html>")},
               {"not a list of records", std::string(R"({"name":"x"})")},
               {"no cloud copy", std::nullopt}};
  for (const Case& c : cases) {
    if (c.cloud)
      PutCloud(id + ".json", *c.cloud);
    else
      ASSERT_TRUE(engine::Services::storage().DeleteAsync(id + ".json").Wait(kTaskTimeout));
    WriteLocal(id, local);
    // Reloads the list from the file just written, so memory and disk agree before the attempt and
    // each case starts from the same single record.
    profile->LoadProfile();
    engine::LogCapture attempt;
    app->DownloadProgress();
    ASSERT_TRUE(StepUntil([&] { return RestoreEnded(attempt); })) << c.why;
    EXPECT_EQ(ReadLocal(id), local) << c.why;
    EXPECT_TRUE(FilesStartingWith(id + ".json" + CloudAccount::kDownloadSuffix).empty()) << c.why;
    ASSERT_EQ(profile->bookProgress.size(), 1u) << c.why;
    EXPECT_EQ(profile->bookProgress[0].name, "Local") << c.why;
  }
}

TEST_F(Cloud, AnEmptyCloudCopyDoesNotWipeALocalListThatHasRecords) {
  engine::LogCapture log;
  SignInAs("Layla", log);
  const std::string id = userId("Layla");
  const std::string child =
      R"([{"name":"Park","pageCount":24,"currentPage":9,"readPageCount":11,"language":"English","reviewStars":3}])";
  // An empty list, or null, is accepted only where nothing can be lost: over an empty local list
  // or a missing file. Over a list with records it is refused and the local records count as not
  // yet backed up.
  struct Case {
    const char* cloud;
    const char* local;  // null: no local file
    bool replaced;
  } cases[] = {
      {"[]", child.c_str(), false},
      {"null", child.c_str(), false},
      {"[]", "[]", true},
      {"[]", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cloud) + " over " + (c.local ? c.local : "no file"));
    PutCloud(id + ".json", c.cloud);
    std::error_code ec;
    // The error code overload reports a failure in ec instead of throwing; a file that is already
    // absent is fine here.
    fs::remove(LocalFile(id), ec);
    if (c.local) WriteLocal(id, c.local);
    profile->LoadProfile();
    // Cleared beforehand, so the true expected after a refused copy must have been set by that
    // refusal.
    PlayerProfile::setModified(false);
    engine::LogCapture attempt;
    app->DownloadProgress();
    // Waits for either ending, refused or downloaded, so a wrong outcome fails in the checks below
    // with its values instead of as a timeout.
    ASSERT_TRUE(StepUntil([&] {
      return attempt.containsText("holds no records") || attempt.containsText("File downloaded. Path ");
    }));
    engine::Engine::Get().Step(1.0f / 60);
    if (c.replaced) {
      EXPECT_EQ(ReadLocal(id), c.cloud);
    } else {
      EXPECT_EQ(ReadLocal(id), c.local);
      EXPECT_TRUE(
          attempt.contains("DOWNLOAD: the cloud copy " + id +
                           ".json holds no records; the local profile is kept and will be backed up"));
      ASSERT_EQ(profile->bookProgress.size(), 1u);
      EXPECT_TRUE(PlayerProfile::Modified()) << "the next upload sends the local records";
    }
    EXPECT_TRUE(FilesStartingWith(id + ".json" + CloudAccount::kDownloadSuffix).empty());
  }
}

// Each restore sets the replaced file aside under a time-stamped name, and only the newest three
// are kept. Five rounds produce backups of locals 0 to 4, of which 2, 3 and 4 must remain.
TEST_F(Cloud, ARestoreKeepsTheFileItReplacesTheNewestThreeOfThem) {
  engine::LogCapture log;
  SignInAs("Layla", log);
  const std::string id = userId("Layla");
  const std::string prefix = id + ".json" + CloudAccount::kBeforeRestoreSuffix;
  // Removes backups the sign-in may have left, so that only those of the five rounds are counted.
  for (const auto& old : FilesStartingWith(prefix)) fs::remove(data.path() / old);
  std::vector<std::string> locals;
  for (int round = 0; round < 5; ++round) {
    const std::string local =
        R"([{"name":"Local )" + std::to_string(round) +
        R"(","pageCount":10,"currentPage":1,"readPageCount":1,"language":"English","reviewStars":0}])";
    locals.push_back(local);
    WriteLocal(id, local);
    profile->LoadProfile();
    PutCloud(
        id + ".json",
        R"([{"name":"Cloud","pageCount":10,"currentPage":2,"readPageCount":2,"language":"English","reviewStars":0}])");
    engine::LogCapture attempt;
    app->DownloadProgress();
    ASSERT_TRUE(StepUntilLogged(attempt, "File downloaded. Path "));
    engine::Engine::Get().Step(1.0f / 60);
    const auto kept = FilesStartingWith(prefix);
    ASSERT_FALSE(kept.empty());
    // Names sort by time, so the last one is the backup of this round and has to be the file named
    // in the log.
    EXPECT_TRUE(attempt.contains("DOWNLOAD: the local profile replaced by the cloud copy is kept as " +
                                 (data.path() / kept.back()).string()));
    EXPECT_EQ(engine::FileIO::ReadFile((data.path() / kept.back()).string()).value_or(""), local);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // distinct time stamps
  }
  const auto kept = FilesStartingWith(prefix);
  ASSERT_EQ(kept.size(), CloudAccount::kRestoreBackupsKept);
  // Five written less three kept leaves index 2 as the oldest survivor, hence the offset.
  for (size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(engine::FileIO::ReadFile((data.path() / kept[i]).string()).value_or(""), locals[2 + i]);
}

// The profile listens to a static event of the reader, so the test raises the event itself without
// building a reader. A first visit to page 7 of 24 creates a record with 7 as both the current and
// the read page and no stars.
TEST_F(Cloud, TheReadersPageChangesReachTheProfileWhileItIsEnabled) {
  BookItem book;
  book.Name = "Park";
  book.pagesCount = 24;
  book.Language = Languages::Arabic;
  BookController::OnCurrentPageChanged().Invoke(book, 7);
  ASSERT_EQ(profile->bookProgress.size(), 1u);
  EXPECT_EQ(profile->bookProgress[0], (BookProgress{"Park", 24, 7, 7, "Arabic", 0}));

  // A disabled profile must not react: page 9 is announced, and the record stays at 7.
  profile->setEnabled(false);
  BookController::OnCurrentPageChanged().Invoke(book, 9);
  EXPECT_EQ(profile->bookProgress[0].currentPage, 7);
}

TEST_F(Cloud, ALanguageChangeSendsThePendingRatingsOnce) {
  Localization* table = Localization::Instance();
  ASSERT_NE(table, nullptr);
  // Ratings are filed under the stored player id, so it is set directly and no sign-in is needed.
  engine::SettingsStore::Get().SetString("PlayerId", "Layla");
  profile->SaveBookStars("Park", 4);
  profile->SaveBookStars("Sea", 2);
  // A second rating of the same book replaces the pending one: Park must arrive as 5, and the
  // database must hold two books, not three entries.
  profile->SaveBookStars("Park", 5);
  table->OnLanguageChanged.Invoke();
  EXPECT_TRUE(profile->bookRatings.empty());

  auto ratings = engine::Services::database().RootReference().Child("ratings").GetValueAsync();
  ASSERT_TRUE(ratings.Wait(kTaskTimeout));
  const engine::DataSnapshot& all = ratings.result();
  ASSERT_EQ(all.children.size(), 2u);
  // The path is ratings, book, player, rating. The number is compared as a 64-bit integer because
  // the database value also carries its type.
  EXPECT_EQ(all.Child("Park")->Child("Layla")->Child("rating")->value, engine::DatabaseValue(int64_t(5)));
  EXPECT_EQ(all.Child("Sea")->Child("Layla")->Child("rating")->value, engine::DatabaseValue(int64_t(2)));
}

// The cloud object and the local file must get the same name from one player id. Ids of letters
// and digits pass unchanged, while in "../x" each dot becomes %2E and the slash %2F, so the id
// stays a single file name and cannot lead to another folder. The dot of the ".json" ending is
// added unescaped.
TEST_F(Cloud, TheBackupObjectIsNamedLikeTheLocalFile) {
  struct Case {
    std::string id, name;
  } cases[] = {{"1f1ba8ad9c9dcd488578e5171c8c", "1f1ba8ad9c9dcd488578e5171c8c.json"},
               {"Guest", "Guest.json"},
               {"../x", "%2E%2E%2Fx.json"}};
  for (const Case& c : cases) {
    engine::SettingsStore::Get().SetString("PlayerId", c.id);
    EXPECT_EQ(CloudAccount::StorageObjectName(), c.name) << c.id;
    EXPECT_EQ(fs::path(profile->filePath()).filename().string(), c.name) << c.id;
  }
}

}  // namespace
}  // namespace hikaya
