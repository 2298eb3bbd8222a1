#pragma once
// HUDControllerGroup: shows exactly one of the panels on its direct children at a time,
// the one at Index (none while it is −1 or outside the list). Every child panel is
// stretched over the whole group.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "src/hud/hud_anim_controller.h"

namespace hikaya {

class HUDControllerGroup : public engine::Behaviour {
 public:
  int index = -1;
  std::vector<engine::Ref<HUDAnimController>> m_HudChildren;

  engine::RectTransform* rectTransform();
  int Index() const { return index; }
  // A new value is stored and applied; the current one does nothing.
  void setIndex(int value);
  // Child i is made visible exactly when i is the index, in list order (the old one hides
  // and the new one shows in the same frame).
  void IndexChanged();
  // The panels of the direct children, in sibling order, that have a UI rectangle.
  void GetAllChildren();
  void SetChildrenLayout();

 protected:
  void Awake() override;
  void OnRectTransformDimensionsChange() override;
  void OnTransformChildrenChanged() override;

 private:
  engine::Ref<engine::RectTransform> m_Rect;
};

}  // namespace hikaya
