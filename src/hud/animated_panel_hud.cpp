/*
 * Slides panels or their children between their place and a screen edge, using routines that start
 * tweens and then wait on a shared countdown. A visibility change stops the running routine and
 * starts the opposite one. Each Update lowers the countdown by real time, and the routine goes on
 * once it reaches zero. The two panel types differ in what they slide, and in whether Update also
 * fades.
 */
#include "src/hud/animated_panel_hud.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "src/tween/ui_tweens.h"

namespace hikaya {

namespace {

// Both panels share the edges' numbering.
glm::vec2 OutPosition(int edge) {
  // On a 1920 by 1080 screen edge 1 gives (1920, 0) and edge 2 gives (0, -1080). An unknown number
  // gives no offset, so the part would stay in its place.
  const glm::vec2 screen = engine::Canvas::screenSize();
  switch (edge) {
    case 0:
      return {0, screen.y};
    case 1:
      return {screen.x, 0};
    case 2:
      return {0, -screen.y};
    case 3:
      return {-screen.x, 0};
  }
  return {0, 0};
}

}  // namespace

// SlidingPanelHUD ------------------------------------------------------------------------------------

void SlidingPanelHUD::slide(engine::RectTransform* part, glm::vec2 target, engine::TweenMethod method) {
  // Destroyed children arrive here as null and are passed over, while the cascade still waits
  // their turn.
  if (!part) return;
  if (auto* tween = TweenAnchoredPosition::Begin(part->gameObject(), animStepDuration, target))
    tween->method = method;
}

glm::vec2 SlidingPanelHUD::cachedOutPosition(int edge) {
  if (_outPostion == glm::vec2(0, 0)) _outPostion = OutPosition(edge);
  return _outPostion;
}

void SlidingPanelHUD::VisibilityChanged() {
  // The time step starts from the request: a panel shown again after a while off screen
  // would otherwise count that while as its first frame, jumping its fade-in to the end
  // and cutting its countdown short.
  HUDAnimController::VisibilityChanged();
  if (animRoutine) StopRoutine(animRoutine);
  if (visible) gameObject()->SetActive(true);
  // After the switch above, a show gets here only when a parent is off. It then returns without a
  // routine, since none could run, and leaves the object switched on.
  if (!gameObject()->activeInHierarchy()) {
    // Under a hidden parent there is nothing to watch: a hide lands at once.
    if (!visible) hideAtOnce();
    return;
  }
  animRoutine = StartRoutine(visible ? ShowAnimation() : HideAnimation());
}

void SlidingPanelHUD::OnDisable() {
  if (animRoutine) StopRoutine(animRoutine);
}

// AnimatedPanelHUD ----------------------------------------------------------------------------------

void AnimatedPanelHUD::AddChild(engine::RectTransform* child) {
  if (!child) return;
  // Placed at the edge before the tween begins, so that the slide starts from there.
  child->setAnchoredPosition(outPostion());
  slide(child, {0, 0}, entryMethod);
  children.emplace_back(child);
}

void AnimatedPanelHUD::HideChildren() {
  const glm::vec2 out = outPostion();
  for (auto& child : children)
    if (child) child->setAnchoredPosition(out);
}

engine::Routine AnimatedPanelHUD::ShowAnimation() {
  setAlpha(0);
  HideChildren();
  // The wait comes after the children are put away, so the panel spends the rest of this frame
  // transparent and empty.
  co_await engine::WaitForEndOfFrame{};
  BeforeShow.Invoke();
  // Repeated because BeforeShow listeners may have added or moved children; these too must start
  // from the edge.
  HideChildren();
  // Indexed, with the size read again on each pass, because the list may grow while the routine is
  // suspended and iterators would not survive that.
  for (size_t i = 0; i < children.size(); ++i) {
    slide(children[i].get(), {0, 0}, entryMethod);
    countdown = 0.1f * animStepDuration;
    while (countdown > 0) co_await engine::NextFrame{};
  }
  // With a step of 0.2 s and three children, slides start about 0.02 s apart, and this wait of
  // 0.16 s ends about 0.22 s after the first start.
  countdown = 0.8f * animStepDuration;
  while (countdown > 0) co_await engine::NextFrame{};
  AfterShow.Invoke();
}

engine::Routine AnimatedPanelHUD::HideAnimation() {
  co_await engine::WaitForEndOfFrame{};
  const glm::vec2 out = outPostion();
  for (size_t i = 0; i < children.size(); ++i) {
    slide(children[i].get(), out, exitMethod);
    countdown = 0.1f * animStepDuration;
    while (countdown > 0) co_await engine::WaitForEndOfFrame{};
  }
  countdown = 0.8f * animStepDuration;
  while (countdown > 0) co_await engine::WaitForEndOfFrame{};
  // Must stay last: the object carries this routine and the Update that lowers its countdown.
  gameObject()->SetActive(false);
}

void AnimatedPanelHUD::Update() {
  // Goes first because it refreshes DeltaTime, which the countdown then uses.
  StepFade();
  countdown -= DeltaTime;
}

void AnimatedPanelHUD::hideAtOnce() {
  HideChildren();
  gameObject()->SetActive(false);
}

// MetroPanelHUD -------------------------------------------------------------------------------------

glm::vec2 MetroPanelHUD::outPostion() {
  const glm::vec2 out = cachedOutPosition(int(entryPosition));
  // Only the returned value is negated, so the cache keeps the plain edge. Right on a 1920 wide
  // screen is cached as (1920, 0) and returned as (-1920, 0).
  return reverseExit ? -out : out;
}

engine::Routine MetroPanelHUD::ShowAnimation() {
  engine::RectTransform* rect = rectTransform();
  if (rect) rect->setAnchoredPosition(outPostion());
  slide(rect, {0, 0}, entryMethod);
  countdown = animStepDuration;
  while (countdown > 0) co_await engine::NextFrame{};
}

engine::Routine MetroPanelHUD::HideAnimation() {
  engine::RectTransform* rect = rectTransform();
  // The exit starts from the tile's own place, even when a show was stopped halfway.
  if (rect) rect->setAnchoredPosition({0, 0});
  slide(rect, outPostion(), exitMethod);
  countdown = animStepDuration;
  while (countdown > 0) co_await engine::WaitForEndOfFrame{};
  gameObject()->SetActive(false);
}

void MetroPanelHUD::Update() {
  // Takes the time step without StepFade, so the alpha is left alone.
  UpdateDeltaTime();
  countdown -= DeltaTime;
}

using AnimatedPanelEntry = AnimatedPanelHUD::EntryPosition;
// The enumerators' numbers are what OutPosition switches on, so a new edge needs a case there as
// well.
HIKAYA_REFLECT_ENUM(AnimatedPanelEntry, {"Up", AnimatedPanelEntry::Up}, {"Right", AnimatedPanelEntry::Right},
                    {"Down", AnimatedPanelEntry::Down}, {"Left", AnimatedPanelEntry::Left});
using MetroPanelEntry = MetroPanelHUD::EntryPosition;
HIKAYA_REFLECT_ENUM(MetroPanelEntry, {"Up", MetroPanelEntry::Up}, {"Right", MetroPanelEntry::Right},
                    {"Down", MetroPanelEntry::Down}, {"Left", MetroPanelEntry::Left});

HIKAYA_REFLECT(SlidingPanelHUD, HUDAnimController) {
  kind.field("animStepDuration", &SlidingPanelHUD::animStepDuration)
      .field("entryMethod", &SlidingPanelHUD::entryMethod)
      .field("exitMethod", &SlidingPanelHUD::exitMethod);
}

HIKAYA_REFLECT(AnimatedPanelHUD, SlidingPanelHUD) {
  kind.field("children", &AnimatedPanelHUD::children)
      .field("entryPosition", &AnimatedPanelHUD::entryPosition)
      .field("BeforeShow", &AnimatedPanelHUD::BeforeShow)
      .field("AfterShow", &AnimatedPanelHUD::AfterShow);
}

HIKAYA_REFLECT(MetroPanelHUD, SlidingPanelHUD) {
  kind.field("entryPosition", &MetroPanelHUD::entryPosition)
      .field("reverseExit", &MetroPanelHUD::reverseExit);
}

}  // namespace hikaya
