/*
 * Feeds polygons of several sizes to a DrawList and checks how they are triangulated and grouped
 * into commands.
 */
#include "engine/render/draw_list.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DrawList, PolygonsBecomeFansAndShareACommandWhileTextureAndMaterialMatch) {
  DrawList list;
  DrawVertex quad[4] = {};
  DrawVertex pentagon[5] = {};
  // Only distinct identities: no Texture lives at these addresses, so they must not be
  // dereferenced.
  const auto* a = reinterpret_cast<const Texture*>(0x10);
  const auto* b = reinterpret_cast<const Texture*>(0x20);
  list.addPolygon(quad, 4, a, nullptr);
  list.addPolygon(pentagon, 5, a, nullptr);
  list.addPolygon(quad, 4, b, nullptr);
  list.addPolygon(quad, 2, b, nullptr);  // not a polygon: ignored

  // A fan of n vertices has n - 2 triangles: 6 indices for a quad, 9 for the pentagon.
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_EQ(list.commands[0].indexCount, 6u + 9u);
  EXPECT_EQ(list.commands[1].firstIndex, 15u);
  EXPECT_EQ(list.commands[1].indexCount, 6u);
  EXPECT_EQ(list.vertices.size(), 13u);
  // The pentagon's fan starts at its first vertex (index 4).
  EXPECT_EQ((std::vector<int>(list.indices.begin() + 6, list.indices.begin() + 15)),
            (std::vector<int>{4, 5, 6, 4, 6, 7, 4, 7, 8}));
}

}  // namespace
}  // namespace engine
