#pragma once
// Plugs the UI into the engine's frame: pointer dispatch in the input hook, canvas sizing
// and the layout pass in the layout hook, and the draw list handed to the display in the
// draw hook. Each is added after whatever the hook already does.

#include "engine/render/draw_list.h"

namespace engine {

class UISystem {
 public:
  static void AttachToEngine();

  // The three frame steps, callable on their own (tests, tools).
  static void ProcessInput();
  static void RunLayout();
  static void Draw();

  // The list the last Draw built (kept for read-back and dumps).
  static const DrawList& lastDrawList();
};

}  // namespace engine
