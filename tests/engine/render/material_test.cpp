/*
 * Exercises a material's stored values, cloning and JSON loading, then what it does to geometry.
 * The geometry tests set a float and perhaps a keyword, pass a rectangle's corners and a matching
 * quad through `ApplyMaterial` into an empty `PolygonBatch`, and measure what comes out. `Bounds`
 * shows where the remaining shape lies, and `Area` shows how much of it remains. The engine and
 * display start and stop around each test in the base fixture.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/log.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::RenderTest;

class MaterialTest : public RenderTest {
 protected:
  // A 100×50 graphic at (10, 20), unrotated; and one quad covering it.
  const GraphicCorners corners{glm::vec2{10, 20}, glm::vec2{10, 70}, glm::vec2{110, 70}, glm::vec2{110, 20}};
  // Lists its corners in the same order as `corners`: bottom left, top left, top right, bottom
  // right. Texture coordinates run from 0 to 1 rightwards and upwards.
  const DrawVertex quad[4] = {
      {{10, 20}, {0, 0}, {}}, {{10, 70}, {0, 1}, {}}, {{110, 70}, {1, 1}, {}}, {{110, 20}, {1, 0}, {}}};

  static glm::vec4 Bounds(const PolygonBatch& b) {  // min x, min y, max x, max y
    // The limits start inside out, so the first vertex replaces all four. An empty batch returns
    // them unchanged, with each minimum above its maximum.
    glm::vec4 r{1e9f, 1e9f, -1e9f, -1e9f};
    for (auto& v : b.vertices)
      r = {std::min(r.x, v.position.x), std::min(r.y, v.position.y), std::max(r.z, v.position.x),
           std::max(r.w, v.position.y)};
    return r;
  }
  // Applies the shoelace formula to each polygon in turn; their vertices lie back to back,
  // `counts` giving each one's length. For `quad` the cross products are 500, -7000, -5500 and
  // 2000, which sum to -10000 and give an area of 5000.
  static float Area(const PolygonBatch& b) {
    float total = 0;
    size_t at = 0;
    for (int count : b.counts) {
      float a = 0;
      for (int i = 0; i < count; ++i) {
        // The remainder joins the last corner back to the first; without it the outline would stay
        // open.
        auto p = b.vertices[at + size_t(i)].position, q = b.vertices[at + size_t((i + 1) % count)].position;
        a += p.x * q.y - p.y * q.x;
      }
      // Taking the absolute value per polygon keeps pieces wound in opposite directions from
      // cancelling out.
      total += std::fabs(a) * 0.5f;
      at += size_t(count);
    }
    return total;
  }
};

TEST_F(MaterialTest, PropertiesAndKeywords) {
  Material m;
  EXPECT_FALSE(m.HasProperty("_Level"));
  // An unset float reads as zero, so only `HasProperty` tells it from one set to zero.
  EXPECT_EQ(m.GetFloat("_Level"), 0.0f);
  m.SetFloat("_Level", 0.25f);
  EXPECT_TRUE(m.HasProperty("_Level"));
  EXPECT_EQ(m.GetFloat("_Level"), 0.25f);

  m.EnableKeyword("LEFT_DIR");
  m.EnableKeyword("TOP_DIR");
  m.EnableKeyword("LEFT_DIR");  // already on: no duplicate
  EXPECT_EQ(m.shaderKeywords(), (std::vector<std::string>{"LEFT_DIR", "TOP_DIR"}));
  m.DisableKeyword("LEFT_DIR");
  m.DisableKeyword("RIGHT_DIR");  // not on: nothing happens
  EXPECT_FALSE(m.IsKeywordEnabled("LEFT_DIR"));
  EXPECT_TRUE(m.IsKeywordEnabled("TOP_DIR"));
}

TEST_F(MaterialTest, ClonesAreIndependent) {
  auto* original = Object::Create<Material>("Dissolve", "Panel");
  original->SetFloat("_Level", 0.5f);
  original->EnableKeyword("LEFT_DIR");
  Material* copy = original->Clone();
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->name(), "Panel");
  EXPECT_EQ(copy->effect(), "Dissolve");
  EXPECT_EQ(copy->GetFloat("_Level"), 0.5f);
  // Changing the copy after cloning shows that neither the floats nor the keywords are shared.
  copy->SetFloat("_Level", 0.9f);
  copy->DisableKeyword("LEFT_DIR");
  EXPECT_EQ(original->GetFloat("_Level"), 0.5f);
  EXPECT_TRUE(original->IsKeywordEnabled("LEFT_DIR"));
}

TEST_F(MaterialTest, DataFileDescriptionsAndTheirErrors) {
  std::string error;
  // The text holds a `//` comment on purpose: material files must be accepted with them.
  Material* m = Material::FromJson(R"({"effect": "ProgressiveReveal", // reveal
                                       "floats": {"_PixelIndex": 0.5}, "keywords": ["TOP_DIR"]})",
                                   "Reveal.material", &error);
  ASSERT_NE(m, nullptr) << error;
  EXPECT_EQ(m->GetFloat("_PixelIndex"), 0.5f);
  EXPECT_TRUE(m->IsKeywordEnabled("TOP_DIR"));

  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"([])", "M: expected an object"},
      {R"({"effect": "Glow"})", "M: unknown effect \"Glow\""},
      {R"({"floats": {"_Level": "high"}})", "M: float \"_Level\" must be a number"},
      {R"({"keywords": "LEFT_DIR"})", "M: \"keywords\" must be an array of texts"},
  };
  for (const Case& c : cases) {
    // Cleared so that a message left by the previous case cannot satisfy this one.
    error.clear();
    EXPECT_EQ(Material::FromJson(c.json, "M", &error), nullptr) << c.json;
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(Material::FromJson("{", "M", &error), nullptr);
  // For malformed JSON only the source name is required in the message, not its exact wording.
  EXPECT_NE(error.find("M"), std::string::npos);
}

TEST_F(MaterialTest, DefaultOrNoMaterialPassesGeometryThrough) {
  // The casts give both entries one type, which the braced list needs for its element type to be
  // deduced.
  for (const Material* m :
       {static_cast<const Material*>(nullptr), static_cast<const Material*>(Material::Default())}) {
    PolygonBatch out;
    ApplyMaterial(m, corners, quad, 4, out);
    ASSERT_EQ(out.polygonCount(), 1);
    EXPECT_EQ(out.vertices[2].position, quad[2].position);
  }
}

TEST_F(MaterialTest, RevealShowsTheFractionFromTheKeywordsEdge) {
  struct Case {
    const char* keyword;  // empty: none set
    float pixelIndex;
    glm::vec4 bounds;  // of what is shown
  };
  // The fraction applies to the side the keyword names: a quarter of the width 100 is 25, so
  // LEFT_DIR ends at 10 + 25 = 35 and RIGHT_DIR starts at 110 - 25 = 85. Half the height 50 puts
  // the TOP_DIR cut at 70 - 25 = 45.
  const Case cases[] = {
      {"LEFT_DIR", 0.25f, {10, 20, 35, 70}}, {"RIGHT_DIR", 0.25f, {85, 20, 110, 70}},
      {"TOP_DIR", 0.5f, {10, 45, 110, 70}},  {"BOTTOM_DIR", 0.5f, {10, 20, 110, 45}},
      {"", 0.5f, {10, 20, 60, 70}},           // no keyword reads as LEFT_DIR
      {"LEFT_DIR", 3.0f, {10, 20, 110, 70}},  // clamped: all shown
  };
  for (const Case& c : cases) {
    Material m("ProgressiveReveal");
    if (*c.keyword) m.EnableKeyword(c.keyword);
    m.SetFloat("_PixelIndex", c.pixelIndex);
    PolygonBatch out;
    ApplyMaterial(&m, corners, quad, 4, out);
    ASSERT_EQ(out.polygonCount(), 1) << c.keyword;
    glm::vec4 b = Bounds(out);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], c.bounds[i], 1e-3f) << c.keyword << " bound " << i;
  }
  // At zero no polygon may be emitted at all, not even an empty sliver, so there are no bounds to
  // compare.
  Material hidden("ProgressiveReveal");
  hidden.SetFloat("_PixelIndex", 0);
  PolygonBatch out;
  ApplyMaterial(&hidden, corners, quad, 4, out);
  EXPECT_EQ(out.polygonCount(), 0);
}

TEST_F(MaterialTest, RevealFollowsARotatedGraphic) {
  // The same graphic turned a quarter turn: its left edge now lies at the bottom.
  const GraphicCorners turned{glm::vec2{0, 0}, glm::vec2{-50, 0}, glm::vec2{-50, 100}, glm::vec2{0, 100}};
  const DrawVertex turnedQuad[4] = {
      {{0, 0}, {0, 0}, {}}, {{-50, 0}, {0, 1}, {}}, {{-50, 100}, {1, 1}, {}}, {{0, 100}, {1, 0}, {}}};
  Material m("ProgressiveReveal");
  m.EnableKeyword("LEFT_DIR");
  m.SetFloat("_PixelIndex", 0.25f);
  PolygonBatch out;
  ApplyMaterial(&m, turned, turnedQuad, 4, out);
  glm::vec4 b = Bounds(out);
  // The width now runs up the y axis for 100 units, so a quarter of it spans y from 0 to 25. A cut
  // made along the screen's x axis would leave the top at 100.
  EXPECT_NEAR(b.y, 0, 1e-3f);
  EXPECT_NEAR(b.w, 25, 1e-3f);
}

TEST_F(MaterialTest, DissolveRemovesMoreTilesAsTheLevelRises) {
  Material m("Dissolve");
  // Starts far above the full area of 5000, so the first level passes the comparison with its
  // predecessor.
  float previous = 1e9f;
  for (float level : {0.0f, 0.3f, 0.6f, 0.9f, 1.0f}) {
    m.SetFloat("_Level", level);
    PolygonBatch out;
    ApplyMaterial(&m, corners, quad, 4, out);
    // Visible amount: area weighted by the alpha the tiles keep.
    float visible = 0;
    size_t at = 0;
    for (int count : out.counts) {
      // Each polygon gets a batch of its own so that `Area` measures it alone and its alpha can
      // weight it. The first vertex's alpha stands for the whole polygon.
      PolygonBatch one;
      one.add(out.vertices.data() + at, count);
      visible += Area(one) * float(out.vertices[at].color.a) / 255.0f;
      at += size_t(count);
    }
    if (level == 0.0f) {
      EXPECT_NEAR(visible, 5000, 1e-2f);
    }
    if (level == 1.0f) {
      EXPECT_EQ(out.polygonCount(), 0);
    }
    // The small allowance absorbs rounding and also lets two neighbouring levels show equal
    // amounts.
    EXPECT_LT(visible, previous + 1e-3f) << level;
    if (level > 0 && level < 1) {
      EXPECT_GT(visible, 0) << level;
      EXPECT_LT(visible, 5000) << level;
    }
    previous = visible;
  }
  // The same level cuts the same tiles every time.
  m.SetFloat("_Level", 0.5f);
  PolygonBatch a, b;
  ApplyMaterial(&m, corners, quad, 4, a);
  ApplyMaterial(&m, corners, quad, 4, b);
  EXPECT_EQ(a.counts, b.counts);
}

}  // namespace
}  // namespace engine
