// UTILES UI rectangle geometry on a parent of 200 x 100 centred on the origin.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/ui/image.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

using engine::RectTransform;
using engine::SceneObject;

// Each test gets a fresh engine on a manual clock, with a 20 x 20 child inside the parent. The
// expected numbers rest on the default anchors and pivot being in the middle, so an anchored
// position of {0, 0} puts the child's centre on the parent's centre.
class UtilesRect : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    parentObject = SceneObject::CreateUI("Parent");
    parent = UTILES::GetRect(parentObject);
    parent->setSizeDelta({200, 100});
    // CreateUI takes the parent's rectangle, so the parent has to be built and looked up before
    // the child.
    childObject = SceneObject::CreateUI("Child", parent);
    child = UTILES::GetRect(childObject);
    child->setSizeDelta({20, 20});
  }
  void TearDown() override { engine::Engine::Shutdown(); }

  // With the anchors on the parent's corners, sizeDelta is the difference from the parent's size:
  // {0, 0} covers the 200 x 100 parent exactly and {50, 50} makes the child 250 x 150.
  void Stretch(RectTransform* r, glm::vec2 sizeDelta = glm::vec2(0)) {
    r->setAnchorMin({0, 0});
    r->setAnchorMax({1, 1});
    r->setSizeDelta(sizeDelta);
    r->setAnchoredPosition({0, 0});
  }

  SceneObject *parentObject, *childObject;
  RectTransform *parent, *child;
};

// Mirroring swaps the roles of the two anchors: the new minimum is 1 - 0.3 = 0.7 and the new
// maximum is 1 - 0 = 1, so the minimum stays below the maximum. The y values and the pivot must
// not move.
TEST_F(UtilesRect, FlippingAnchorsMirrorsThemLeftToRight) {
  child->setAnchorMin({0, 0.2f});
  child->setAnchorMax({0.3f, 0.8f});
  child->setPivot({0.25f, 0.5f});
  UTILES::FlipAnchorHorizontaly(child);
  EXPECT_NEAR(child->anchorMin().x, 0.7f, 1e-6f);
  EXPECT_NEAR(child->anchorMin().y, 0.2f, 1e-6f);
  EXPECT_NEAR(child->anchorMax().x, 1.0f, 1e-6f);
  EXPECT_NEAR(child->anchorMax().y, 0.8f, 1e-6f);
  EXPECT_EQ(child->pivot(), glm::vec2(0.25f, 0.5f));
}

TEST_F(UtilesRect, SizeAndCentreInWorldUnitsAndInTheParentSquare) {
  child->setAnchoredPosition({50, 0});
  EXPECT_EQ(UTILES::GetAchoredSize(child), glm::vec2(20, 20));
  // The size is in world units, so a scale of 2 turns 200 x 100 into 400 x 200 while sizeDelta
  // stays the same. The child's centre is scaled along with its parent.
  parent->setLocalScale({2, 2, 1});
  EXPECT_EQ(UTILES::GetAchoredSize(parent), glm::vec2(400, 200));
  glm::vec2 centre;
  const glm::vec2 unit = UTILES::GetAchoredCenter(child, centre);
  EXPECT_NEAR(centre.x, 100, 1e-4f);  // 50 parent units, scaled twice
  EXPECT_NEAR(centre.y, 0, 1e-4f);
  // The returned point runs from 0 to 1 across the parent: 50 of 200 units right of the middle is
  // 0.5 + 50 / 200 = 0.75. The scale cancels out, since 100 of 400 gives the same.
  EXPECT_NEAR(unit.x, 0.75f, 1e-6f);
  EXPECT_NEAR(unit.y, 0.5f, 1e-6f);
}

TEST_F(UtilesRect, VisibleWhenACornerLiesInsideTheParent) {
  // The parent spans -100 to 100 and -50 to 50. A 20 wide child at 105 starts at 95 and still
  // counts, while the 250 x 150 child has its corners at (-125, -75) and (125, 75) and does not,
  // although it covers the whole parent.
  struct Case {
    glm::vec2 anchoredPosition, sizeDelta;
    bool stretch, expected;
  } cases[] = {
      {{0, 0}, {0, 0}, true, true},         // exactly covers the parent
      {{0, 0}, {20, 20}, false, true},      // inside
      {{105, 0}, {20, 20}, false, true},    // bottom-left corner still inside
      {{1000, 0}, {20, 20}, false, false},  // far away
      {{0, 0}, {50, 50}, true, false},      // larger on every side: neither corner inside
  };
  for (const Case& c : cases) {
    if (c.stretch) {
      Stretch(child, c.sizeDelta);
    } else {
      // The cases share one child, so the anchors a stretched case left on the corners have to go
      // back to the middle before sizeDelta means a plain size again.
      child->setAnchorMin({0.5f, 0.5f});
      child->setAnchorMax({0.5f, 0.5f});
      child->setSizeDelta(c.sizeDelta);
    }
    // The position is set after Stretch, which resets it to {0, 0}.
    child->setAnchoredPosition(c.anchoredPosition);
    EXPECT_EQ(UTILES::IsVisible(child, parent), c.expected) << c.anchoredPosition.x << " " << c.sizeDelta.x;
  }
  parent->setSizeDelta({0, 100});  // a parent without area shows nothing
  EXPECT_FALSE(UTILES::IsVisible(child, parent));
}

