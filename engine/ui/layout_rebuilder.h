#pragma once
// The layout pass: layout controllers (grid layouts) place their children once per frame
// when something marked them, horizontally for the whole subtree first, then vertically,
// parents before children, so a child's own layout sees its final size.

#include <vector>

#include "engine/core/object.h"

namespace engine {

class RectTransform;

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

class LayoutRebuilder {
 public:
  // Queues the outermost active layout controller at or above `rect` (the rect itself
  // when none is above) for the next layout pass.
  static void MarkLayoutForRebuild(RectTransform* rect);
  // Lays out the controllers in `rect`'s subtree now.
  static void ForceRebuildLayoutImmediate(RectTransform* rect);
  // Runs the queued rebuilds (the engine's layout hook). Marks made while it runs wait for
  // the next pass, so a controller cannot keep the pass going forever.
  static void RunPending();
  static int pendingCount();
  static void Clear();
};

}  // namespace engine
