#pragma once
// One headless run of the program on a data folder and the built resource folder, as the
// executable starts it, with a main scene loaded; for tests of the shipped scenes.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/screen.h"
#include "engine/platform/application.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/data_file.h"
#include "engine/reflect/resources.h"
#include "engine/render/display.h"
#include "engine/services/local/local_services.h"
#include "engine/ui/ui_system.h"
#include "src/app/app_controller.h"
#include "src/books/config.h"
#include "src/books/player_profile.h"

namespace hikaya {

inline const std::filesystem::path kBuiltResources = std::filesystem::path(HIKAYA_BINARY_DIR) / "resources";
inline constexpr const char* kLandscapeScene = "MainScene-Landscape";
inline constexpr const char* kPortraitScene = "MainScene-Portrait";

// Whether the build tree holds the generated scenes and the sample books these tests run on.
inline bool BuiltScenesPresent() {
  return std::filesystem::exists(kBuiltResources / "Scenes" / (std::string(kLandscapeScene) + ".json")) &&
         std::filesystem::exists(kBuiltResources / "Books.json");
}

// A test's device: nobody signs in, and the player id comes from `machineId`.
inline void UseTestDevice(const std::string& machineId) {
  engine::LocalSignInClient::SetAccountName("");
  Config::SetMachineIdSource([machineId] { return machineId; });
}
// Undoes UseTestDevice and what the runs left in the process (after the last run ended).
inline void ForgetTestDevice() {
  Config::SetMachineIdSource(nullptr);
  engine::SettingsStore::Get().DeleteAll();
  engine::Paths::SetDataDirOverride("");
  engine::Paths::SetResourcesOverride("");
}

class SceneRun {
 public:
  // `language`: the interface language stored before the scene loads (-1: leave it).
  // `scale`: the screen's size as a multiple of 1280 × 800 (800 × 1280 in portrait).
  SceneRun(const std::filesystem::path& data, const char* scene, const std::string& startBook = "",
           int language = -1, int scale = 1) {
    const bool portrait = std::string(scene) == kPortraitScene;
    const int width = (portrait ? 800 : 1280) * scale, height = (portrait ? 1280 : 800) * scale;
    engine::Paths::SetDataDirOverride(data.string());
    engine::Paths::SetResourcesOverride(kBuiltResources.string());
    engine::Application::setHeadless(true);
    engine::MainThread::DiscardPending();
    engine::SettingsStore::Get().Open((data / engine::SettingsStore::kFileName).string());
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::DisplayOptions display;
    display.width = width;
    display.height = height;
    display.headless = true;
    opened = engine::Display::Open(display);
    engine::Screen::SetSize(width, height);
    engine::Screen::ForceOrientation(portrait ? engine::ScreenOrientation::Portrait
                                              : engine::ScreenOrientation::LandscapeLeft);
    engine::Engine::Init();
    engine::InstallDataFileLoading();
    engine::UISystem::AttachToEngine();
    engine::Display::AttachToEngine();
    engine::LocalServices::faults().clear();
    engine::Services::Install(std::make_unique<engine::LocalServices>(data.string()));
    AppController::ResetProcessState();
    PlayerProfile::ResetProcessState();
    AppController::SetStartBook(startBook);
    if (language >= 0) engine::SettingsStore::Get().SetInt("CurrentLanguage", language);
    loaded = engine::Engine::Get().LoadSceneImmediately(scene);
  }
  ~SceneRun() {
    engine::Services::Shutdown();
    engine::MainThread::DiscardPending();
    if (engine::Engine::IsRunning()) engine::Engine::Shutdown();
    engine::Resources::ClearCache();
    engine::Display::Close();
    engine::SettingsStore::Get().Close();
    AppController::ResetProcessState();
    PlayerProfile::ResetProcessState();
  }
  SceneRun(const SceneRun&) = delete;
  SceneRun& operator=(const SceneRun&) = delete;

  // Frames until `done` holds, at most `frames` of them.
  static bool StepUntil(const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) engine::Engine::Get().Step(1.0 / 60);
    return done();
  }
  static void Step(int frames) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }

  bool opened = false, loaded = false;
};

}  // namespace hikaya
