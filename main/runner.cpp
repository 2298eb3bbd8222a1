#include "main/runner.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include "engine/automation/script_player.h"
#include "engine/core/application_events.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/platform/application.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/data_file.h"
#include "engine/render/display.h"
#include "main/wiring.h"

namespace hikaya {

namespace {

// The scene the engine opens first; its SceneLoader picks the main scene for the screen.
constexpr const char* kFirstScene = "Start";

extern "C" void OnTerminationSignal(int) { engine::Application::Quit(); }

// Scripts act on the real input queue, screen and scene tree.
class LiveTarget final : public engine::ScriptTarget {
 public:
  void PointerDown(float x, float y) override { engine::Input::InjectPointerDown(x, y); }
  void PointerMove(float x, float y) override { engine::Input::InjectPointerMove(x, y); }
  void PointerUp(float x, float y) override { engine::Input::InjectPointerUp(x, y); }
  void Key(const std::string& name) override { engine::Input::InjectKey(name); }
  bool Screenshot(const std::string& path) override { return engine::Display::Get().Screenshot(path); }
  std::string Dump() override { return DumpScene(); }
  int screenWidth() const override { return engine::Display::Get().width(); }
  int screenHeight() const override { return engine::Display::Get().height(); }
};

}  // namespace

int RunHikaya(const CommandLine& cmd) {
  using namespace engine;
  if (!cmd.resources.empty()) Paths::SetResourcesOverride(cmd.resources);
  if (!cmd.dataDir.empty()) Paths::SetDataDirOverride(cmd.dataDir);

  if (std::string why = CheckStartOptions(cmd); !why.empty()) {
    std::fprintf(stderr, "hikaya: %s\n%s", why.c_str(), Usage());
    return 2;
  }

  // A script is read before anything starts, so a typo costs no start-up.
  std::optional<std::vector<ScriptCommand>> script;
  if (!cmd.script.empty()) {
    std::string error;
    auto text = FileIO::ReadFile(cmd.script, &error);
    if (!text) {
      std::fprintf(stderr, "hikaya: cannot read script %s: %s\n", cmd.script.c_str(), error.c_str());
      return 1;
    }
    script = ParseScript(*text, cmd.script, &error);
    if (!script) {
      std::fprintf(stderr, "hikaya: %s\n", error.c_str());
      return 1;
    }
  }

  Application::setHeadless(cmd.headless);
  Debug::OpenFileInDataFolder();
  Debug::Log("Hikaya " HIKAYA_VERSION " on " + Application::platformName() + (cmd.headless ? " (headless)" : ""));
  SettingsStore::Get().OpenInDataFolder();
  ApplyStartOptions(cmd);

  std::signal(SIGINT, OnTerminationSignal);
  std::signal(SIGTERM, OnTerminationSignal);
  std::signal(SIGHUP, OnTerminationSignal);  // the terminal closed: save like any other ending

  // Headless runs are frame-exact: a manual clock at 60 frames per second.
  if (cmd.headless) Time::SetClock(std::make_unique<ManualClock>());
  else Time::SetClock(std::make_unique<SystemClock>());

  DisplayOptions display;
  display.width = cmd.screenWidth();
  display.height = cmd.screenHeight();
  display.headless = cmd.headless;
  if (!Display::Open(display)) {
    std::fprintf(stderr, "hikaya: cannot open the display (see the log%s%s)\n",
                 Debug::filePath().empty() ? "" : " at ", Debug::filePath().c_str());
    SettingsStore::Get().Close();
    return 1;
  }
  Screen::SetSize(display.width, display.height);
  if (cmd.orientation == Orientation::Landscape) Screen::ForceOrientation(ScreenOrientation::LandscapeLeft);
  if (cmd.orientation == Orientation::Portrait) Screen::ForceOrientation(ScreenOrientation::Portrait);

  Engine::Init();
  AttachSubsystems();
  if (std::string why = ApplyStartBook(cmd); !why.empty()) {
    std::fprintf(stderr, "hikaya: %s\n", why.c_str());
    Engine::Shutdown();
    DetachSubsystems();
    Display::Close();
    SettingsStore::Get().Close();
    Debug::CloseFile();
    return 2;
  }
  Engine::Get().LoadScene(kFirstScene);

  LiveTarget target;
  std::unique_ptr<ScriptPlayer> player;
  if (script) player = std::make_unique<ScriptPlayer>(std::move(*script), target);

  long frame = 0;
  std::string sceneFailure;
  while (!Application::quitRequested() && Engine::IsRunning()) {
    if (cmd.frames && frame >= *cmd.frames) break;
    if (player && !player->BeginFrame()) break;
    Engine::Get().Step(1.0 / 60.0);
    ++frame;
    // The first scene, or the main scene it asks for, could not be built: an empty window
    // would look like a program that hangs.
    if (!Engine::IsRunning()) break;
    const std::string& shown = Engine::Get().activeScene().name();
    if ((shown.empty() || shown == kFirstScene) && !(sceneFailure = LastSceneLoadError()).empty()) break;
  }

  int exitCode = 0;
  if (!sceneFailure.empty()) {
    const std::string message = "Hikaya cannot start: " + sceneFailure;
    std::fprintf(stderr, "hikaya: %s\n", message.c_str());
    Application::ShowFatalMessage("Hikaya", message);
    exitCode = 1;
  }
  if (!cmd.screenshot.empty() && !Display::Get().Screenshot(cmd.screenshot)) exitCode = 1;
  if (player && player->failures() > 0) exitCode = 1;

  // Whatever a child did is written while every component is still alive to write it.
  if (Engine::IsRunning()) ApplicationEvents::OnQuitting().Invoke();
  // A clean exit saves the settings; the order keeps components able to write them in
  // their OnDestroy.
  if (Engine::IsRunning()) Engine::Shutdown();
  DetachSubsystems();
  Display::Close();
  SettingsStore::Get().Close();
  Debug::Log("Hikaya stopped after " + std::to_string(frame) + " frames");
  Debug::CloseFile();
  return exitCode;
}

}  // namespace hikaya
