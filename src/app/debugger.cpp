/*
 * Turns engine lifecycle callbacks into optional log lines. Each callback passes its own switch
 * and point name to one shared helper, which returns before building any text when the switch is
 * off. The switches are registered by name, so they can be set as fields.
 */
#include "src/app/debugger.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

namespace hikaya {

void Debugger::log(bool on, const char* point, const char* suffix) const {
  if (!on) return;
  engine::Debug::Log("======================== " + gameObject()->name() + " " + point + suffix, this);
}

void Debugger::Awake() { log(logAwake, "Awake"); }
void Debugger::Start() { log(logStart, "Start"); }
void Debugger::OnEnable() { log(logEnable, "OnEnable"); }
void Debugger::OnDisable() { log(logDisable, "OnDisable"); }
void Debugger::OnDestroy() { log(logDestroy, "OnDestroy"); }
void Debugger::OnLevelWasLoaded(int /*level*/) {
  // The scene name is fetched even with the switch off; its characters stay valid until log
  // returns.
  log(logLevelLoaded, "OnLevelWasLoaded ", engine::Engine::Get().activeScene().name().c_str());
}

HIKAYA_REFLECT(Debugger, engine::Behaviour) {
  kind.field("logAwake", &Debugger::logAwake)
      .field("logStart", &Debugger::logStart)
      .field("logEnable", &Debugger::logEnable)
      .field("logDisable", &Debugger::logDisable)
      .field("logDestroy", &Debugger::logDestroy)
      .field("logLevelLoaded", &Debugger::logLevelLoaded);
}

}  // namespace hikaya
