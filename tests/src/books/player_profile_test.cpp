// The player profile: the player id, progress and star records, the profile file on disk
// and the rating upload, on a scratch data folder with the embedded services.
#include "src/books/player_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/resources.h"
#include "engine/services/local/local_services.h"
#include "src/books/config.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

namespace fs = std::filesystem;
// The upper limit for waiting on a database task: one that never finishes fails its test after ten
// seconds and does not hang the run.
constexpr std::chrono::milliseconds kTaskTimeout{10000};

// Gives each test a profile component on empty settings, scratch data and resources folders, the
// embedded services and a fixed machine id. Part of the profile's state is static and outlives the
// component, so it is reset both before and after a test.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::SetDataDirOverride(data.str());
    engine::Paths::SetResourcesOverride(resources.str());
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::SettingsStore::Get().DeleteAll();
    engine::MainThread::DiscardPending();
    engine::LocalServices::faults().clear();
    engine::Services::Install(std::make_unique<engine::LocalServices>(data.str()));
    PlayerProfile::ResetProcessState();
    // Taken before the portrait hook is replaced. The replacement captures this fixture, so
    // TearDown must put the old hooks back before the fixture is destroyed.
    savedHooks = PlayerProfile::hooks();
    // Reads the member at each call, so a test can turn the device between two saves by setting
    // portrait.
    PlayerProfile::hooks().portrait = [this] { return portrait; };
    Config::SetMachineIdSource([] { return std::string("machine-1"); });
    profile = engine::SceneObject::Create("Profile")->AddComponent<PlayerProfile>();
  }
  // The services stop first and work still queued for the main thread is thrown away, so nothing
  // left over from a database task runs once the engine and the profile are gone.
  void TearDown() override {
    engine::Services::Shutdown();
    engine::MainThread::DiscardPending();
    engine::Resources::ClearCache();
    engine::Engine::Shutdown();
    PlayerProfile::hooks() = savedHooks;
    PlayerProfile::ResetProcessState();
    Config::SetMachineIdSource(nullptr);
    engine::SettingsStore::Get().DeleteAll();
    engine::Paths::SetDataDirOverride("");
    engine::Paths::SetResourcesOverride("");
  }

  void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string ReadFile(const fs::path& path) {
    return engine::FileIO::ReadFile(path.string()).value_or("<none>");
  }
  // Writes the id straight to the settings and loads nothing, unlike PlayerProfile::setId, which
  // also reads that player's file.
  void UseId(const std::string& id) { engine::SettingsStore::Get().SetString("PlayerId", id); }

  // The three numbers are all ints and easy to swap: pages in the book, page to reopen at, highest
  // page reached.
  static BookProgress Record(std::optional<std::string> name, int pageCount, int current, int read,
                             std::optional<std::string> language, int stars) {
    return BookProgress{std::move(name), pageCount, current, read, std::move(language), stars};
  }

  testing_support::ScratchDir data{"profile-data"};
  testing_support::ScratchDir resources{"profile-resources"};
  PlayerProfile::Hooks savedHooks;
  bool portrait = false;
  PlayerProfile* profile = nullptr;
};

