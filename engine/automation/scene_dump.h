#pragma once
// The scene tree as JSON, for automation scripts and end-to-end tests.
//
//   {"scene": "MainScene-Landscape", "screen": [1280, 800], "objects": [
//     {"path": "Canvas/Reader/Page", "active": true, "rect": [x, y, w, h],
//      "components": ["RectTransform", "Text"], "text": "5/24",
//      "sprite": "...", "texture": "english/series1/RedKite/1_Page_05",
//      "wired": ["onClick -> Flipper.BookFlipper.NextPage", ...]}, ...]}
//
// One entry per scene object, depth first in sibling order; objects hidden from the
// hierarchy (the template holder) are left out. "rect" is the screen rectangle in pixels
// with the origin at the top left (the bounding box of the world corners); objects without
// a UI rectangle have none. "wired" lists, for buttons and event triggers, each event with
// the object, kind and method its persistent listeners call.

#include <string>

namespace engine {

std::string DumpSceneJson(int screenHeight);

// A component's kind name as the dump shows it: its registered kind name, else the C++
// class name without namespaces.
std::string KindName(const class Object& object);

}  // namespace engine
