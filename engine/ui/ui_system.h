#pragma once
// Plugs the UI into the engine's frame: pointer dispatch in the input hook, canvas sizing
// and the layout pass in the layout hook, and the draw list handed to the display in the
// draw hook. Each is added after whatever the hook already does.

#include <vector>

#include "engine/render/draw_list.h"
#include "engine/ui/event_system.h"

namespace engine {

class UISystem {
 public:
  // Also makes the input layer's pointer and touches the event system's pointer source.
  // The input hook must pump events before the UI dispatches: attach after Input's pump
  // (or let the pump run first inside the same hook).
  static void AttachToEngine();
  // The pointer source AttachToEngine installs: this frame's touches, or the mouse.
  static void InputPointers(std::vector<PointerSample>& out);

  // The three frame steps, callable on their own (tests, tools).
  static void ProcessInput();
  static void RunLayout();
  static void Draw();

  // The list the last Draw built (kept for read-back and dumps).
  static const DrawList& lastDrawList();
};

}  // namespace engine
