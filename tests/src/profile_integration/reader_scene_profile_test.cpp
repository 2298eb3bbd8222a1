// The landscape reader scene as it ships, loaded from the built resource folder: a page
// turned by its flipper and a star given reach the scene's own profile; the controller's
// save, a fresh engine on the same data folder and its start-up load bring them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/screen.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/data_file.h"
#include "engine/reflect/resources.h"
#include "engine/render/display.h"
#include "engine/render/texture.h"
#include "engine/services/local/local_services.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "src/app/app_controller.h"
#include "src/books/config.h"
#include "src/books/player_profile.h"
#include "src/books/rating_handler.h"
#include "src/reader/book_controller.h"
#include "src/reader/book_flipper.h"
#include "tests/src/profile_integration/scene_run.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

namespace fs = std::filesystem;

class ReaderSceneProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!BuiltScenesPresent()) GTEST_SKIP() << "no built resource folder with the sample books at " << kBuiltResources;
    UseTestDevice("reader-scene-device");
  }
  void TearDown() override {
    run.reset();
    ForgetTestDevice();
  }

  // Starts a run and waits for the controller's start-up to have signed in (and failed to,
  // with no account), which is when it loads the profile.
  void Start(engine::LogCapture& log) {
    run.reset();
    // The book opens as `hikaya --reader RedKite` opens it, straight after the logo.
    run = std::make_unique<SceneRun>(data.path(), kLandscapeScene, "RedKite");
    ASSERT_TRUE(run->opened && run->loaded);
    ASSERT_TRUE(SceneRun::StepUntil([&] { return log.contains("SIGNIN False"); }))
        << "no sign-in at start-up";
    ASSERT_NE(PlayerProfile::Instance(), nullptr);
  }

  testing_support::ScratchDir data{"reader-scene-profile"};
  std::unique_ptr<SceneRun> run;
};

TEST_F(ReaderSceneProfile, ATurnAndAStarReachTheScenesProfileAndTheNextRunLoadsThem) {
  engine::LogCapture log;
  Start(log);
  BookFlipper* flipper = BookFlipper::Instance();
  ASSERT_NE(flipper, nullptr);
  ASSERT_TRUE(
      SceneRun::StepUntil([] { return !engine::Engine::Get().FindObjectsOfType<BookController>().empty(); }));
  BookController* reader = engine::Engine::Get().FindObjectsOfType<BookController>().front();
  ASSERT_TRUE(reader->book.has_value());
  const BookItem book = *reader->book;
  const int opened = reader->currentPage();

  flipper->nextPage();
  ASSERT_TRUE(SceneRun::StepUntil([&] { return reader->currentPage() != opened && !flipper->IsFlipping(); }))
      << "the turn did not end";
  const int turned = reader->currentPage();
  EXPECT_EQ(turned, book.Language == Languages::Arabic ? opened - 2 : opened + 2);

  // The reader page's star row, set up for the book when it opened.
  auto rows = engine::Engine::Get().FindObjectsOfType<RatingHandler>();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->currentBook, book.Name);
  rows[0]->OnStarsClicked(3);

  PlayerProfile* profile = PlayerProfile::Instance();
  EXPECT_EQ(profile->GetCurrentPage(book.Name), turned);
  EXPECT_EQ(profile->GetBookStars(book.Name), 3);
  const auto records = profile->bookProgress;
  ASSERT_FALSE(records.empty());

  AppController::Instance()->UploadProgress();  // going back to the categories saves
  EXPECT_TRUE(log.contains("User not signed in"));
  const std::string file = profile->filePath();
  ASSERT_TRUE(fs::exists(file));

  engine::LogCapture next;
  Start(next);  // the next run of the program
  EXPECT_EQ(PlayerProfile::Instance()->filePath(), file);
  EXPECT_EQ(PlayerProfile::Instance()->bookProgress, records);
  EXPECT_EQ(PlayerProfile::Instance()->GetCurrentPage(book.Name), turned);
}

}  // namespace
}  // namespace hikaya
