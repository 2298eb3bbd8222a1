/*
 * Turns convex polygons into triangles over one shared vertex array, with commands marking runs of
 * indices in draw order. Both methods only add at the end, so indices already stored stay valid.
 */
#include "engine/render/draw_list.h"

namespace engine {

void DrawList::addPolygon(const DrawVertex* polygon, int count, const Texture* texture,
                          const Material* material) {
  if (!polygon || count < 3) return;
  const int base = int(vertices.size());
  vertices.insert(vertices.end(), polygon, polygon + count);
  // A run can grow only if it ends exactly where the next index goes.
  if (commands.empty() || commands.back().texture != texture || commands.back().material != material ||
      commands.back().firstIndex + commands.back().indexCount != indices.size()) {
    commands.push_back({texture, material, uint32_t(indices.size()), 0});
  }
  // Four vertices give (0,1,2) and (0,2,3): 3 * (4 - 2) = 6 indices.
  for (int i = 1; i + 1 < count; ++i) {
    indices.push_back(base);
    indices.push_back(base + i);
    indices.push_back(base + i + 1);
  }
  commands.back().indexCount += uint32_t(3 * (count - 2));
}

void DrawList::append(const DrawList& other) {
  const int base = int(vertices.size());
  const uint32_t firstIndex = uint32_t(indices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  for (int i : other.indices) indices.push_back(i + base);
  for (DrawCommand c : other.commands) {
    c.firstIndex += firstIndex;
    commands.push_back(c);
  }
}

}  // namespace engine
