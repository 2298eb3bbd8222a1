/*
 * Builds small canvas trees and checks the geometry that comes out of them. The UIRendererTest
 * cases go through a draw list built by a UIRenderer and look at its vertices, colours, texture
 * coordinates and covered area, or read an image's quads directly with no build in between. One
 * plain test feeds the colour conversion float by float, and the last one draws through a headless
 * display and reads pixels back. Positions in a draw list are canvas units with the origin at the
 * bottom left, while quads are in the image's own units around its pivot.
 */
#include "engine/ui/ui_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/display.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::DrawList;
using ui_test::At;

class UIRendererTest : public ui_test::UITest {
 protected:
  // A null parent places the image directly under the fixture's canvas, because Make falls back to
  // canvasObject.
  engine::Image* Image(const std::string& name, engine::SceneObject* parent, ui_test::Placement p,
                       engine::Color color = engine::Color::white()) {
    auto* img = Make(name, parent, p)->AddComponent<engine::Image>();
    img->setColor(color);
    return img;
  }
  // Starts from an empty list but keeps using the fixture's one renderer, so two builds in a test
  // differ by what the test changed between them, as long as the renderer carries nothing over.
  DrawList Build() {
    DrawList list;
    renderer.Build(list);
    return list;
  }
  // Sums half the absolute cross product of each index triple. The absolute value makes winding
  // irrelevant, so a mirrored or rotated triangle still counts as positive, and overlapping
  // triangles count twice. A 10 × 10 quad gives 50 + 50 = 100; an empty list gives 0.
  static float Area(const DrawList& list) {
    float area = 0;
    for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
      glm::vec2 a = list.vertices[list.indices[i]].position, b = list.vertices[list.indices[i + 1]].position,
                c = list.vertices[list.indices[i + 2]].position;
      area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
  }
  engine::UIRenderer renderer;
};

TEST_F(UIRendererTest, DrawsInSiblingOrderAndSkipsWhatIsHidden) {
  Image("First", nullptr, At(0, 0, 10, 10), {1, 0, 0, 1});
  Image("Second", nullptr, At(0, 0, 10, 10), {0, 1, 0, 1});
  Image("Inactive", nullptr, At(0, 0, 10, 10), {0, 0, 1, 1})->gameObject()->SetActive(false);
  Image("Disabled", nullptr, At(0, 0, 10, 10), {0, 0, 1, 1})->setEnabled(false);
  // The group sits on a parent without a graphic, and the opaque image below it has to vanish
  // through the inherited alpha of 0.
  auto* faded = Make("Faded", At(0, 0, 10, 10));
  faded->AddComponent<engine::CanvasGroup>()->setAlpha(0);
  Image("UnderFaded", faded, At(0, 0, 10, 10), {0, 0, 1, 1});
  // A scale that is not a number would spread into the vertex positions, so the image is expected
  // to be left out as a whole.
  Image("Broken", nullptr, At(0, 0, 10, 10))->transform()->setLocalScale({std::nanf(""), 1, 1});

  DrawList list = Build();
  // Two visible images of four vertices each. First owns vertices 0 to 3 and Second 4 to 7, which
  // is how the checks below tell the drawing order.
  ASSERT_EQ(list.vertices.size(), 8u);
  EXPECT_EQ(list.vertices[0].color.r, 255);
  EXPECT_EQ(list.vertices[4].color.g, 255);
  EXPECT_EQ(list.vertices[0].position, glm::vec2(0, 0));
  EXPECT_EQ(list.vertices[2].position, glm::vec2(10, 10));
}

// Drawn colours round each channel to the nearest byte, halves away from zero, as lround
// does: checked where it matters, at every rounding boundary and a float either side of it,
// and outside the range.
TEST(UIRendererColour, ChannelsRoundToTheNearestByteLikeLround) {
  // Clamping comes before scaling, so infinities and huge values end at 0 or 255 and lround gets a
  // finite number. Clamp passes a NaN through, which is why that input has its own check at the
  // end rather than a place in the list.
  auto expected = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 1e30f, -1e30f, 0.0039f, 0.999f,
                               std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::denorm_min()};
  // There are 255 boundaries between 256 byte values. For k = 127 the boundary is 127.5 / 255 =
  // 0.5, which has to round up to 128.
  for (int k = 0; k < 255; ++k) {
    const float boundary = (float(k) + 0.5f) / 255.0f;
    // Walks five neighbouring floats, from two steps below the boundary to two above, because the
    // computed boundary is itself rounded and the real switch may fall next to it.
    for (float v = std::nextafter(std::nextafter(boundary, 0.0f), 0.0f); v <= std::nextafter(std::nextafter(boundary, 1.0f), 1.0f);
         v = std::nextafter(v, 1.0f))
      values.push_back(v);
  }
  for (float v : values) {
    const engine::Color32 c = engine::UIRenderer::ToColor32({v, v, v, v});
    EXPECT_EQ(int(c.r), int(expected(v))) << v;
    // Alpha must follow the same rounding as the colour channels.
    EXPECT_EQ(c.r, c.a);
  }
  EXPECT_EQ(int(engine::UIRenderer::ToColor32({std::nanf(""), 0, 0, 1}).r), 0) << "not a number draws as none";
}

