#include "main/wiring.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/display.h"

namespace hikaya {

void ApplyStartOptions(const CommandLine&) {}

void AttachSubsystems() {
  auto& hooks = engine::Engine::Get().hooks();
  auto previous = hooks.input;
  hooks.input = [previous] {
    engine::Input::PumpEvents();
    if (previous) previous();
  };
  engine::Display::AttachToEngine();
}

std::string DumpScene() { return "{\"objects\":[]}"; }

}  // namespace hikaya
