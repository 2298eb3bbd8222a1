#pragma once
// HUDAnimController: the one visibility protocol of every interface panel, and its fade.
//
//   panel->setVisible(true);   // the panel appears over the next frames, in real time
//
// Setting Visible starts the panel's own way of appearing or disappearing and the panel
// finishes it by itself. The base fades the alpha of the panel's canvas group (and of its
// canvas renderer, when it has one) by fadeSpeed per real second, so panels fade while the
// game is paused at time scale 0 too. It never switches its object on or off; the
// refinements below and in animated_panel_hud.h do.
//
// A hide request first hides the panel's hideHandler when that one is visible (a detail
// shown over a page closes before the page does), and only a second request hides the
// panel itself. Modal panels are remembered, so ModalOnScreen can tell whether one shows.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace hikaya {

class HUDAnimController : public engine::Behaviour {
 public:
  // Scene-set ---------------------------------------------------------------------------------
  float fadeSpeed = 1;                             // alpha per real second; also a clip's rate
  engine::Ref<HUDAnimController> hideHandler;      // hidden first when this one is asked to hide
  bool isModal = false;                            // counts for ModalOnScreen

  // The engine parts, looked up on first use and again while missing.
  engine::RectTransform* rectTransform();
  engine::CanvasGroup* canvas();
  engine::CanvasRenderer* canvasRenderer();

  bool Visible() const { return visible; }
  void setVisible(bool value);
  // Any modal panel that has changed visibility is visible now; destroyed ones are dropped.
  static bool ModalOnScreen();
  static std::vector<engine::Ref<HUDAnimController>>& CurrentModals();

  bool haveGroup();
  void setHaveGroup(bool value) { _haveGroup = value ? 2 : 1; }
  // The group's alpha, else the renderer's, else 0. The setter clamps to 0..1 and writes
  // both that exist.
  float Alpha();
  void setAlpha(float value);

  // One time step of real time.
  void UpdateDeltaTime();
  float deltaTime() const { return DeltaTime; }

 protected:
  // Runs after `visible` changed. The base starts the next time step from the change.
  virtual void VisibilityChanged();
  void Update() override { StepFade(); }
  // The base's per-frame step: a time step, then the alpha towards the requested visibility.
  void StepFade();

  bool visible = false;
  float lastRealTime = 0;  // 0: never taken
  float DeltaTime = 0;

 private:
  friend struct HikayaReflect_HUDAnimController;
  engine::Ref<engine::RectTransform> m_Rect;
  engine::Ref<engine::CanvasGroup> m_canvas;
  engine::Ref<engine::CanvasRenderer> m_canvasRenderer;
  int _haveGroup = 0;  // 0 not looked up, 1 no group, 2 a group
};

// Fades in from transparent each time it is shown (switching its object on first) and
// switches its object off once faded out.
class ActiveHUDController : public HUDAnimController {
 protected:
  void OnEnable() override { setAlpha(0); }
  void VisibilityChanged() override;
  void Update() override;
};

}  // namespace hikaya
