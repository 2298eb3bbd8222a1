// The player profile together with the parts that feed it and keep it: the reader's page
// changes and the star row write into it, a save and a fresh engine on the same data
// folder (settings store file included) bring the same records back, and a sign-in with an
// account switches to the account's player id, restores its cloud copy and backs changes up
// with their metadata. Everything runs on the embedded services in a scratch data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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
#include "engine/render/texture.h"
#include "engine/services/local/local_services.h"
#include "engine/ui/image.h"
#include "src/app/app_controller.h"
#include "src/books/config.h"
#include "src/books/player_profile.h"
#include "src/books/rating_handler.h"
#include "src/reader/book_controller.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

namespace fs = std::filesystem;
using engine::LocalServices;
using engine::SceneObject;

constexpr std::chrono::milliseconds kTaskTimeout{10000};

// One process's worth of the program: engine, settings store file, services, and the
// pieces in play — application controller, profile, a reader holding a book, a star row.
class World {
 public:
  World(const testing_support::ScratchDir& data, const testing_support::ScratchDir& resources) {
    engine::Paths::SetDataDirOverride(data.str());
    engine::Paths::SetResourcesOverride(resources.str());
    engine::MainThread::DiscardPending();
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::SettingsStore::Get().Open((data.path() / engine::SettingsStore::kFileName).string());
    LocalServices::faults().clear();
    engine::Services::Install(std::make_unique<LocalServices>(data.str()));
    engine::Services::signIn().Initialize({.requestServerAuthCode = true, .requestIdToken = true});
    AppController::ResetProcessState();
    PlayerProfile::ResetProcessState();

    // The controller's start-up is left out: each test runs the steps it is about.
    app = SceneObject::Create("App")->AddComponent<AppController>();
    app->setEnabled(false);
    SceneObject* profileObject = SceneObject::CreateUI("Profile");
    profile = profileObject->AddComponent<PlayerProfile>();
    profile->name = SceneObject::CreateUI("Name", profileObject->transform())->AddComponent<engine::Text>();

    // The reader is not shown: only its page setter matters, which is what a turn ends in.
    SceneObject* readerObject = SceneObject::CreateUI("Reader");
    readerObject->SetActive(false);
    reader = readerObject->AddComponent<BookController>();
    BookItem book;
    book.Name = "The Park";
    book.pagesCount = 24;
    book.Language = Languages::English;
    reader->book = book;

    SceneObject* row = SceneObject::CreateUI("Stars");
    rating = row->AddComponent<RatingHandler>();
    rating->whiteStar = engine::Sprite::Create(engine::Object::Create<engine::Texture>(4, 4));
    rating->yellowStar = engine::Sprite::Create(engine::Object::Create<engine::Texture>(4, 4));
    for (int i = 0; i < 5; ++i)
      rating->stars.push_back(
          SceneObject::CreateUI("Star" + std::to_string(i), row->transform())->AddComponent<engine::Image>());
    rating->Setup(book.Name, 0);
  }
  ~World() {
    engine::Services::Shutdown();
    engine::MainThread::DiscardPending();
    engine::Resources::ClearCache();
    engine::Engine::Shutdown();
    engine::SettingsStore::Get().Close();
    AppController::ResetProcessState();
    PlayerProfile::ResetProcessState();
    LocalServices::faults().clear();
  }

  // Frames until `done` holds; the services answer from worker threads, so the wait is
  // bounded by a deadline rather than by a frame count.
  static bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kTaskTimeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine::Engine::Get().Step(1.0 / 60);
      std::this_thread::yield();
    }
    return true;
  }

  AppController* app = nullptr;
  PlayerProfile* profile = nullptr;
  BookController* reader = nullptr;
  RatingHandler* rating = nullptr;
};

class ProfileIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::LocalSignInClient::SetAccountName("");
    Config::SetMachineIdSource([] { return std::string("machine-1"); });
    // An empty localization table, so the profile follows an interface language.
    std::ofstream(resources.path() / "Localization.json") << R"({ "kind": "Localization", "fields": {} })";
  }
  void TearDown() override {
    world.reset();
    Config::SetMachineIdSource(nullptr);
    engine::LocalSignInClient::SetAccountName("");
    engine::SettingsStore::Get().DeleteAll();
    engine::Paths::SetDataDirOverride("");
    engine::Paths::SetResourcesOverride("");
  }
  void Start() {
    world.reset();
    world = std::make_unique<World>(data, resources);
  }
  static std::string ReadFile(const std::string& path) {
    return engine::FileIO::ReadFile(path).value_or("<none>");
  }

  testing_support::ScratchDir data{"profile-integration-data"};
  testing_support::ScratchDir resources{"profile-integration-resources"};
  std::unique_ptr<World> world;
};

