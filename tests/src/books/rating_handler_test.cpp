// The row of star buttons: lighting stars and handing ratings to the profile.
#include "src/books/rating_handler.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/render/texture.h"
#include "src/books/player_profile.h"

namespace hikaya {
namespace {

using engine::SceneObject;

// Builds a row of five star images under one handler, with no player profile, so a test decides
// for itself whether ratings have somewhere to go. Each star is told apart by which of two sprites
// it shows.
class Rating : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::SettingsStore::Get().DeleteAll();
    PlayerProfile::ResetProcessState();
    white = engine::Sprite::Create(engine::Object::Create<engine::Texture>(4, 4));
    yellow = engine::Sprite::Create(engine::Object::Create<engine::Texture>(4, 4));
    SceneObject* row = SceneObject::CreateUI("Stars");
    handler = row->AddComponent<RatingHandler>();
    handler->whiteStar = white;
    handler->yellowStar = yellow;
    for (int i = 0; i < 5; ++i)
      handler->stars.emplace_back(
          SceneObject::CreateUI("Star" + std::to_string(i), row->transform())->AddComponent<engine::Image>());
  }
  void TearDown() override {
    engine::Engine::Shutdown();
    PlayerProfile::ResetProcessState();
    engine::SettingsStore::Get().DeleteAll();
  }

  // Draws the row as text, so "***.." means three lit stars. A "?" marks a star with neither
  // sprite, for instance one that was never set.
  std::string Lit() {
    std::string out;
    for (auto& star : handler->stars)
      out += star->sprite() == yellow ? '*' : star->sprite() == white ? '.' : '?';
    return out;
  }

  engine::Sprite *white = nullptr, *yellow = nullptr;
  RatingHandler* handler = nullptr;
};

// Numbers outside the row are harmless to the picture: 7 lights all five stars and -1 none.
// currentStar still keeps the number as given, without clamping. The cases share one handler, so
// going from 7 to -1 also shows that lit stars are put out again.
TEST_F(Rating, SetupLightsTheFirstStarsOfTheRow) {
  struct Case {
    int stars;
    const char* lit;
  } cases[] = {{0, "....."}, {1, "*...."}, {3, "***.."}, {5, "*****"}, {7, "*****"}, {-1, "....."}};
  for (const Case& c : cases) {
    handler->Setup("Park", c.stars);
    EXPECT_EQ(Lit(), c.lit) << c.stars;
    EXPECT_EQ(handler->currentStar, c.stars);
    EXPECT_EQ(handler->currentBook, "Park");
  }
}

TEST_F(Rating, ClickingAStarShowsItAndGivesItToTheProfile) {
  engine::LogCapture log;
  handler->Setup("Park", 1);
  handler->OnStarsClicked(4);  // no profile yet: shown, and the loss is logged
  EXPECT_EQ(Lit(), "****.");
  EXPECT_TRUE(log.contains("RATING: no player profile to keep the rating of \"Park\""));

  // The handler is not told about the new profile and still reaches it on the next click. The
  // rating lands both in the book's record and among the ratings waiting for upload.
  auto* profile = SceneObject::Create("Profile")->AddComponent<PlayerProfile>();
  handler->OnStarsClicked(2);
  EXPECT_EQ(Lit(), "**...");
  EXPECT_EQ(profile->GetBookStars("Park"), 2);
  EXPECT_EQ(profile->bookRatings.at("Park"), 2);
}

// Create() by name must work as well as Find(), because a kind can be listed and still fail to be
// built.
TEST_F(Rating, EveryKindOfTheProfileIsKnownToTheRegistryByName) {
  for (const char* kind : {"PlayerProfile", "RatingHandler"}) {
    ASSERT_NE(engine::Registry::Find(kind), nullptr) << kind;
    EXPECT_NE(engine::Registry::Create(kind), nullptr) << kind;
  }
}

}  // namespace
}  // namespace hikaya
