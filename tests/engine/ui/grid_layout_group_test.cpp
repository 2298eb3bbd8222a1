#include "engine/ui/grid_layout_group.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::GridLayoutGroup;

class GridLayoutTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // 340 × 200 with its bottom-left corner at the screen origin: three 100 × 50 cells
    // with 10 × 5 spacing fit on a row.
    gridObject = Make("Grid", ui_test::At(0, 0, 340, 200));
    grid = gridObject->AddComponent<GridLayoutGroup>();
    grid->setCellSize({100, 50});
    grid->setSpacing({10, 5});
    for (int i = 0; i < 4; ++i)
      children.push_back(Rt(Make("Cell" + std::to_string(i), gridObject, ui_test::At(0, 0, 7, 7))));
  }
  glm::vec2 BottomLeft(int i) {
    glm::vec3 c[4];
    children[i]->GetWorldCorners(c);
    return {c[0].x, c[0].y};
  }

  engine::SceneObject* gridObject = nullptr;
  GridLayoutGroup* grid = nullptr;
  std::vector<engine::RectTransform*> children;
};

TEST_F(GridLayoutTest, FillsRowsFromTheStartCornerWithSpacing) {
  struct Case {
    GridLayoutGroup::Corner corner;
    glm::vec2 expected[4];  // bottom-left corners of the four cells
  };
  // Rows from the top: row 0 spans y 150..200, row 1 spans 95..145.
  const Case cases[] = {
      {GridLayoutGroup::Corner::UpperLeft, {{0, 150}, {110, 150}, {220, 150}, {0, 95}}},
      {GridLayoutGroup::Corner::UpperRight, {{220, 150}, {110, 150}, {0, 150}, {220, 95}}},
      {GridLayoutGroup::Corner::LowerLeft, {{0, 95}, {110, 95}, {220, 95}, {0, 150}}},
      {GridLayoutGroup::Corner::LowerRight, {{220, 95}, {110, 95}, {0, 95}, {220, 150}}},
  };
  for (const auto& c : cases) {
    grid->setStartCorner(c.corner);
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(Rt(gridObject));
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(BottomLeft(i).x, c.expected[i].x, 1e-3f) << int(c.corner) << " cell " << i;
      EXPECT_NEAR(BottomLeft(i).y, c.expected[i].y, 1e-3f) << int(c.corner) << " cell " << i;
      EXPECT_EQ(children[i]->rect().width, 100);
      EXPECT_EQ(children[i]->rect().height, 50);
    }
  }
}

TEST_F(GridLayoutTest, SkipsInactiveChildrenAndRelaysOutInTheLayoutPass) {
  children[0]->gameObject()->SetActive(false);
  engine::UISystem::RunLayout();  // enabling the grid queued it
  EXPECT_NEAR(BottomLeft(1).x, 0, 1e-3f);
  EXPECT_NEAR(BottomLeft(3).x, 220, 1e-3f);

  grid->setSpacing({25, 5});
  EXPECT_GE(engine::LayoutRebuilder::pendingCount(), 1);
  engine::UISystem::RunLayout();
  EXPECT_EQ(engine::LayoutRebuilder::pendingCount(), 0);
  EXPECT_NEAR(BottomLeft(2).x, 125, 1e-3f);
  EXPECT_NEAR(BottomLeft(3).x, 0, 1e-3f);  // 3 × 100 + 2 × 25 no longer fits: next row
  EXPECT_NEAR(BottomLeft(3).y, 95, 1e-3f);
}

TEST_F(GridLayoutTest, CellsComingAndGoingRearrangeTheGridInTheNextPass) {
  for (auto* c : children) c->gameObject()->AddComponent<engine::Image>();
  engine::UISystem::RunLayout();
  children[1]->gameObject()->SetActive(false);
  engine::UISystem::RunLayout();
  EXPECT_NEAR(BottomLeft(2).x, 110, 1e-3f);  // moved into the freed cell
  auto* added = Rt(Make("Added", gridObject, ui_test::At(0, 0, 7, 7)));
  engine::UISystem::RunLayout();
  EXPECT_NEAR(added->rect().width, 100, 1e-3f);  // a new child gets its cell too
}

TEST_F(GridLayoutTest, ChildAlignmentCentresTheBlock) {
  grid->setChildAlignment(engine::TextAnchor::MiddleCenter);
  grid->setConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
  grid->setConstraintCount(2);
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(Rt(gridObject));
  // Two columns of 100 + 10 spacing = 210 wide in 340: starts at 65. Two rows: 105 tall in
  // 200: the top row's top at 200 - 47.5.
  EXPECT_NEAR(BottomLeft(0).x, 65, 1e-3f);
  EXPECT_NEAR(BottomLeft(1).x, 175, 1e-3f);
  EXPECT_NEAR(BottomLeft(0).y, 152.5f - 50, 1e-3f);
  EXPECT_NEAR(BottomLeft(2).y, 152.5f - 105, 1e-3f);
}

}  // namespace
