/*
 * Gathers the buttons of an element's direct children and turns their clicks into one event that
 * carries a position. Awake fills the two lists and Start then attaches the listeners, an order
 * that matters because InitButtons sees only what has been collected by then.
 */
#include "src/hud/buttons_group.h"

#include "engine/core/scene_object.h"
#include "src/util/utiles.h"

namespace hikaya {

HIKAYA_REFLECT(ButtonsGroup, engine::Behaviour) {
  kind.field("m_BtnChildren", &ButtonsGroup::m_BtnChildren)
      .field("m_RectChildren", &ButtonsGroup::m_RectChildren)
      .field("OnItemClick", &ButtonsGroup::OnItemClick)
      .method("GetAllChildren", &ButtonsGroup::GetAllChildren)
      .method("ClearLists", &ButtonsGroup::ClearLists)
      .method("OnButtonClick", &ButtonsGroup::OnButtonClick);
}

void ButtonsGroup::ClearLists() {
  m_BtnChildren.clear();
  m_RectChildren.clear();
}

void ButtonsGroup::GetAllChildren() {
  ClearLists();
  engine::SceneObject* self = gameObject();
  if (!engine::alive(self)) return;
  for (const auto& child : self->children()) {
    if (!engine::alive(child.get())) continue;
    engine::Button* button = child->GetComponent<engine::Button>();
    // Skipping before either list grows keeps both in step: of three children where the second has
    // no button, the third gets position 1 in both.
    if (!button) continue;
    m_BtnChildren.emplace_back(button);
    m_RectChildren.emplace_back(UTILES::GetRect(child.get()));
  }
}

void ButtonsGroup::InitButtons() {
  for (size_t j = 0; j < m_BtnChildren.size(); ++j) {
    engine::Button* button = m_BtnChildren[j].get();
    if (!button) continue;
    // The listener holds a handle and its own copy of the position, so a click after the group is
    // gone does nothing.
    engine::Ref<ButtonsGroup> self(this);
    const int position = int(j);
    button->onClick().AddListener(
        [self, position] {
          if (ButtonsGroup* group = self.get()) group->OnButtonClick(position);
        },
        this);
  }
}

void ButtonsGroup::OnButtonClick(int index) { OnItemClick.Invoke(index); }

void ButtonsGroup::Awake() { GetAllChildren(); }

void ButtonsGroup::OnRectTransformDimensionsChange() {
  GetAllChildren();
  UTILES::setDirty(this);
}

void ButtonsGroup::OnTransformChildrenChanged() {
  GetAllChildren();
  UTILES::setDirty(this);
}

}  // namespace hikaya