TEST_F(Profile, IdIsTheStoredOneElseTheDeviceIdentifierElseANewGuid) {
  UseId("Layla");
  EXPECT_EQ(PlayerProfile::Id(), "Layla");

  // A stored id wins over the other sources, so it has to go before the next one can show. The id
  // found that way is stored in its turn, hence the second deletion below.
  engine::SettingsStore::Get().DeleteKey("PlayerId");
  EXPECT_EQ(PlayerProfile::Id(), Config::getMd5Hash("machine-1"));
  EXPECT_EQ(engine::SettingsStore::Get().GetString("PlayerId"), Config::getMd5Hash("machine-1"));

  engine::SettingsStore::Get().DeleteKey("PlayerId");
  // An empty machine id gives an empty device identifier, which leaves the random GUID as the last
  // resort.
  Config::SetMachineIdSource([] { return std::string(); });
  const std::string guid = PlayerProfile::Id();
  // The layout of a random (version 4) UUID: the third group starts with 4 and the fourth with 8,
  // 9, a or b.
  EXPECT_TRUE(std::regex_match(
      guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << guid;
  EXPECT_EQ(engine::SettingsStore::Get().GetString("PlayerId"), guid);
  EXPECT_EQ(PlayerProfile::Id(), guid);  // kept, not drawn again
  EXPECT_EQ(profile->filePath(), (data.path() / (guid + ".json")).string());
}

TEST_F(Profile, PageChangesKeepTheHighestPageAndTheSpreadOfTheLastPage) {
  struct Save {
    int page, pageCount;
  };
  // A run of saves for one book and the record it must leave. The highest page only grows: 5, 5, 3
  // ends with current page 3 and 5 pages read. In landscape two pages are visible, so reaching
  // page 24 of 24 stores 22 as the page to reopen at, while 24 still counts as read. That step
  // back needs an existing record: as a very first save, 24 stays 24.
  struct Case {
    const char* why;
    bool portrait;
    std::vector<Save> saves;
    int currentPage, readPageCount;
  } cases[] = {
      {"going back keeps the highest page", true, {{5, 10}, {5, 10}, {3, 10}}, 3, 5},
      {"landscape reopens at the last spread", false, {{10, 24}, {24, 24}}, 22, 24},
      {"portrait reopens at the last page", true, {{10, 24}, {24, 24}}, 24, 24},
      {"a first save never moves the page", false, {{24, 24}}, 24, 24},
  };
  for (const Case& c : cases) {
    profile->bookProgress.clear();
    portrait = c.portrait;
    for (const Save& s : c.saves)
      profile->SaveBookProgress("The Park", s.page, s.pageCount, Languages::English);
    ASSERT_EQ(profile->bookProgress.size(), 1u) << c.why;
    const BookProgress& r = profile->bookProgress[0];
    EXPECT_EQ(r.currentPage, c.currentPage) << c.why;
    EXPECT_EQ(r.readPageCount, c.readPageCount) << c.why;
    EXPECT_EQ(r.pageCount, c.saves.front().pageCount) << c.why;
    EXPECT_EQ(r.language, "English") << c.why;
    EXPECT_EQ(profile->GetCurrentPage("The Park"), c.currentPage) << c.why;
    EXPECT_FLOAT_EQ(profile->GetBookProgress("The Park"),
                    100.0f * float(c.readPageCount) / float(r.pageCount));
  }
  EXPECT_TRUE(PlayerProfile::Modified());
  // A book without a record answers zero everywhere, and asking is no error.
  EXPECT_EQ(profile->GetBookProgress("Unknown"), 0.0f);
  EXPECT_EQ(profile->GetBookStars("Unknown"), 0);
  EXPECT_EQ(profile->GetCurrentPage("Unknown"), 0);
}

// A rating can come before any reading. It then makes a record with zero pages and no language,
// and a second rating replaces the first. The later page change fills in pages and language in
// that same record and leaves the 5 stars alone.
TEST_F(Profile, RatingsMakeBareRecordsThatTheFirstPageChangeCompletes) {
  profile->SaveBookStars("New", 3);
  profile->SaveBookStars("New", 5);
  ASSERT_EQ(profile->bookProgress.size(), 1u);
  EXPECT_EQ(profile->bookProgress[0], Record("New", 0, 0, 0, std::nullopt, 5));
  EXPECT_EQ(profile->bookRatings, (std::map<std::string, int>{{"New", 5}}));
  EXPECT_TRUE(PlayerProfile::Modified());

  profile->SaveBookProgress("New", 4, 20, Languages::Arabic);
  EXPECT_EQ(profile->bookProgress[0], Record("New", 20, 4, 4, "Arabic", 5));
}

// Progress is pages read over all pages of the catalogue's books in the current language, not an
// average of percentages. English has 24 + 16 = 40 pages, 10 of them read, so 25; the unread Sea
// counts in the total. Arabic goes from 5 to 15 of 20, so 75.
TEST_F(Profile, OverallProgressCountsTheInterfaceLanguagesBooks) {
  std::ofstream(resources.path() / "Books.json") << R"({ "kind": "BooksCollection", "fields": { "books": [
      { "Name": "Park", "pagesCount": 24, "ResourceName": "Park", "Language": "English" },
      { "Name": "Sea", "pagesCount": 16, "ResourceName": "Sea", "Language": "English" },
      { "Name": "Home", "pagesCount": 20, "ResourceName": "Home", "Language": "Arabic" } ] } })";
  profile->SaveBookProgress("Park", 10, 24, Languages::English);
  profile->SaveBookProgress("Home", 5, 20, Languages::Arabic);
  profile->SaveBookStars("Sea", 2);  // no language: never counts
  auto* slider = engine::SceneObject::CreateUI("Progress")->AddComponent<engine::Slider>();
  slider->setMaxValue(100);
  profile->progressSlider = slider;
  EXPECT_FLOAT_EQ(profile->progress(), 25.0f);
  profile->UpdateProgress();
  EXPECT_FLOAT_EQ(slider->value(), 25.0f);
  EXPECT_EQ(slider->direction(), engine::Slider::Direction::LeftToRight);

  // The language is changed in the settings only, so nothing hears of it until onLanguageChanged()
  // is called by hand; that call refreshes the slider and turns it right to left.
  engine::SettingsStore::Get().SetInt("CurrentLanguage", 1);
  profile->SaveBookProgress("Home", 15, 20, Languages::Arabic);
  profile->onLanguageChanged();
  EXPECT_FLOAT_EQ(profile->progress(), 75.0f);
  EXPECT_FLOAT_EQ(slider->value(), 75.0f);
  EXPECT_EQ(slider->direction(), engine::Slider::Direction::RightToLeft);
}

