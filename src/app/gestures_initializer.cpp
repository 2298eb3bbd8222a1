/*
 * Clones one gesture template into a process-wide reference on Awake, then destroys its own object
 * whether or not a copy was made. Later instances that find the reference filled go straight to
 * the destroy.
 */
#include "src/app/gestures_initializer.h"

#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "src/util/utiles.h"

namespace hikaya {

namespace {
// Built on first use, so it does not depend on the order in which statics are initialised across
// files.
engine::Ref<engine::SceneObject>& Made() {
  static engine::Ref<engine::SceneObject> made;
  return made;
}
}  // namespace

engine::SceneObject* GesturesInitializer::Recognizer() { return Made().get(); }

void GesturesInitializer::Awake() {
  // Tests the reference itself, so a missing template or a failed clone leaves the next instance
  // free to try again.
  if (!Made()) {
    engine::SceneObject* source = engine::Application::isEditor() ? editorGestures.get() : androidGestures.get();
    if (source) {
      engine::Debug::Log("GesturesInitializer: gestures from " + source->name(), this);
      engine::SceneObject* copy = UTILES::Clone(source);
      if (copy) {
        copy->setName(source->name());
        copy->SetActive(true);
        if (makePersistent) engine::Object::DontDestroyOnLoad(copy);
        Made() = copy;
      }
    } else {
      engine::Debug::LogWarning("GesturesInitializer: no gesture template for this platform", this);
    }
  }
  engine::Object::Destroy(gameObject());
}

HIKAYA_REFLECT(GesturesInitializer, engine::Behaviour) {
  kind.field("editorGestures", &GesturesInitializer::editorGestures)
      .field("desktopGestures", &GesturesInitializer::desktopGestures)
      .field("iosGestures", &GesturesInitializer::iosGestures)
      .field("androidGestures", &GesturesInitializer::androidGestures)
      .field("makePersistent", &GesturesInitializer::makePersistent);
}

}  // namespace hikaya