// The child covers 40 to 60 across and -20 to 0 up. As fractions of the parent that is (40 + 100)
// / 200 = 0.7 to 0.8 and (-20 + 50) / 100 = 0.3 to 0.5, which become the anchors. Position and
// sizeDelta drop to zero because the anchors now hold the whole rectangle.
TEST_F(UtilesRect, CustomAnchorsKeepThePlaceAndThenStretch) {
  child->setAnchoredPosition({50, -10});
  const auto before = child->worldCorners();
  UTILES::SetCustomAnchor(child);
  EXPECT_NEAR(child->anchorMin().x, 0.7f, 1e-6f);
  EXPECT_NEAR(child->anchorMin().y, 0.3f, 1e-6f);
  EXPECT_NEAR(child->anchorMax().x, 0.8f, 1e-6f);
  EXPECT_NEAR(child->anchorMax().y, 0.5f, 1e-6f);
  EXPECT_EQ(child->anchoredPosition(), glm::vec2(0));
  EXPECT_EQ(child->sizeDelta(), glm::vec2(0));
  const auto after = child->worldCorners();
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(after[size_t(i)].x, before[size_t(i)].x, 1e-3f);
    EXPECT_NEAR(after[size_t(i)].y, before[size_t(i)].y, 1e-3f);
  }
  // The anchors are a tenth of the parent apart, so doubling its width to 400 makes the child 40
  // wide.
  parent->setSizeDelta({400, 100});
  EXPECT_NEAR(UTILES::GetAchoredSize(child).x, 40, 1e-3f);
}

// A fraction of a parent with no width or height would be a division by zero, so both helpers log
// the child's name and give up: the anchors keep their values and the centre comes back as {0, 0}.
TEST_F(UtilesRect, ParentsWithoutAreaAreRefusedInsteadOfMakingNaNAnchors) {
  parent->setSizeDelta({0, 0});
  const glm::vec2 anchorMin = child->anchorMin();
  engine::LogCapture log;
  UTILES::SetCustomAnchor(child);
  EXPECT_EQ(child->anchorMin(), anchorMin);
  EXPECT_TRUE(log.contains("cannot anchor \"Child\" in a parent without an area"));
  glm::vec2 centre;
  EXPECT_EQ(UTILES::GetAchoredCenter(child, centre), glm::vec2(0));
  EXPECT_TRUE(log.contains("cannot place \"Child\" in a parent without an area"));
}

TEST_F(UtilesRect, BoundsAreTakenInTheRectanglesOwnSpace) {
  child->setSizeDelta({20, 10});
  // Turned by 90 degrees, the child measures 10 x 20 in the world. Extents of 10 and 5 therefore
  // show that the rotation is left out.
  child->setLocalEulerAngles({0, 0, 90});
  const Bounds b = UTILES::GetBounds(child);
  EXPECT_NEAR(b.center.x, 0, 1e-4f);
  EXPECT_NEAR(b.center.y, 0, 1e-4f);
  EXPECT_NEAR(b.extents.x, 10, 1e-4f);
  EXPECT_NEAR(b.extents.y, 5, 1e-4f);
  EXPECT_NEAR(b.extents.z, 0, 1e-4f);

  // The points span (0, 0, 0) to (6, 4, 1). The matrix moves them by (1, 2, 3) before the box is
  // taken, which gives (1, 2, 3) to (7, 6, 4).
  const glm::vec3 points[4] = {{0, 0, 0}, {0, 4, 0}, {6, 4, 1}, {6, 0, 0}};
  const Bounds moved = UTILES::InternalGetBounds(points, glm::translate(glm::mat4(1), glm::vec3(1, 2, 3)));
  EXPECT_EQ(moved.min(), glm::vec3(1, 2, 3));
  EXPECT_EQ(moved.max(), glm::vec3(7, 6, 4));
}

TEST_F(UtilesRect, GraphicLookupsAndAlpha) {
  // An object made with Create has no rectangle, unlike one from CreateUI, and the lookup answers
  // with null instead of adding one.
  EXPECT_EQ(UTILES::GetRect(SceneObject::Create("Plain")), nullptr);
  EXPECT_EQ(UTILES::GetRect(child), child);  // a component stands for its object
  EXPECT_EQ(UTILES::GetGraphic(child), nullptr);
  auto* image = childObject->AddComponent<engine::Image>();
  image->setColor({0.2f, 0.4f, 0.6f, 1});
  EXPECT_EQ(UTILES::GetGraphic(child), image);
  // Only the alpha may change; red, green and blue are compared as well.
  UTILES::SetAlpha(image, 0.25f);
  EXPECT_EQ(image->color(), engine::Color(0.2f, 0.4f, 0.6f, 0.25f));
  EXPECT_EQ(UTILES::GetAlpha(image), 0.25f);
  // A missing graphic reads as fully transparent, and setting its alpha does nothing. The last
  // call has no expectation because returning at all is what it checks.
  EXPECT_EQ(UTILES::GetAlpha(nullptr), 0.0f);
  UTILES::SetAlpha(nullptr, 0.5f);
}

}  // namespace
}  // namespace hikaya
