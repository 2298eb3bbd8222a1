#pragma once
// TabButtonsGroup: the buttons on the direct children of one UI element as tabs. The
// selected tab is not pressable, the others are; every change of the selection raises
// onIndexChanged with the new position (−1: none selected).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/selectable.h"

namespace hikaya {

class TabButtonsGroup : public engine::Behaviour {
 public:
  int Index() const { return index; }
  // A value different from the current one is stored and announced; the same one does nothing.
  void setIndex(int value);
  // Shows the selection on the buttons, then raises onIndexChanged(index). With −1 or a
  // position past the list every tab is pressable.
  void IndexChanged();
  // m_TabChildren from the direct children that carry a button, in sibling order.
  void GetAllChildren();

  int index = -1;
  std::vector<engine::Ref<engine::Button>> m_TabChildren;
  engine::UIEvent<int> onIndexChanged;
  int StartIndex = 0;  // the selection applied on the first frame

 protected:
  void Awake() override { GetAllChildren(); }
  // Attaches the tab clicks, then selects StartIndex unless it is selected already.
  void Start() override;
  void OnRectTransformDimensionsChange() override { GetAllChildren(); }
  void OnTransformChildrenChanged() override { GetAllChildren(); }

 private:
  void showSelection();
};

}  // namespace hikaya
