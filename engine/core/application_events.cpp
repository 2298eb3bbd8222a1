/*
 * Each list is a function-local static, built on first use and shared by the whole process.
 */
#include "engine/core/application_events.h"

namespace engine {

CallbackList<>& ApplicationEvents::OnQuitting() {
  static CallbackList<> list;
  return list;
}

CallbackList<>& ApplicationEvents::OnSuspending() {
  static CallbackList<> list;
  return list;
}

}  // namespace engine
