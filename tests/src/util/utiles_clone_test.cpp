// UTILES copies: names without suffix, placement beside, under or at another object.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/registry.h"
#include "engine/render/material.h"
#include "src/util/utiles.h"

namespace hikaya {

// Component with one value to follow through a copy: the fixture sets number to 7, while a freshly
// made PageMark would hold 0.
struct PageMark : engine::Behaviour {
  int number = 0;
};
HIKAYA_REFLECT(PageMark, engine::Behaviour) { kind.field("number", &PageMark::number); }

namespace {

using engine::SceneObject;

// Puts page under a holder shifted by 100, so its local x is 1 but its world x is 101. A copy that
// mixes up local and world placement therefore shows. Scale and rotation are also set away from
// their defaults, so losing them is noticed.
class UtilesClone : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    holder = SceneObject::Create("Holder");
    holder->transform()->setLocalPosition({100, 0, 0});
    page = SceneObject::Create("Page", holder->transform());
    page->transform()->setLocalPosition({1, 2, 3});
    page->transform()->setLocalScale({2, 2, 2});
    page->transform()->setLocalEulerAngles({0, 0, 90});
    page->AddComponent<PageMark>()->number = 7;
    SceneObject::Create("Picture", page->transform());
  }
  void TearDown() override { engine::Engine::Shutdown(); }

  SceneObject *holder, *page;
};

// Compares with a tolerance, because rotations and conversions between world and local space round
// in float and would rarely match exactly.
void ExpectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(UtilesClone, CopiesKeepTheSourceNameAndSubtree) {
  SceneObject* copy = UTILES::Clone(page);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, page);
  // The copy carries the plain source name, with no suffix to mark it as a copy.
  EXPECT_EQ(copy->name(), "Page");
  ASSERT_EQ(copy->children().size(), 1u);
  EXPECT_EQ(copy->children()[0]->name(), "Picture");
  EXPECT_EQ(copy->GetComponent<PageMark>()->number, 7);

  // Cloning a component copies the whole object it sits on and returns the matching component of
  // the new object, which is why the object's name can be checked through it.
  PageMark* mark = UTILES::ClonePrefab(page->GetComponent<PageMark>());
  ASSERT_NE(mark, nullptr);
  EXPECT_NE(mark, page->GetComponent<PageMark>());
  EXPECT_EQ(mark->gameObject()->name(), "Page");
  EXPECT_EQ(mark->number, 7);

  // The second argument is the name, as the check on the copy below shows.
  auto* material = engine::Object::Create<engine::Material>("Dissolve", "Fade");
  material->SetFloat("_Level", 0.5f);
  engine::Material* materialCopy = UTILES::Clone(material);
  ASSERT_NE(materialCopy, nullptr);
  EXPECT_NE(materialCopy, material);
  EXPECT_EQ(materialCopy->name(), "Fade");
  EXPECT_EQ(materialCopy->GetFloat("_Level"), 0.5f);

  // The cast gives the template a type to work with; a null source yields null rather than an
  // error.
  EXPECT_EQ(UTILES::Clone(static_cast<SceneObject*>(nullptr)), nullptr);
}

// An in-place copy joins the source's parent and repeats its local values. Were the local position
// {1, 2, 3} applied as a world position, the copy would sit at local x -99 under the holder.
TEST_F(UtilesClone, InPlaceCopiesAreSiblingsWithTheSameLocalPlacement) {
  PageMark* mark = UTILES::CloneInPlace(page->GetComponent<PageMark>());
  ASSERT_NE(mark, nullptr);
  SceneObject* copy = mark->gameObject();
  EXPECT_EQ(copy->parent(), holder);
  ExpectNear(copy->transform()->localPosition(), {1, 2, 3});
  ExpectNear(copy->transform()->localScale(), {2, 2, 2});
  ExpectNear(copy->transform()->localEulerAngles(), {0, 0, 90});
}

TEST_F(UtilesClone, InPlaceCopiesOfUIObjectsKeepTheirRectangle) {
  SceneObject* panel = SceneObject::CreateUI("Panel");
  SceneObject* button = SceneObject::CreateUI("Button", panel->transform());
  auto* rect = UTILES::GetRect(button);
  ASSERT_NE(rect, nullptr);
  // All eight numbers differ, so a swapped axis or a mixed-up property cannot go unnoticed. They
  // are compared exactly because the copy should take them over unchanged.
  rect->setAnchorMin({0.1f, 0.2f});
  rect->setAnchorMax({0.3f, 0.9f});
  rect->setSizeDelta({-4, 6});
  rect->setAnchoredPosition({5, -7});
  SceneObject* copy = UTILES::CloneInPlace(button);
  auto* copyRect = UTILES::GetRect(copy);
  ASSERT_NE(copyRect, nullptr);
  EXPECT_EQ(copy->parent(), panel);
  EXPECT_EQ(copyRect->anchorMin(), glm::vec2(0.1f, 0.2f));
  EXPECT_EQ(copyRect->anchorMax(), glm::vec2(0.3f, 0.9f));
  EXPECT_EQ(copyRect->sizeDelta(), glm::vec2(-4, 6));
  EXPECT_EQ(copyRect->anchoredPosition(), glm::vec2(5, -7));
}

TEST_F(UtilesClone, CopiesPlacedUnderAParentOrAtATarget) {
  SceneObject* shelf = SceneObject::Create("Shelf");
  shelf->transform()->setLocalPosition({0, 50, 0});
  const glm::quat turn = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
  // Position and rotation are world values even though a parent is given. The shelf stands at y
  // 50, so world y 20 becomes local y -30. The turn of 45 degrees replaces the page's own 90,
  // while the scale comes from the page.
  SceneObject* under = UTILES::CloneWithParent(page, shelf->transform(), {10, 20, 30}, turn);
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under->parent(), shelf);
  ExpectNear(under->transform()->position(), {10, 20, 30});
  ExpectNear(under->transform()->localPosition(), {10, -30, 30});
  ExpectNear(under->transform()->eulerAngles(), {0, 0, 45});
  ExpectNear(under->transform()->localScale(), {2, 2, 2});

  SceneObject* target = SceneObject::Create("Target");
  target->transform()->setPosition({-5, -6, 0});
  // Only position and rotation come from the target. The copy stays under the source's parent and
  // keeps the source's scale, and the page's 90 degrees give way to the unrotated target's 0.
  SceneObject* at = UTILES::CloneAtTrans(page, target->transform());
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->parent(), holder);
  ExpectNear(at->transform()->position(), {-5, -6, 0});
  ExpectNear(at->transform()->eulerAngles(), {0, 0, 0});
  ExpectNear(at->transform()->localScale(), {2, 2, 2});
}

}  // namespace
}  // namespace hikaya