TEST_F(UIRendererTest, MultipliesColourRendererAlphaTintAndGroupAlphas) {
  auto* outer = Make("Outer", At(0, 0, 100, 100));
  outer->AddComponent<engine::CanvasGroup>()->setAlpha(0.5f);
  auto* inner = Make("Inner", outer, At(0, 0, 100, 100));
  inner->AddComponent<engine::CanvasGroup>()->setAlpha(0.5f);
  auto* img = Image("Image", inner, At(0, 0, 10, 10), {1, 0.5f, 1, 0.8f});
  img->canvasRenderer()->SetAlpha(0.5f);
  img->canvasRenderer()->SetColor({0.5f, 1, 1, 1});  // a button's tint

  DrawList list = Build();
  ASSERT_EQ(list.vertices.size(), 4u);
  engine::Color32 c = list.vertices[0].color;
  // 0.5 × 255 = 127.5, and the half rounds away from zero to 128.
  EXPECT_EQ(c.r, 128);                               // 1 × 0.5
  EXPECT_EQ(c.g, 128);                               // 0.5 × 1
  // The product is 0.1, and 0.1 × 255 = 25.5 rounds to 26. Multiplying by 0.5 is exact in floating
  // point, so the order in which the renderer combines the factors cannot move this result.
  EXPECT_EQ(c.a, std::lround(0.8f * 0.125f * 255));  // 0.8 × 0.5 × 0.5 × 0.5
}

