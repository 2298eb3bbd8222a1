#pragma once
// Sliding panels on the visibility protocol of HUDAnimController.
//
// AnimatedPanelHUD slides its children in from a screen edge one after another (each starts
// a tenth of a step after the one before, each slide lasting animStepDuration) while the
// whole panel fades in, and slides them out the same way before switching itself off.
// MetroPanelHUD slides the panel itself in and out as one tile, without fading.
//
// Timing runs on real time through the panels' own countdown, so the slides also run while
// the game is paused. A request in mid-slide stops the running one and starts the other
// from where the parts are; a show first puts every child back at the edge.

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "engine/tween/easing.h"
#include "engine/ui/rect_transform.h"
#include "src/hud/hud_anim_controller.h"

namespace hikaya {

// What both sliding panels share: the step, the easings, the countdown their routines wait
// on, and the routine in progress.
class SlidingPanelHUD : public HUDAnimController {
 public:
  float animStepDuration = 0.2f;
  engine::TweenMethod entryMethod = engine::TweenMethod::Linear;
  engine::TweenMethod exitMethod = engine::TweenMethod::Linear;

  virtual engine::Routine ShowAnimation() = 0;
  virtual engine::Routine HideAnimation() = 0;
  bool animating() const { return animRoutine.running(); }

 protected:
  // Stops the running slide; shows (switching the object on) or hides by the other routine.
  void VisibilityChanged() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override { _outPostion = {0, 0}; }
  // The part at its place's offset `target`, reached over one step.
  void slide(engine::RectTransform* part, glm::vec2 target, engine::TweenMethod method);
  // The out position of an edge numbered like EntryPosition, cached until the size changes.
  glm::vec2 cachedOutPosition(int edge);
  // What a hide does when the panel is under a hidden parent and no routine can run.
  virtual void hideAtOnce() { gameObject()->SetActive(false); }

  float countdown = 0;  // lowered by each frame's real time

 private:
  glm::vec2 _outPostion{0, 0};  // (0, 0): not computed yet
  engine::RoutineHandle animRoutine;
};

class AnimatedPanelHUD : public SlidingPanelHUD {
 public:
  enum class EntryPosition { Up = 0, Right = 1, Down = 2, Left = 3 };

  std::vector<engine::Ref<engine::RectTransform>> children;  // the parts that slide, in order
  EntryPosition entryPosition = EntryPosition::Up;
  engine::UIEvent<> BeforeShow;  // the cascade in is about to start
  engine::UIEvent<> AfterShow;   // the cascade in has finished

  // Where a part is off screen on the entry edge, in screen pixels from its place.
  glm::vec2 outPostion() { return cachedOutPosition(int(entryPosition)); }
  // Puts the child at the edge, slides it in and appends it to `children`.
  void AddChild(engine::RectTransform* child);
  void HideChildren();  // every child at the edge at once
  engine::Routine ShowAnimation() override;
  engine::Routine HideAnimation() override;

 protected:
  void Update() override;  // the fade, then the countdown
  void hideAtOnce() override;
};

class MetroPanelHUD : public SlidingPanelHUD {
 public:
  enum class EntryPosition { Up = 0, Right = 1, Down = 2, Left = 3 };

  MetroPanelHUD() { fadeSpeed = 1; }

  EntryPosition entryPosition = EntryPosition::Right;
  bool reverseExit = false;  // the opposite edge, for the entry as well as the exit

  glm::vec2 outPostion();
  engine::Routine ShowAnimation() override;
  engine::Routine HideAnimation() override;

 protected:
  void Update() override;  // the countdown only: the tile does not fade
};

}  // namespace hikaya
