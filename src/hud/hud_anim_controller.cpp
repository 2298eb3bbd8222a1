/*
 * Keeps a panel's requested visibility and moves its alpha towards it in real time. setVisible
 * records the request and calls the virtual VisibilityChanged, and Update then does the rest frame
 * by frame. Both share lastRealTime, which the change resets so that the first step does not count
 * the time before it.
 */
#include "src/hud/hud_anim_controller.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/registry.h"

namespace hikaya {

namespace {
float RealNow() { return float(engine::Time::realtimeSinceStartup()); }
}  // namespace

engine::RectTransform* HUDAnimController::rectTransform() {
  if (!m_Rect) m_Rect = dynamic_cast<engine::RectTransform*>(transform());
  return m_Rect.get();
}

engine::CanvasGroup* HUDAnimController::canvas() {
  if (!m_canvas) m_canvas = gameObject()->GetComponent<engine::CanvasGroup>();
  return m_canvas.get();
}

engine::CanvasRenderer* HUDAnimController::canvasRenderer() {
  if (!m_canvasRenderer) m_canvasRenderer = gameObject()->GetComponent<engine::CanvasRenderer>();
  return m_canvasRenderer.get();
}

std::vector<engine::Ref<HUDAnimController>>& HUDAnimController::CurrentModals() {
  static std::vector<engine::Ref<HUDAnimController>> modals;
  return modals;
}

void HUDAnimController::setVisible(bool value) {
  // A repeated request is ignored, except a show while the object itself is switched off, which
  // has to run again to bring it back.
  if (value == visible && !(value && !gameObject()->activeSelf())) return;
  _haveGroup = canvas() ? 2 : 1;
  if (!value && hideHandler && hideHandler->Visible()) {
    // The panel's own visible stays true here, so the next hide request reaches the panel itself.
    // The link is dropped as well and must be set again for another detail.
    hideHandler->setVisible(false);
    hideHandler.reset();
    return;
  }
  visible = value;
  VisibilityChanged();
  if (isModal) {
    auto& modals = CurrentModals();
    // Listed once however often it changes; hidden panels stay in the list, and ModalOnScreen asks
    // each for its state.
    if (std::none_of(modals.begin(), modals.end(), [this](const auto& m) { return m.get() == this; }))
      modals.emplace_back(this);
  }
}

bool HUDAnimController::ModalOnScreen() {
  auto& modals = CurrentModals();
  for (size_t i = 0; i < modals.size();) {
    HUDAnimController* panel = modals[i].get();
    if (!panel) {
      // The index stays put after an erase, because the next entry has moved into this slot.
      modals.erase(modals.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (panel->Visible()) return true;
    ++i;
  }
  return false;
}

bool HUDAnimController::haveGroup() {
  if (_haveGroup == 0) _haveGroup = canvas() ? 2 : 1;
  return _haveGroup == 2;
}

float HUDAnimController::Alpha() {
  if (haveGroup() && canvas()) return canvas()->alpha();
  if (engine::CanvasRenderer* renderer = canvasRenderer()) return renderer->GetAlpha();
  return 0;
}

void HUDAnimController::setAlpha(float value) {
  value = std::clamp(value, 0.0f, 1.0f);
  if (haveGroup() && canvas()) canvas()->setAlpha(value);
  if (engine::CanvasRenderer* renderer = canvasRenderer()) renderer->SetAlpha(value);
}

void HUDAnimController::UpdateDeltaTime() {
  const float now = RealNow();
  // The very first step is therefore zero long instead of spanning the whole run so far.
  if (lastRealTime == 0) lastRealTime = now;
  DeltaTime = now - lastRealTime;
  lastRealTime = now;
}

void HUDAnimController::VisibilityChanged() { lastRealTime = RealNow(); }

void HUDAnimController::StepFade() {
  UpdateDeltaTime();
  // With fadeSpeed 2 and a 0.1 s frame, alpha 0.5 becomes 0.7 when showing and 0.3 when hiding;
  // setAlpha clamps any overshoot.
  setAlpha(Alpha() + (visible ? 1.0f : -1.0f) * DeltaTime * fadeSpeed);
}

void ActiveHUDController::VisibilityChanged() {
  HUDAnimController::VisibilityChanged();
  if (visible) gameObject()->SetActive(true);
}

void ActiveHUDController::Update() {
  StepFade();
  // The clamp makes alpha land on exactly 0. A panel with neither group nor renderer reads 0 at
  // once and goes on its first hidden frame.
  if (!visible && Alpha() <= 0) gameObject()->SetActive(false);
}

// Visible is exposed through its setter, so a write by name follows the same protocol as a call.
HIKAYA_REFLECT(HUDAnimController, engine::Behaviour) {
  kind.field("fadeSpeed", &HUDAnimController::fadeSpeed)
      .field("hideHandler", &HUDAnimController::hideHandler)
      .field("isModal", &HUDAnimController::isModal)
      .property("Visible", &HUDAnimController::Visible, &HUDAnimController::setVisible)
      .method("setVisible", &HUDAnimController::setVisible);
}

HIKAYA_REFLECT(ActiveHUDController, HUDAnimController) {}

}  // namespace hikaya
