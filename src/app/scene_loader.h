#pragma once
// SceneLoader: sits in the first scene. On its first frame it keeps the screen awake and
// loads the main scene that fits the way the device is held: "MainScene-Landscape" only
// when the screen is landscape-left and the device is held in landscape, otherwise
// "MainScene-Portrait" (a device lying flat or of unknown orientation included).

#include "engine/core/component.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"

namespace hikaya {

class SceneLoader : public engine::Behaviour {
 public:
  // The main scene for a screen and device orientation.
  static const char* ChooseScene(engine::ScreenOrientation screen, engine::DeviceOrientation device);
  // Never sleep, log both orientations, lock the rotation to the chosen layout and load its
  // scene (replacing the current one at the end of the frame).
  void LoadScene();

 protected:
  void Start() override { LoadScene(); }
};

}  // namespace hikaya
