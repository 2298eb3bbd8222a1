#pragma once
// Turns the UI trees into one draw list per frame.
//
// Root canvases draw in ascending sorting order (ties in hierarchy order); inside a canvas
// objects draw depth first in sibling order, each object's graphics before its children,
// so later siblings cover earlier ones. Inactive objects are skipped with their subtree;
// a disabled graphic is skipped alone. A canvas group at alpha 0 hides its subtree.

#include <vector>

#include "engine/render/clip.h"
#include "engine/render/draw_list.h"
#include "engine/render/material.h"
#include "engine/ui/graphic.h"

namespace engine {

class Canvas;
class SceneObject;

class UIRenderer {
 public:
  // Clears `out` and fills it with every root canvas of the engine.
  void Build(DrawList& out);
  // Appends one canvas's subtree.
  void BuildCanvas(Canvas* canvas, DrawList& out);

  // Root canvases in drawing order.
  static void RootCanvases(std::vector<Canvas*>& out);
  static Color32 ToColor32(Color c);

 private:
  void drawNode(SceneObject* object, float alpha, DrawList& out);
  void drawGraphic(Graphic* graphic, float alpha, DrawList& out);

  // Scratch kept across frames so a steady frame allocates nothing.
  ClipStack clips_;
  PolygonBatch batch_;
  std::vector<UIQuad> effectQuads_;
  std::vector<Canvas*> canvases_;
};

}  // namespace engine
