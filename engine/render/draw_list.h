#pragma once
// The contract between the UI layer and the renderer: the UI tree is turned into one list
// of textured, coloured triangles per frame (already clipped against masks, already in
// screen space), which the renderer draws in order.
//
// Coordinates are canvas world units = screen pixels with the origin at the BOTTOM-LEFT of
// the screen and y up (pointer positions use the same space); the renderer flips y.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Texture;
class Material;

struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;

  friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

struct DrawVertex {
  glm::vec2 position;  // screen pixels, origin bottom-left, y up
  glm::vec2 uv;        // texture coordinates, (0,0) bottom-left of the texture, y up
  Color32 color;       // tint × graphic colour × render alpha × canvas-group alpha
};

// A run of triangles sharing one texture and material. Indices refer to DrawList::vertices.
struct DrawCommand {
  const Texture* texture = nullptr;    // null draws plain colour
  const Material* material = nullptr;  // null: the default material
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct DrawList {
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;
  std::vector<DrawCommand> commands;

  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  // Appends a convex polygon (a clipped quad) as a triangle fan, merging into the last
  // command when texture and material are the same.
  void addPolygon(const DrawVertex* polygon, int count, const Texture* texture, const Material* material);
  // Appends another list's triangles after these, in order.
  void append(const DrawList& other);
};

}  // namespace engine
