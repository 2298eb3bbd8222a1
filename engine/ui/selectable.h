#pragma once
// Selectable: the base of the interactive widgets. It follows the pointer through the
// states normal, highlighted (pointer over), pressed (held down on it) and disabled (not
// interactable, or in a canvas group that is not), and shows the state on its target
// graphic by a colour tint or by swapping sprites.
// Button: a selectable raising onClick on a click while interactable.

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/event_system.h"

namespace engine {

class Graphic;
class Image;
class Sprite;

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1.0f;  // 1..5, scales the tint
  float fadeDuration = 0.1f;     // seconds (state changes show at once; kept for data files)
};

struct SpriteState {
  Ref<Sprite> highlightedSprite;
  Ref<Sprite> pressedSprite;
  Ref<Sprite> selectedSprite;
  Ref<Sprite> disabledSprite;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Interactable itself and not switched off by a canvas group above.
  bool IsInteractable() const;

  Transition transition() const { return transition_; }
  void setTransition(Transition t);
  Graphic* targetGraphic() const;
  void setTargetGraphic(Graphic* g);
  // The target graphic when it is an image (sprite swaps go there).
  Image* image() const;
  const ColorBlock& colors() const { return colors_; }
  void setColors(const ColorBlock& c);
  const SpriteState& spriteState() const { return spriteState_; }
  void setSpriteState(const SpriteState& s);

  SelectionState currentSelectionState() const;
  // Shows the current state on the target graphic now.
  void RefreshState();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  Selectable() = default;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Groups above may change interactability any frame; the state follows.
  void LateUpdate() override;

 private:
  HIKAYA_REFLECT_FRIEND(Selectable);
  void applyState(SelectionState state);

  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  Ref<Graphic> targetGraphic_;
  ColorBlock colors_;
  SpriteState spriteState_;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasShown_ = false;
  SelectionState shown_ = SelectionState::Normal;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  Button() = default;
  UIEvent<>& onClick() { return onClick_; }
  void OnPointerClick(PointerEventData& e) override;
  // Presses the button from code (as a script's tap would): raised only while interactable.
  void Press();

 private:
  HIKAYA_REFLECT_FRIEND(Button);
  UIEvent<> onClick_;
};

}  // namespace engine
