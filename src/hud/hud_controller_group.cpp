/*
 * Keeps a list of child panels in step with the object's hierarchy and shows the one the index
 * picks. Dimension and child changes rebuild the list and then stretch its panels, in that order,
 * because the layout step works from the list. Visibility is written only in IndexChanged, which
 * setIndex calls after storing a new value.
 */
#include "src/hud/hud_controller_group.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/registry.h"
#include "src/util/utiles.h"

namespace hikaya {

engine::RectTransform* HUDControllerGroup::rectTransform() {
  // A failed cast leaves the reference empty, so the lookup runs again on the next call.
  if (!m_Rect) m_Rect = dynamic_cast<engine::RectTransform*>(transform());
  return m_Rect.get();
}

void HUDControllerGroup::setIndex(int value) {
  if (value == index) return;
  index = value;
  IndexChanged();
}

void HUDControllerGroup::IndexChanged() {
  // A slot whose panel is gone is skipped but keeps its position. With three panels and index 1
  // the calls are false, true, false; with −1 every panel is hidden.
  for (size_t i = 0; i < m_HudChildren.size(); ++i)
    if (HUDAnimController* panel = m_HudChildren[i].get()) panel->setVisible(int(i) == index);
}

void HUDControllerGroup::GetAllChildren() {
  m_HudChildren.clear();
  for (const auto& child : gameObject()->children()) {
    auto* panel = child->GetComponent<HUDAnimController>();
    if (panel && panel->rectTransform()) m_HudChildren.emplace_back(panel);
  }
}

void HUDControllerGroup::SetChildrenLayout() {
  for (auto& panel : m_HudChildren) {
    engine::RectTransform* rect = panel ? panel->rectTransform() : nullptr;
    if (!rect) continue;
    rect->setAnchorMin({0, 0});
    rect->setAnchorMax({1, 1});
    rect->setAnchoredPosition({0, 0});
    // Size delta is added to the span between the anchors, so zero makes the panel exactly as
    // large as the group.
    rect->setSizeDelta({0, 0});
  }
}

void HUDControllerGroup::Awake() {
  // A group whose list the scene left empty takes its children as they are.
  if (m_HudChildren.empty()) {
    GetAllChildren();
    SetChildrenLayout();
  }
}

void HUDControllerGroup::OnRectTransformDimensionsChange() {
  GetAllChildren();
  SetChildrenLayout();
  UTILES::setDirty(this);
}

void HUDControllerGroup::OnTransformChildrenChanged() {
  GetAllChildren();
  SetChildrenLayout();
}

HIKAYA_REFLECT(HUDControllerGroup, engine::Behaviour) {
  kind.field("index", &HUDControllerGroup::index)
      .field("m_HudChildren", &HUDControllerGroup::m_HudChildren)
      .property("Index", &HUDControllerGroup::Index, &HUDControllerGroup::setIndex)
      .method("setIndex", &HUDControllerGroup::setIndex)
      .method("IndexChanged", &HUDControllerGroup::IndexChanged);
}

}  // namespace hikaya
