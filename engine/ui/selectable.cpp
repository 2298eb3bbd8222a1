/*
 * Maps pointer flags and interactability to one visual state and shows it on a target graphic.
 * Pointer handlers and setters change a field and call RefreshState, which works out the state and
 * hands it to applyState only if it differs from shown_. Clearing hasShown_ forces the next
 * refresh through, which is needed when the look changes but the state does not. Button adds a
 * click event behind the same interactability test.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine {

void Selectable::setInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // Forgets the press, so switching interaction back on does not bring up the pressed look.
  // pointerInside_ stays, as the pointer may still be over the widget.
  if (!on) pointerDown_ = false;
  RefreshState();
}

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::AllowsInteraction(gameObject());
}

void Selectable::setTransition(Transition t) {
  transition_ = t;
  hasShown_ = false;
  RefreshState();
}

void Selectable::setTargetGraphic(Graphic* g) {
  targetGraphic_ = g;
  hasShown_ = false;
  RefreshState();
}

Graphic* Selectable::targetGraphic() const { return targetGraphic_.get(); }

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic_.get()); }

void Selectable::setColors(const ColorBlock& c) {
  colors_ = c;
  hasShown_ = false;
  RefreshState();
}

void Selectable::setSpriteState(const SpriteState& s) {
  spriteState_ = s;
  hasShown_ = false;
  RefreshState();
}

// The order of the tests is the priority. A press outranks hovering, so dragging off the widget
// still shows Pressed until the button is released, and then Normal. Selected is never returned
// from here.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::RefreshState() {
  // Setters can run before the component belongs to an object: Slider's constructor calls
  // setTransition, which ends up here.
  if (!gameObject()) return;
  SelectionState s = isActiveAndEnabled() ? currentSelectionState() : SelectionState::Normal;
  if (hasShown_ && s == shown_) return;
  applyState(s);
}

void Selectable::applyState(SelectionState state) {
  // Recorded even when there is no graphic to draw on; setTargetGraphic clears hasShown_, so a
  // graphic assigned through it still gets the current state.
  shown_ = state;
  hasShown_ = true;
  Graphic* g = targetGraphic_.get();
  if (!g || !alive(g->gameObject())) return;
  Color tint = colors_.normalColor;
  // Stays null for Normal, and for a state without a sprite of its own, which removes the override
  // from the image below.
  Sprite* sprite = nullptr;
  switch (state) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      tint = colors_.highlightedColor;
      sprite = spriteState_.highlightedSprite.get();
      break;
    case SelectionState::Pressed:
      tint = colors_.pressedColor;
      sprite = spriteState_.pressedSprite.get();
      break;
    case SelectionState::Selected:
      tint = colors_.selectedColor;
      sprite = spriteState_.selectedSprite.get();
      break;
    case SelectionState::Disabled:
      tint = colors_.disabledColor;
      sprite = spriteState_.disabledSprite.get();
      break;
  }
  // Only the active transition shows; the other one is put back to neutral so switching
  // transitions never leaves a stale tint or sprite behind.
  if (transition_ == Transition::ColorTint) {
    // The clamp makes a stored multiplier of 0 act as 1 and one of 8 act as 5.
    g->CrossFadeColor(tint * std::clamp(colors_.colorMultiplier, 1.0f, 5.0f), colors_.fadeDuration, true,
                      true);
  } else {
    g->CrossFadeColor(Color::white(), 0, true, true);
  }
  if (Image* img = image()) img->setOverrideSprite(transition_ == Transition::SpriteSwap ? sprite : nullptr);
}

void Selectable::Awake() {
  // Only fills a gap: a graphic assigned earlier is kept.
  if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  hasShown_ = false;
  RefreshState();
}

void Selectable::OnDisable() {
  pointerDown_ = false;
  pointerInside_ = false;
  // Applied directly, because RefreshState would skip the call if Normal was already the shown
  // state. The pointer flags are cleared first, so a release or exit missed while disabled cannot
  // leave a stale state for the next enable.
  applyState(SelectionState::Normal);
}

void Selectable::LateUpdate() { RefreshState(); }

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  pointerDown_ = true;
  RefreshState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  // Does not test IsInteractable, unlike the press: a widget switched off by a canvas group while
  // held down must still drop the flag.
  pointerDown_ = false;
  RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  RefreshState();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  Press();
}

void Button::Press() {
  // Tested here rather than in OnPointerClick, so clicks and calls from code obey the same rule.
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick_.Invoke();
}

// Data files ---------------------------------------------------------------------------------------

using SelectableTransition = Selectable::Transition;
HIKAYA_REFLECT_ENUM(SelectableTransition, {"None", SelectableTransition::None},
                    {"ColorTint", SelectableTransition::ColorTint},
                    {"SpriteSwap", SelectableTransition::SpriteSwap});

HIKAYA_REFLECT_RECORD(ColorBlock) {
  kind.field("normalColor", &ColorBlock::normalColor)
      .field("highlightedColor", &ColorBlock::highlightedColor)
      .field("pressedColor", &ColorBlock::pressedColor)
      .field("selectedColor", &ColorBlock::selectedColor)
      .field("disabledColor", &ColorBlock::disabledColor)
      .field("colorMultiplier", &ColorBlock::colorMultiplier)
      .field("fadeDuration", &ColorBlock::fadeDuration);
}

HIKAYA_REFLECT_RECORD(SpriteState) {
  kind.field("highlightedSprite", &SpriteState::highlightedSprite)
      .field("pressedSprite", &SpriteState::pressedSprite)
      .field("selectedSprite", &SpriteState::selectedSprite)
      .field("disabledSprite", &SpriteState::disabledSprite);
}

HIKAYA_REFLECT(Selectable, Behaviour) {
  // Most entries pair a getter with a setter, so writing them refreshes the look. targetGraphic is
  // bound to the raw field; OnEnable clears hasShown_ and so picks up a graphic written before it.
  kind.field("interactable", &Selectable::interactable, &Selectable::setInteractable)
      .field("transition", &Selectable::transition, &Selectable::setTransition)
      .field("targetGraphic", &Selectable::targetGraphic_)
      .field("colors", &Selectable::colors, &Selectable::setColors)
      .field("spriteState", &Selectable::spriteState, &Selectable::setSpriteState);
}

HIKAYA_REFLECT(Button, Selectable) {
  kind.field("onClick", &Button::onClick_).method("Press", &Button::Press);
}

}  // namespace engine