TEST_F(Profile, SavedFileHoldsExactlyTheListInTheProfileFormat) {
  UseId("Layla");
  engine::LogCapture log;
  profile->bookProgress = {Record("The Park", 24, 10, 12, "English", 4),
                           Record("\xD8\xA8\xD9\x8A\xD8\xAA \"1\"", 0, 0, 0, std::nullopt, 2)};
  ASSERT_TRUE(profile->SaveProfile());
  const fs::path path = data.path() / "Layla.json";
  EXPECT_TRUE(log.contains("Save Profile " + path.string()));
  EXPECT_EQ(ReadFile(path),
            R"([{"name":"The Park","pageCount":24,"currentPage":10,"readPageCount":12,"language":"English",)"
            R"("reviewStars":4},{"name":"\u0628\u064A\u062A \"1\"","pageCount":0,"currentPage":0,)"
            R"("readPageCount":0,"language":null,"reviewStars":2}])");
  // Written through a temporary sibling that is renamed: nothing else is left beside it.
  for (const auto& entry : fs::directory_iterator(data.path())) {
    // rfind with position 0 tests for a prefix. Other files may share the data folder, so only
    // names that begin with the player's id are judged.
    if (entry.path().filename().string().rfind("Layla", 0) == 0) {
      EXPECT_EQ(entry.path(), path);
    }
  }

  profile->bookProgress.clear();
  ASSERT_TRUE(profile->SaveProfile());
  EXPECT_EQ(ReadFile(path), "[]");
}

TEST_F(Profile, LoadingReplacesTheListOrKeepsItWhenThereIsNoUsableFile) {
  UseId("Layla");
  const fs::path path = data.path() / "Layla.json";
  const std::vector<BookProgress> before = {Record("Kept", 10, 2, 2, "English", 0)};
  // Unknown fields such as "extra" are ignored and missing ones take their defaults, here 0 pages
  // read, no language and 0 stars. The literal null counts as a successful load of an empty list,
  // so it clears the records, whereas a missing file leaves them alone.
  struct Case {
    const char* why;
    std::optional<std::string> file;                  // none: no file
    std::optional<std::vector<BookProgress>> loaded;  // none: the list stays as it was
  } cases[] = {
      {"a profile", std::string(R"([{"name":"Park","pageCount":24,"currentPage":3,"extra":1}])"),
       std::vector<BookProgress>{Record("Park", 24, 3, 0, std::nullopt, 0)}},
      {"the literal null", std::string("null"), std::vector<BookProgress>{}},
      {"no file", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Modified() is static and a load sets it, so without this reset the first case would leak
    // into the "no file" case.
    PlayerProfile::ResetProcessState();
    profile->bookProgress = before;
    fs::remove(path);
    if (c.file) WriteFile(path, *c.file);
    engine::LogCapture log;
    profile->LoadProfile();
    EXPECT_EQ(profile->bookProgress, c.loaded.value_or(before)) << c.why;
    EXPECT_EQ(PlayerProfile::Modified(), c.loaded.has_value()) << c.why;
    const std::string line = c.file ? "Load profile book progress " + *c.file + " file path " + path.string()
                                    : "Load Profile not found " + path.string();
    EXPECT_TRUE(log.contains(line)) << c.why;
  }
}

TEST_F(Profile, ADataFolderThatIsAFileIsCalledThatAndNotAMissingProfile) {
  UseId("Layla");
  const fs::path notAFolder = data.path() / "not-a-folder";
  WriteFile(notAFolder, "x");
  engine::Paths::SetDataDirOverride(notAFolder.string());
  profile->bookProgress = {Record("Kept", 10, 2, 2, "English", 0)};
  engine::LogCapture log;
  profile->LoadProfile();
  EXPECT_TRUE(log.contains("PROFILE: the data folder " + notAFolder.string() +
                           " is a file, not a folder; nothing loaded"));
  EXPECT_FALSE(log.containsText("Load Profile not found"));
  EXPECT_EQ(profile->bookProgress.size(), 1u);
  EXPECT_EQ(ReadFile(notAFolder), "x");
}

// A damaged file may still hold a player's records, so loading renames it instead of leaving it
// where the next save would overwrite it. The records in memory stay, and the profile does not
// count as modified.
TEST_F(Profile, AnUnreadableFileIsMovedAsideBeforeASaveCanReplaceIt) {
  UseId("Layla");
  const fs::path path = data.path() / "Layla.json";
  const std::string damaged = R"([{"name":"Park","pageCount":24,)";
  WriteFile(path, damaged);
  profile->bookProgress = {Record("Kept", 10, 2, 2, "English", 0)};
  engine::LogCapture log;
  profile->LoadProfile();

  EXPECT_EQ(profile->bookProgress, std::vector<BookProgress>{Record("Kept", 10, 2, 2, "English", 0)});
  EXPECT_FALSE(PlayerProfile::Modified());
  EXPECT_FALSE(fs::exists(path));
  // The end of the new name is not fixed, so the file is found by its prefix; exactly one must
  // exist.
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(data.path()))
    if (entry.path().filename().string().rfind("Layla.json.corrupt-", 0) == 0) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), damaged);
  ASSERT_EQ(log.messages(engine::LogLevel::Error).size(), 1u);
  EXPECT_TRUE(log.containsText("PROFILE: cannot read " + path.string()));
  EXPECT_TRUE(log.containsText("moved aside to " + aside[0].string()));

  ASSERT_TRUE(profile->SaveProfile());
  EXPECT_EQ(ReadFile(aside[0]), damaged);
}

