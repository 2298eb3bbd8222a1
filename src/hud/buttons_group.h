#pragma once
// ButtonsGroup: the buttons on the direct children of one UI element, reported by position.
// A click on the button at position j raises OnItemClick(j); children without a button are
// skipped and take no position.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace hikaya {

class ButtonsGroup : public engine::Behaviour {
 public:
  bool ValidIndex(int index) const { return index >= 0 && index < int(m_BtnChildren.size()); }
  void ClearLists();
  // Both lists from the direct children that carry a button, in sibling order.
  void GetAllChildren();
  // Attaches one click listener per position, with the positions of this moment.
  void InitButtons();
  void OnButtonClick(int index);

  std::vector<engine::Ref<engine::Button>> m_BtnChildren;
  std::vector<engine::Ref<engine::RectTransform>> m_RectChildren;  // same positions
  engine::UIEvent<int> OnItemClick;

 protected:
  // The lists are collected when the group wakes (where an authoring tool would have
  // collected them), and again whenever the children or the rectangle change.
  void Awake() override;
  void Start() override { InitButtons(); }
  void OnRectTransformDimensionsChange() override;
  void OnTransformChildrenChanged() override;
};

}  // namespace hikaya
