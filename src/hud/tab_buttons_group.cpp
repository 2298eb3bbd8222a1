/*
 * Turns child buttons into tabs that share one selected position. Awake collects the buttons,
 * Start hooks up their clicks and applies StartIndex, and from then on clicks and setIndex both
 * store the position before calling IndexChanged. The position counts buttons only, so a child
 * without one takes no number.
 */
#include "src/hud/tab_buttons_group.h"

#include "engine/core/scene_object.h"

namespace hikaya {

HIKAYA_REFLECT(TabButtonsGroup, engine::Behaviour) {
  kind.field("index", &TabButtonsGroup::index)
      .field("m_TabChildren", &TabButtonsGroup::m_TabChildren)
      .field("onIndexChanged", &TabButtonsGroup::onIndexChanged)
      .field("StartIndex", &TabButtonsGroup::StartIndex)
      .property("Index", &TabButtonsGroup::Index, &TabButtonsGroup::setIndex)
      .method("setIndex", &TabButtonsGroup::setIndex)
      .method("IndexChanged", &TabButtonsGroup::IndexChanged)
      .method("GetAllChildren", &TabButtonsGroup::GetAllChildren);
}

void TabButtonsGroup::setIndex(int value) {
  if (value == index) return;
  index = value;
  IndexChanged();
}

void TabButtonsGroup::showSelection() {
  // A selection made before the group woke up (its object still inactive) has no tabs yet.
  if (m_TabChildren.empty()) GetAllChildren();
  // With three tabs and index 1, the first and third become pressable and the second does not.
  for (size_t j = 0; j < m_TabChildren.size(); ++j)
    if (engine::Button* tab = m_TabChildren[j].get()) tab->setInteractable(int(j) != index);
}

void TabButtonsGroup::IndexChanged() {
  // The buttons are updated before the event, so listeners find the new selection already in
  // place.
  showSelection();
  onIndexChanged.Invoke(index);
}

void TabButtonsGroup::GetAllChildren() {
  m_TabChildren.clear();
  engine::SceneObject* self = gameObject();
  if (!engine::alive(self)) return;
  for (const auto& child : self->children()) {
    if (!engine::alive(child.get())) continue;
    if (engine::Button* button = child->GetComponent<engine::Button>()) m_TabChildren.emplace_back(button);
  }
}

void TabButtonsGroup::Start() {
  for (size_t j = 0; j < m_TabChildren.size(); ++j) {
    engine::Button* tab = m_TabChildren[j].get();
    if (!tab) continue;
    engine::Ref<TabButtonsGroup> self(this);
    // Each listener keeps its own copy of the position, since the loop variable moves on. It also
    // checks the group reference before use, in case the group is gone when a click arrives.
    const int position = int(j);
    tab->onClick().AddListener(
        [self, position] {
          TabButtonsGroup* group = self.get();
          if (!group || position == group->index) return;
          group->index = position;
          group->IndexChanged();
        },
        this);
  }
  // StartIndex replaces a selection made before this point: setIndex(2) followed by a StartIndex
  // of 0 ends at 0 and announces it. A different first tab is therefore chosen through StartIndex.
  if (StartIndex != index) {
    index = StartIndex;
    IndexChanged();
  } else {
    showSelection();  // already announced; the tabs may not have shown it yet
  }
}

}  // namespace hikaya
