/*
 * Computes a cell for each child that takes part in a grid and writes it to the child's
 * RectTransform. Setters and change hooks end in SetDirty, which queues the object with
 * LayoutRebuilder; the layout pass later calls layoutAxis for x and then for y. Each call derives
 * the cell counts, the size of the used block and its aligned start, then turns a child's index
 * into a column and row.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void GridLayoutGroup::setStartCorner(Corner c) {
  startCorner_ = c;
  SetDirty();
}
void GridLayoutGroup::setStartAxis(Axis a) {
  startAxis_ = a;
  SetDirty();
}
void GridLayoutGroup::setCellSize(glm::vec2 s) {
  cellSize_ = s;
  SetDirty();
}
void GridLayoutGroup::setSpacing(glm::vec2 s) {
  spacing_ = s;
  SetDirty();
}
void GridLayoutGroup::setPadding(RectOffset p) {
  padding_ = p;
  SetDirty();
}
void GridLayoutGroup::setChildAlignment(TextAnchor a) {
  childAlignment_ = a;
  SetDirty();
}
void GridLayoutGroup::setConstraint(Constraint c) {
  constraint_ = c;
  SetDirty();
}
void GridLayoutGroup::setConstraintCount(int n) {
  // The count is a divisor in layoutAxis, so 0 or a negative value is raised to 1.
  constraintCount_ = std::max(1, n);
  SetDirty();
}

void GridLayoutGroup::SetDirty() {
  if (auto* rt = dynamic_cast<RectTransform*>(transform())) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void GridLayoutGroup::layoutAxis(int axis) {
  auto* self = dynamic_cast<RectTransform*>(transform());
  if (!self) return;
  std::vector<RectTransform*> children;
  // Inactive children and those without a RectTransform take no cell, so the ones after them move
  // up.
  for (auto& child : gameObject()->children())
    if (child->activeSelf())
      if (auto* rt = dynamic_cast<RectTransform*>(child->transform())) children.push_back(rt);
  int count = int(children.size());
  if (count == 0) return;

  Rect r = self->rect();
  float width = r.width, height = r.height;
  // How many cells fit: the small slack keeps an exact fit from dropping a cell to
  // rounding.
  int cellsX = 1, cellsY = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    cellsX = constraintCount_;
    cellsY = int(std::ceil(count / float(cellsX) - 0.001f));
  } else if (constraint_ == Constraint::FixedRowCount) {
    cellsY = constraintCount_;
    cellsX = int(std::ceil(count / float(cellsY) - 0.001f));
  } else {
    float stepX = cellSize_.x + spacing_.x, stepY = cellSize_.y + spacing_.y;
    // n cells need only n - 1 gaps, so one spacing is added to the room before dividing. With
    // width 340, padding 20 in all, cells of 100 and spacing 10, 330 / 110 gives 3 columns. A step
    // of zero or less cannot serve as a divisor, so the count of children is used instead.
    cellsX =
        stepX <= 0
            ? std::max(1, count)
            : std::max(1, int(std::floor((width - padding_.horizontal() + spacing_.x + 0.001f) / stepX)));
    cellsY = stepY <= 0
                 ? std::max(1, count)
                 : std::max(1, int(std::floor((height - padding_.vertical() + spacing_.y + 0.001f) / stepY)));
  }

  // The low bit of the corner means right and the high bit lower, so LowerLeft (2) gives cornerX 0
  // and cornerY 1.
  int cornerX = int(startCorner_) % 2;
  int cornerY = int(startCorner_) / 2;
  int perMainAxis, actualX, actualY;
  if (startAxis_ == Axis::Horizontal) {
    perMainAxis = cellsX;
    // Alignment should see only the cells in use: 2 children in a 5-column grid give actualX 2, so
    // the block is two cells wide.
    actualX = std::clamp(cellsX, 1, count);
    actualY = std::clamp(cellsY, 1, int(std::ceil(count / float(perMainAxis))));
  } else {
    perMainAxis = cellsY;
    actualY = std::clamp(cellsY, 1, count);
    actualX = std::clamp(cellsX, 1, int(std::ceil(count / float(perMainAxis))));
  }

  glm::vec2 required(actualX * cellSize_.x + (actualX - 1) * spacing_.x,
                     actualY * cellSize_.y + (actualY - 1) * spacing_.y);
  // The anchor value is read as row * 3 + column, in steps of half the free space: 5 gives alignX
  // 1 and alignY 0.5.
  float alignX = (int(childAlignment_) % 3) * 0.5f;
  float alignY = (int(childAlignment_) / 3) * 0.5f;
  // Offsets from the top-left corner of the padded area (y grows downwards here).
  glm::vec2 start(padding_.left + (width - padding_.horizontal() - required.x) * alignX,
                  padding_.top + (height - padding_.vertical() - required.y) * alignY);

  for (int i = 0; i < count; ++i) {
    int px, py;
    if (startAxis_ == Axis::Horizontal) {
      px = i % perMainAxis;
      py = i / perMainAxis;
    } else {
      px = i / perMainAxis;
      py = i % perMainAxis;
    }
    if (cornerX == 1) px = actualX - 1 - px;
    if (cornerY == 1) py = actualY - 1 - py;

    RectTransform* c = children[i];
    glm::vec2 pivot = c->pivot();
    // Top-left anchoring: a cell's position is measured from the parent's top-left corner.
    c->setAnchorMin({0.0f, 1.0f});
    // With both anchors on one point the parent's size drops out, so sizeDelta is the child's size
    // itself.
    c->setAnchorMax({0.0f, 1.0f});
    glm::vec2 size = c->sizeDelta();
    glm::vec2 pos = c->anchoredPosition();
    // Only this axis is changed; the other keeps the value just read, so the vertical call does
    // not undo the horizontal one.
    if (axis == 0) {
      float x = start.x + (cellSize_.x + spacing_.x) * px;
      size.x = cellSize_.x;
      pos.x = x + cellSize_.x * pivot.x;
    } else {
      float y = start.y + (cellSize_.y + spacing_.y) * py;
      size.y = cellSize_.y;
      // anchoredPosition places the pivot and grows upwards, hence the sign change: y 110, height
      // 100 and pivot 0.5 give -160.
      pos.y = -y - cellSize_.y * (1.0f - pivot.y);
    }
    c->setSizeDelta(size);
    c->setAnchoredPosition(pos);
  }
}

// Data files ---------------------------------------------------------------------------------------

using GridCorner = GridLayoutGroup::Corner;
using GridAxis = GridLayoutGroup::Axis;
using GridConstraint = GridLayoutGroup::Constraint;
HIKAYA_REFLECT_ENUM(GridCorner, {"UpperLeft", GridCorner::UpperLeft}, {"UpperRight", GridCorner::UpperRight},
                    {"LowerLeft", GridCorner::LowerLeft}, {"LowerRight", GridCorner::LowerRight});
HIKAYA_REFLECT_ENUM(GridAxis, {"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical});
HIKAYA_REFLECT_ENUM(GridConstraint, {"Flexible", GridConstraint::Flexible},
                    {"FixedColumnCount", GridConstraint::FixedColumnCount},
                    {"FixedRowCount", GridConstraint::FixedRowCount});

HIKAYA_REFLECT_RECORD(RectOffset) {
  kind.field("left", &RectOffset::left)
      .field("right", &RectOffset::right)
      .field("top", &RectOffset::top)
      .field("bottom", &RectOffset::bottom);
}

// Fields are registered with their setters because the clamp on constraintCount and the SetDirty
// calls live there.
HIKAYA_REFLECT(GridLayoutGroup, Behaviour) {
  kind.field("padding", &GridLayoutGroup::padding, &GridLayoutGroup::setPadding)
      .field("cellSize", &GridLayoutGroup::cellSize, &GridLayoutGroup::setCellSize)
      .field("spacing", &GridLayoutGroup::spacing, &GridLayoutGroup::setSpacing)
      .field("startCorner", &GridLayoutGroup::startCorner, &GridLayoutGroup::setStartCorner)
      .field("startAxis", &GridLayoutGroup::startAxis, &GridLayoutGroup::setStartAxis)
      .field("childAlignment", &GridLayoutGroup::childAlignment, &GridLayoutGroup::setChildAlignment)
      .field("constraint", &GridLayoutGroup::constraint, &GridLayoutGroup::setConstraint)
      .field("constraintCount", &GridLayoutGroup::constraintCount, &GridLayoutGroup::setConstraintCount);
}

}  // namespace engine
