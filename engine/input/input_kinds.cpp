// What scene data sees of the input components.

#include "engine/input/swipe_recognizer.h"
#include "engine/reflect/registry.h"

namespace engine {

HIKAYA_REFLECT(SwipeRecognizer, Behaviour) {
  kind.field("minDistance", &SwipeRecognizer::minDistance)
      .field("minVelocity", &SwipeRecognizer::minVelocity)
      .field("logSwipes", &SwipeRecognizer::logSwipes);
}

}  // namespace engine
