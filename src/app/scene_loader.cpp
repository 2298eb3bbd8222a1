/*
 * Picks a main scene from two orientation readings, switches off autorotation to the other layout,
 * sets the screen orientation and asks the engine for the scene. The choice itself touches no
 * engine state, so it can be called alone with any pair of values.
 */
#include "src/app/scene_loader.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "src/app/app_controller.h"

namespace hikaya {

using engine::DeviceOrientation;
using engine::Screen;
using engine::ScreenOrientation;

// Both conditions must hold. A LandscapeLeft screen with a LandscapeRight device gives the
// landscape scene; a LandscapeRight screen gives the portrait one however the device is held.
const char* SceneLoader::ChooseScene(ScreenOrientation screen, DeviceOrientation device) {
  const bool deviceLandscape = device == DeviceOrientation::LandscapeLeft || device == DeviceOrientation::LandscapeRight;
  return screen == ScreenOrientation::LandscapeLeft && deviceLandscape ? AppController::kLandscapeScene
                                                                        : AppController::kPortraitScene;
}

void SceneLoader::LoadScene() {
  Screen::setSleepTimeout(engine::SleepTimeout::NeverSleep);
  const DeviceOrientation device = engine::Input::deviceOrientation();
  const ScreenOrientation screen = Screen::orientation();
  engine::Debug::Log(std::string("Device orientation: ") + engine::ToString(device), this);
  engine::Debug::Log(std::string("Screen orientation: ") + engine::ToString(screen), this);

  // Held as a std::string so that the comparison below is by text, not by pointer.
  const std::string scene = ChooseScene(screen, device);
  if (scene == AppController::kLandscapeScene) {
    Screen::setAutorotateToPortrait(false);
    Screen::setAutorotateToPortraitUpsideDown(false);
    Screen::setOrientation(ScreenOrientation::LandscapeLeft);
  } else {
    Screen::setAutorotateToLandscapeLeft(false);
    Screen::setAutorotateToLandscapeRight(false);
    Screen::setOrientation(ScreenOrientation::Portrait);
  }
  engine::Engine::Get().LoadScene(scene);
}

HIKAYA_REFLECT(SceneLoader, engine::Behaviour) { kind.method("LoadScene", &SceneLoader::LoadScene); }

}  // namespace hikaya