TEST_F(Profile, SettingTheIdStoresItAndLoadsThatPlayersFileInsideTheDataFolder) {
  // The id is escaped to form one file name: each "." becomes %2E and "/" becomes %2F, so
  // "../settings" gives %2E%2E%2Fsettings.json. Unescaped it would lead to settings.json beside
  // the data folder, which the last check rules out.
  WriteFile(data.path() / "%2E%2E%2Fsettings.json", R"([{"name":"Theirs","reviewStars":1}])");
  engine::LogCapture log;
  PlayerProfile::setId("../settings");
  EXPECT_TRUE(log.contains("Setting player id ../settings"));
  EXPECT_EQ(engine::SettingsStore::Get().GetString("PlayerId"), "../settings");
  EXPECT_EQ(profile->bookProgress, std::vector<BookProgress>{Record("Theirs", 0, 0, 0, std::nullopt, 1)});

  profile->SaveBookStars("Mine", 3);
  ASSERT_TRUE(profile->SaveProfile());
  EXPECT_EQ(ReadFile(data.path() / "%2E%2E%2Fsettings.json").find("Mine") != std::string::npos, true);
  EXPECT_FALSE(fs::exists(data.path().parent_path() / "settings.json"));
}

// Ratings wait in bookRatings until a progress update or language change sends them, and the map
// is empty as soon as that call returns. Each goes to ratings/book/player/rating; an unescaped
// "Mr. Fox/2" would split into two levels at the slash.
TEST_F(Profile, PendingRatingsGoToTheDatabaseOnceUnderEscapedKeys) {
  UseId("Layla");
  profile->SaveBookStars("The Park", 4);
  profile->SaveBookStars("Mr. Fox/2", 2);
  engine::LogCapture log;
  profile->onLanguageChanged();
  EXPECT_TRUE(profile->bookRatings.empty());
  EXPECT_TRUE(log.contains("Saving rating The Park 4"));

  auto root = engine::Services::database().RootReference();
  // Takes the key as stored, already escaped. EXPECT is used for the wait because ASSERT returns
  // without a value and cannot stand in a lambda that returns one.
  auto read = [&](const std::string& book) -> engine::DatabaseValue {
    auto task = root.Child("ratings").Child(book).Child("Layla").Child("rating").GetValueAsync();
    EXPECT_TRUE(task.Wait(kTaskTimeout));
    return task.result().value;
  };
  EXPECT_EQ(read("The Park"), engine::DatabaseValue(int64_t(4)));
  EXPECT_EQ(read("Mr%2E Fox%2F2"), engine::DatabaseValue(int64_t(2)));
  auto all = root.Child("ratings").GetValueAsync();
  ASSERT_TRUE(all.Wait(kTaskTimeout));
  EXPECT_EQ(all.result().children.size(), 2u);  // nothing written outside the books' own nodes
}

// The map is sorted, so the empty title comes before Park and its failure must not end the
// sending. The refused rating leaves the map too, so it is not sent again.
TEST_F(Profile, ARefusedRatingWriteIsLoggedAndTheOthersStillGo) {
  UseId("Layla");
  profile->SaveBookStars("", 1);  // an empty key is refused by the database
  profile->SaveBookStars("Park", 3);
  engine::LogCapture log;
  profile->UpdateProgress();
  EXPECT_TRUE(profile->bookRatings.empty());
  EXPECT_TRUE(log.containsText("PROFILE: cannot save the rating of \"\""));
  auto task =
      engine::Services::database().RootReference().ChildPath("ratings/Park/Layla/rating").GetValueAsync();
  ASSERT_TRUE(task.Wait(kTaskTimeout));
  EXPECT_EQ(task.result().value, engine::DatabaseValue(int64_t(3)));
}

}  // namespace
}  // namespace hikaya
