/*
 * Checks how a canvas maps its units to screen pixels, how a scaler derives the factor from a
 * reference resolution, and how canvas groups combine down the tree. The canvas and its object
 * come from the fixture, with a screen of 800 by 600. Dividing the screen size by the scale factor
 * gives the canvas rectangle, and most expectations here follow from that.
 */
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/log.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::CanvasScaler;

class CanvasTest : public ui_test::UITest {};

TEST_F(CanvasTest, CoversTheScreenInPixelsAtAnyScaleFactor) {
  const float factors[] = {1.0f, 2.0f, 0.5f};
  for (float f : factors) {
    canvas->setScaleFactor(f);
    auto* rt = Rt(canvasObject);
    EXPECT_FLOAT_EQ(rt->rect().width, 800 / f) << f;
    EXPECT_FLOAT_EQ(rt->rect().height, 600 / f) << f;
    glm::vec3 c[4];
    // At factor 2 the rectangle is 400 by 300 units, yet the world corners still span 800 by 600
    // pixels. Corners 0 and 2 are opposite each other, so these two fix the whole area.
    rt->GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, 0, 1e-3f) << f;
    EXPECT_NEAR(c[0].y, 0, 1e-3f) << f;
    EXPECT_NEAR(c[2].x, 800, 1e-3f) << f;
    EXPECT_NEAR(c[2].y, 600, 1e-3f) << f;
  }
  // A screen change is followed by the next update.
  engine::Canvas::SetScreenSize({1024, 768});
  // The loop left the factor at 0.5; back at 1 a unit equals a pixel and the width reads 1024.
  canvas->setScaleFactor(1);
  EXPECT_EQ(Rt(canvasObject)->rect().width, 1024);
}

TEST_F(CanvasTest, RefusesANonPositiveScaleFactor) {
  engine::LogCapture log;
  // A factor of 0 would mean dividing the screen size by zero, so the old factor stays and the
  // refusal is logged.
  canvas->setScaleFactor(0);
  EXPECT_EQ(canvas->scaleFactor(), 1);
  EXPECT_TRUE(log.contains("UI: canvas scale factor must be positive"));
}

TEST_F(CanvasTest, ScalerComputesTheFactorFromTheReferenceResolution) {
  struct Case {
    CanvasScaler::ScaleMode mode;
    float match;
    glm::vec2 screen;
    float expected;
  };
  // The blend averages logarithms of the two ratios. For 1600 by 600 they are 2 and 1, giving the
  // square root of 2. For 1600 by 300 they are 2 and 0.5, which cancel to 1 where a plain average
  // would give 1.25.
  const Case cases[] = {
      {CanvasScaler::ScaleMode::ScaleWithScreenSize, 0, {1600, 1200}, 2},
      {CanvasScaler::ScaleMode::ScaleWithScreenSize, 0, {1600, 600}, 2},  // follows the width
      {CanvasScaler::ScaleMode::ScaleWithScreenSize, 1, {1600, 600}, 1},  // follows the height
      {CanvasScaler::ScaleMode::ScaleWithScreenSize, 0.5f, {1600, 600}, std::sqrt(2.0f)},
      {CanvasScaler::ScaleMode::ScaleWithScreenSize, 0.5f, {1600, 300}, 1},  // logarithmic blend
      {CanvasScaler::ScaleMode::ConstantPixelSize, 0, {1600, 1200}, 1.5f},
  };
  auto* scaler = canvasObject->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {800, 600};
  scaler->scaleFactor = 1.5f;
  for (const auto& c : cases) {
    scaler->uiScaleMode = c.mode;
    scaler->matchWidthOrHeight = c.match;
    EXPECT_NEAR(scaler->ComputeScaleFactor(c.screen), c.expected, 1e-5f) << c.screen.x << "x" << c.screen.y;
  }

  // Applied to the canvas: its rectangle is then the reference size.
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->matchWidthOrHeight = 0;
  engine::Canvas::SetScreenSize({1600, 1200});
  scaler->Apply();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
  EXPECT_FLOAT_EQ(Rt(canvasObject)->rect().width, 800);
  EXPECT_FLOAT_EQ(Rt(canvasObject)->rect().height, 600);
}

TEST_F(CanvasTest, GroupsMultiplyDownTheTreeUntilOneIgnoresItsParents) {
  auto* outer = Make("Outer", ui_test::At(0, 0, 10, 10));
  auto* middle = Make("Middle", outer, ui_test::At(0, 0, 10, 10));
  auto* inner = Make("Inner", middle, ui_test::At(0, 0, 10, 10));
  auto* g1 = outer->AddComponent<engine::CanvasGroup>();
  auto* g2 = middle->AddComponent<engine::CanvasGroup>();
  g1->setAlpha(0.5f);
  g2->setAlpha(0.5f);
  g1->blocksRaycasts = false;
  g2->interactable = false;
  // Alphas multiply, 0.5 * 0.5, while for the flags one false group on the way up is enough.
  // Nothing flows upward, so the outer object stays interactable.
  EXPECT_FLOAT_EQ(engine::CanvasGroup::GroupAlpha(inner), 0.25f);
  EXPECT_FALSE(engine::CanvasGroup::BlocksRaycasts(inner));
  EXPECT_FALSE(engine::CanvasGroup::AllowsInteraction(inner));
  EXPECT_TRUE(engine::CanvasGroup::AllowsInteraction(outer));

  g2->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(engine::CanvasGroup::GroupAlpha(inner), 0.5f);
  EXPECT_TRUE(engine::CanvasGroup::BlocksRaycasts(inner));
  // Disabling the group also cancels its ignoreParentGroups, so the 0.5 below now comes from the
  // outer group instead of this one.
  g2->setEnabled(false);  // a disabled group has no say
  EXPECT_FLOAT_EQ(engine::CanvasGroup::GroupAlpha(inner), 0.5f);
  EXPECT_TRUE(engine::CanvasGroup::AllowsInteraction(inner));

  g1->setAlpha(3);  // kept within 0..1
  EXPECT_EQ(g1->alpha(), 1);
}

}  // namespace