TEST_F(ProfileIntegration, PagesAndStarsReachTheProfileAndComeBackInAFreshEngine) {
  Start();
  for (int page : {3, 5, 7, 5}) world->reader->setCurrentPage(page);
  world->rating->OnStarsClicked(4);
  const BookProgress expected{"The Park", 24, 5, 7, "English", 4};
  ASSERT_EQ(world->profile->bookProgress, std::vector<BookProgress>{expected});
  EXPECT_EQ(world->profile->GetBookStars("The Park"), 4);
  EXPECT_EQ(world->rating->currentStar, 4);
  EXPECT_EQ(world->profile->bookRatings, (std::map<std::string, int>{{"The Park", 4}}));

  // Going back to the categories saves; nobody is signed in, so nothing is uploaded.
  engine::LogCapture log;
  world->app->UploadProgress();
  EXPECT_TRUE(log.contains("User not signed in"));
  const std::string id = PlayerProfile::Id();
  EXPECT_EQ(id, Config::getMd5Hash("machine-1"));
  const std::string path = world->profile->filePath();
  EXPECT_EQ(ReadFile(path), ProfileFile::Write({expected}));
  EXPECT_TRUE(world->profile->bookRatings.empty());  // the save sent the pending rating

  Start();  // a new process: engine, settings store and services start again
  ASSERT_TRUE(world->profile->bookProgress.empty());
  EXPECT_EQ(PlayerProfile::Id(), id);  // the stored id, from the settings store file
  world->profile->LoadProfile();
  EXPECT_EQ(world->profile->bookProgress, std::vector<BookProgress>{expected});
  EXPECT_EQ(world->profile->GetCurrentPage("The Park"), 5);
  EXPECT_FLOAT_EQ(world->profile->GetBookProgress("The Park"), 7.0f / 24.0f * 100.0f);
  EXPECT_TRUE(world->profile->bookRatings.empty());  // ratings are sent once, not kept
}

TEST_F(ProfileIntegration, SigningInRestoresTheAccountsCopyAndBacksUpLaterChanges) {
  Start();
  world->reader->setCurrentPage(9);  // progress of the device's player, before the sign-in
  ASSERT_TRUE(world->profile->SaveProfile());
  const std::string deviceFile = world->profile->filePath();

  const std::string account = "Layla";
  const std::string user = engine::LocalSignInClient::UserIdFor(account);
  const std::string objectName = ProfileFile::FileName(user);
  const BookProgress cloudRecord{"The Sea", 12, 3, 4, "Arabic", 2};
  ASSERT_TRUE(engine::Services::storage()
                  .PutBytesAsync(objectName, ProfileFile::Write({cloudRecord}), {})
                  .Wait(kTaskTimeout));

  engine::LogCapture log;
  engine::LocalSignInClient::SetAccountName(account);
  world->app->SignIn();
  ASSERT_TRUE(World::StepUntil([&] { return log.containsText("File downloaded. Path "); }))
      << "no restore of the cloud copy";
  World::StepUntil([&] { return world->profile->bookProgress.size() == 1; });

  EXPECT_EQ(PlayerProfile::Id(), user);
  EXPECT_EQ(engine::SettingsStore::Get().GetString(PlayerProfile::kPlayerIdKey), user);
  EXPECT_EQ(PlayerProfile::Name(), account);
  EXPECT_EQ(world->profile->bookProgress, std::vector<BookProgress>{cloudRecord});
  EXPECT_EQ(world->profile->filePath(), (data.path() / objectName).string());
  // The device player's file is kept as it was, for when the account signs out.
  EXPECT_EQ(ProfileFile::Read(ReadFile(deviceFile))->front().name, "The Park");

  // Reading and rating after the sign-in, then the upload of going back to the categories.
  world->reader->setCurrentPage(11);
  world->rating->OnStarsClicked(5);
  ASSERT_TRUE(PlayerProfile::Modified());
  world->app->UploadProgress();
  ASSERT_TRUE(World::StepUntil([&] { return log.contains("Finished uploading..."); }));
  EXPECT_FALSE(PlayerProfile::Modified());

  auto stored = engine::Services::storage().GetBytesAsync(objectName);
  ASSERT_TRUE(stored.Wait(kTaskTimeout));
  ASSERT_TRUE(stored.isSucceeded()) << stored.error();
  const auto records = ProfileFile::Read(stored.result());
  ASSERT_TRUE(records);
  EXPECT_EQ(*records, (std::vector<BookProgress>{cloudRecord, {"The Park", 24, 11, 11, "English", 5}}));
  EXPECT_EQ(stored.result(), ReadFile(world->profile->filePath()));

  auto metadata = engine::Services::storage().GetMetadataAsync(objectName);
  ASSERT_TRUE(metadata.Wait(kTaskTimeout));
  EXPECT_EQ(metadata.result().contentType, "application/json");
  EXPECT_EQ(metadata.result().customMetadata.at("UserId"), user);
  EXPECT_EQ(metadata.result().customMetadata.at("Name"), account);
  EXPECT_EQ(metadata.result().customMetadata.at("Platform"), engine::Application::platformName());
  EXPECT_FALSE(log.containsText(PlayerProfile::Token()));  // the sign-in token never reaches the log
}

}  // namespace
}  // namespace hikaya