// The 100 × 100 mask is centred on the screen at (400, 300), and its 45° turn puts its corners
// 50√2, about 70.7, from there. The content is large enough to cover the diamond completely, so
// what is drawn should be exactly the mask's shape.
TEST_F(UIRendererTest, RotatedMaskClipsEveryDescendantToItsDiamond) {
  auto* maskObject = Make("Mask", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
  maskObject->AddComponent<engine::Mask>()->setShowMaskGraphic(false);
  maskObject->AddComponent<engine::Image>();
  Rt(maskObject)->setLocalEulerAngles({0, 0, 45});
  auto* holder = Make("Holder", maskObject, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto* content = Image("Content", holder, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
  Rt(content->gameObject())->setLocalEulerAngles({0, 0, -45});  // axis-aligned on screen again

  DrawList list = Build();
  // Without this the loop over the vertices would pass on an empty list.
  ASSERT_FALSE(list.vertices.empty());
  // Everything drawn lies inside the diamond |x − 400| + |y − 300| ≤ 50√2; nothing else.
  for (const auto& v : list.vertices)
    EXPECT_LE(std::abs(v.position.x - 400) + std::abs(v.position.y - 300), 50 * std::sqrt(2.0f) + 1e-2f);
  // The bound above shows that nothing sticks out; the full area shows that nothing is missing and
  // that the hidden mask graphic adds no second layer.
  EXPECT_NEAR(Area(list), 100 * 100, 1.0f);

  // A nested axis-aligned mask intersects with the rotated one.
  holder->AddComponent<engine::Mask>();
  // With a zero sizeDelta the holder's size comes from its anchors alone, so it shrinks from 100 ×
  // 100 to 50 × 100. The content moves with the holder's centre but still covers it, leaving 5000.
  Rt(holder)->setAnchorMax({0.5f, 1});  // the left half of the diamond (in its own frame)
  list = Build();
  EXPECT_NEAR(Area(list), 100 * 100 / 2, 1.0f);
}

// The quad spans x 100 to 140 and its pivot is the left edge. Flipping about the centre at 120
// keeps that span, while flipping about the pivot would move it to 60 to 100.
TEST_F(UIRendererTest, HorizontalMirrorFlipsTheGraphicAboutItsCentre) {
  auto* texture = engine::Object::Create<engine::Texture>(2, 2);
  auto* raw = Make("Raw", At(100, 100, 40, 20))->AddComponent<engine::RawImage>();
  raw->setTexture(texture);
  // Half the texture's width, so a flip within this rectangle (0 and 0.5) can be told from a flip
  // of the entire texture (0.5 and 1).
  raw->setUvRect({0, 0, 0.5f, 1});
  DrawList plain = Build();
  auto* mirror = raw->gameObject()->AddComponent<engine::HorizontalMirror>();
  DrawList flipped = Build();
  ASSERT_EQ(flipped.vertices.size(), 4u);
  for (const auto& v : flipped.vertices) {
    // The left edge now shows the right of the uv rectangle.
    if (v.position.x == 100) {
      EXPECT_EQ(v.uv.x, 0.5f);
    } else {
      EXPECT_EQ(v.position.x, 140);
      EXPECT_EQ(v.uv.x, 0.0f);
    }
  }
  EXPECT_EQ(flipped.commands[0].texture, texture);
  // Switching the component off has to rebuild the quad too, or the flipped coordinates would
  // stay.
  mirror->setEnabled(false);
  DrawList back = Build();
  for (size_t i = 0; i < back.vertices.size(); ++i) EXPECT_EQ(back.vertices[i].uv, plain.vertices[i].uv);
}

// The image is twice as wide as its mask. At 0.25 the effect keeps the left 50 of 200 units, all
// inside the mask; applied to the already clipped 100 units it would leave 25. From 0.5 upwards
// the mask is the limit.
TEST_F(UIRendererTest, MaterialEffectsShapeTheGeometryBeforeClipping) {
  auto* maskObject = Make("Mask", At(0, 0, 100, 100));
  maskObject->AddComponent<engine::Mask>()->setShowMaskGraphic(false);
  maskObject->AddComponent<engine::Image>();
  auto* image = Image("Image", maskObject, At(0, 0, 200, 100));
  auto* reveal = engine::Object::Create<engine::Material>("ProgressiveReveal");
  image->setMaterial(reveal);
  struct Case {
    float fraction;
    float area;  // what is left inside the 100 × 100 mask
  };
  const Case cases[] = {{0.25f, 50 * 100}, {0.5f, 100 * 100}, {1.0f, 100 * 100}, {0.0f, 0}};
  for (const auto& c : cases) {
    // The value is a fraction of the image's width, whatever the property's name suggests. The
    // same material is changed between builds, so the list must take the current value each time.
    reveal->SetFloat("_PixelIndex", c.fraction);
    DrawList list = Build();
    EXPECT_NEAR(Area(list), c.area, 1.0f) << c.fraction;
    for (const auto& cmd : list.commands) EXPECT_EQ(cmd.material, reveal);
  }
}

TEST_F(UIRendererTest, PreserveAspectFitsTheSpriteAccordingToThePivot) {
  auto* texture = engine::Object::Create<engine::Texture>(100, 50);
  auto* sprite = engine::Sprite::Create(texture, {0.5f, 0.5f}, "wide");
  struct Case {
    glm::vec2 size, pivot;
    glm::vec2 min, max;  // the quad in local units
  };
  // The sprite is 2:1. The tighter side sets the size, and the pivot shares out the spare room: in
  // the last case the rectangle runs from -200 to 0, the sprite is 100 wide, and 100 × 1 of spare
  // width goes to its left, giving -100 to 0.
  const Case cases[] = {
      {{100, 100}, {0.5f, 0.5f}, {-50, -25}, {50, 25}},  // letterboxed, centred
      {{100, 100}, {0, 0}, {0, 0}, {100, 50}},           // kept at the bottom
      {{200, 50}, {1, 0.5f}, {-100, -25}, {0, 25}},      // pillarboxed to the right
  };
  auto* image = Image("Image", nullptr, At(0, 0, 10, 10));
  image->setSprite(sprite);
  image->setPreserveAspect(true);
  for (const auto& c : cases) {
    auto* rt = Rt(image->gameObject());
    rt->setSizeDelta(c.size);
    rt->setPivot(c.pivot);
    // No build or layout pass runs after the setters, so quads() itself has to reflect the new
    // size and pivot.
    const auto& q = image->quads().at(0);
    EXPECT_EQ(q.v[0].position, c.min) << c.size.x << " pivot " << c.pivot.x;
    EXPECT_EQ(q.v[2].position, c.max) << c.size.x << " pivot " << c.pivot.x;
  }
}

TEST_F(UIRendererTest, SlicedImagesKeepTheirEdgesAndStretchOnlyTheMiddle) {
  // A 100 × 50 sprite with edges of 20 px left and right, 10 px top and bottom.
  auto* texture = engine::Object::Create<engine::Texture>(100, 50);
  auto* sprite = engine::Sprite::Create(texture, {0.5f, 0.5f}, "panel");
  struct Case {
    const char* what;
    glm::vec2 size;
    float scale;
    size_t quads;
    float xs[4], ys[4];  // the cuts, in local units (pivot at the centre)
  };
  // At scale 1 the left cut is -200 + 20 = -180; at 0.5 it is -200 + 10 = -190. In the 20 wide
  // case the two edges want 40, so each shrinks by 20 / 40 to 10 and both inner cuts meet at 0.
  // That leaves 2 × 3 quads instead of 3 × 3, and the vertical edges keep their 10.
  const Case cases[] = {
      {"wide strip", {400, 50}, 1.0f, 9, {-200, -180, 180, 200}, {-25, -15, 15, 25}},
      {"edges drawn at half their pixels", {400, 50}, 0.5f, 9, {-200, -190, 190, 200}, {-25, -20, 20, 25}},
      // Narrower than both edges: they shrink in proportion and the middle column vanishes.
      {"narrower than its edges", {20, 50}, 1.0f, 6, {-10, 0, 0, 10}, {-25, -15, 15, 25}},
  };
  auto* image = Image("Image", nullptr, At(0, 0, 10, 10));
  image->setSprite(sprite);
  image->setSliceBorder({20, 10, 20, 10});
  Rt(image->gameObject())->setPivot({0.5f, 0.5f});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    image->setSlicePixelScale(c.scale);
    Rt(image->gameObject())->setSizeDelta(c.size);
    const auto& quads = image->quads();
    ASSERT_EQ(quads.size(), c.quads);
    // The first quad is the bottom-left corner, the last the top-right one; the corners map to
    // the sprite's own corner pixels whatever the size.
    EXPECT_EQ(quads.front().v[0].position, glm::vec2(c.xs[0], c.ys[0]));
    EXPECT_EQ(quads.front().v[2].position, glm::vec2(c.xs[1], c.ys[1]));
    EXPECT_EQ(quads.back().v[0].position, glm::vec2(c.xs[2], c.ys[2]));
    EXPECT_EQ(quads.back().v[2].position, glm::vec2(c.xs[3], c.ys[3]));
    EXPECT_EQ(quads.front().v[0].uv, glm::vec2(0.0f, 0.0f));
    // 20 / 100 across and 10 / 50 up are both 0.2. The value holds in the shrunken cases as well:
    // an edge is squeezed, not cropped.
    EXPECT_EQ(quads.front().v[2].uv, glm::vec2(0.2f, 0.2f));
    EXPECT_EQ(quads.back().v[2].uv, glm::vec2(1.0f, 1.0f));
  }
  // Aspect fitting wins over slicing: one quad.
  image->setPreserveAspect(true);
  EXPECT_EQ(image->quads().size(), 1u);
}

TEST_F(UIRendererTest, ReadBackShowsTheDrawnUIHeadless) {
  engine::DisplayOptions options;
  options.width = 800;
  options.height = 600;
  options.headless = true;
  ASSERT_TRUE(engine::Display::Open(options));
  auto* maskObject = Make("Mask", At(100, 100, 200, 200));
  maskObject->AddComponent<engine::Mask>()->setShowMaskGraphic(false);
  maskObject->AddComponent<engine::Image>();
  // Covers 50 to 450 on both axes, so the two outside points read below, at y 50 and at x 50,
  // would be red if the mask did not clip.
  Image("Red", maskObject, At(-50, -50, 400, 400), {1, 0, 0, 1});

  auto& display = engine::Display::Get();
  // Clearing to black makes a red channel of 0 mean that nothing was drawn there.
  display.BeginFrame({0, 0, 0, 255});
  engine::UISystem::Draw();
  std::vector<engine::Color32> pixels;
  // Top-left origin for read-back: screen y 200 (inside) is row 399; y 50 (outside) row 549.
  ASSERT_TRUE(display.ReadTargetPixels(200, 399, 1, 1, pixels));
  EXPECT_EQ(pixels[0].r, 255);
  EXPECT_EQ(pixels[0].g, 0);
  ASSERT_TRUE(display.ReadTargetPixels(200, 549, 1, 1, pixels));
  EXPECT_EQ(pixels[0].r, 0);
  ASSERT_TRUE(display.ReadTargetPixels(50, 399, 1, 1, pixels));
  EXPECT_EQ(pixels[0].r, 0);
  engine::Display::Close();
}

}  // namespace
