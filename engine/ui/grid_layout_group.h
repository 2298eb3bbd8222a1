#pragma once
// Grid layout: places its active children in cells of a fixed size, row by row or column
// by column from the chosen start corner, with spacing between cells and padding inside
// its own rectangle. Children get top-left anchors and the cell size.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/text/text_generator.h"
#include "engine/ui/layout_rebuilder.h"

namespace engine {

class RectTransform;

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class GridLayoutGroup : public Behaviour, public ILayoutController {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Corner startCorner() const { return startCorner_; }
  void setStartCorner(Corner c);
  Axis startAxis() const { return startAxis_; }
  void setStartAxis(Axis a);
  glm::vec2 cellSize() const { return cellSize_; }  // default (100, 100)
  void setCellSize(glm::vec2 s);
  glm::vec2 spacing() const { return spacing_; }  // default (0, 0)
  void setSpacing(glm::vec2 s);
  RectOffset padding() const { return padding_; }
  void setPadding(RectOffset p);
  TextAnchor childAlignment() const { return childAlignment_; }
  void setChildAlignment(TextAnchor a);
  Constraint constraint() const { return constraint_; }
  void setConstraint(Constraint c);
  int constraintCount() const { return constraintCount_; }  // at least 1; default 2
  void setConstraintCount(int n);

  void SetLayoutHorizontal() override { layoutAxis(0); }
  void SetLayoutVertical() override { layoutAxis(1); }
  // Queues this layout for the next layout pass.
  void SetDirty();

 protected:
  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  void OnRectTransformDimensionsChange() override { SetDirty(); }
  void OnTransformChildrenChanged() override { SetDirty(); }

 private:
  void layoutAxis(int axis);

  Corner startCorner_ = Corner::UpperLeft;
  Axis startAxis_ = Axis::Horizontal;
  glm::vec2 cellSize_{100.0f, 100.0f};
  glm::vec2 spacing_{0.0f, 0.0f};
  RectOffset padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  Constraint constraint_ = Constraint::Flexible;
  int constraintCount_ = 2;
};

}  // namespace engine
