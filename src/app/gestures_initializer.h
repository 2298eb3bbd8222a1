#pragma once
// GesturesInitializer: makes the process's gesture recogniser once, from the template for
// the platform it runs on, and removes itself. Every main scene carries one; only the
// first start creates the recogniser, which then survives scene loads.
//
// The desktop and iOS templates are kept for scene data but, as on every platform but the
// scene editor, the Android template is the one cloned: the gestures are a phone's.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace hikaya {

class GesturesInitializer : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> editorGestures;
  engine::Ref<engine::SceneObject> desktopGestures;
  engine::Ref<engine::SceneObject> iosGestures;
  engine::Ref<engine::SceneObject> androidGestures;
  bool makePersistent = true;  // the recogniser survives scene loads

  // The recogniser this process made, while it lives.
  static engine::SceneObject* Recognizer();

 protected:
  void Awake() override;
};

}  // namespace hikaya
