// Saves the player profile over and over, alternating between two lists, through the
// profile component's own save, until it is killed. Writes one byte to stdout after every
// finished save so the test knows the loop is running.
//
//   hikaya_profile_save_loop <data folder>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "src/books/player_profile.h"
#include "tests/crash/crash_lists.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  engine::Debug::SetTerminalEnabled(false);
  engine::Paths::SetDataDirOverride(argv[1]);
  engine::Engine::Init();
  engine::Time::SetClock(std::make_unique<engine::ManualClock>());
  engine::SettingsStore::Get().SetString(hikaya::PlayerProfile::kPlayerIdKey, crash_test::kPlayerId);
  // Only the file matters here; the rating upload has nothing pending and no database.
  hikaya::PlayerProfile::hooks().ratingUpload = [] {};
  auto* profile = engine::SceneObject::Create("Profile")->AddComponent<hikaya::PlayerProfile>();
  const std::vector<hikaya::BookProgress> lists[2] = {crash_test::List(0), crash_test::List(1)};
  for (unsigned long round = 0;; ++round) {
    profile->bookProgress = lists[round % 2];
    if (!profile->SaveProfile()) return 1;
    if (::write(STDOUT_FILENO, "s", 1) != 1) return 1;
  }
}
