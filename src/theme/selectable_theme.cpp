/*
 * Fills the disabled, highlighted and pressed sprites of a selectable from themed links, or swaps
 * in placeholders. Both paths copy the present sprite state, change single entries and write the
 * whole state back once.
 */
#include "src/theme/selectable_theme.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace hikaya {

engine::Selectable* SelectableTheme::selectable() {
  if (!m_Selectable) m_Selectable = gameObject()->GetComponent<engine::Selectable>();
  return m_Selectable.get();
}

void SelectableTheme::doLoad() {
  RecordUndo();
  engine::Selectable* target = selectable();
  if (!target) return;
  // Starting from the selectable's present state is what lets a link that loads nothing leave its
  // entry as it was.
  engine::SpriteState state = target->spriteState();
  if (engine::Sprite* s = spriteState.disabledSprite.Load()) state.disabledSprite = s;
  if (engine::Sprite* s = spriteState.highlightedSprite.Load()) state.highlightedSprite = s;
  if (engine::Sprite* s = spriteState.pressedSprite.Load()) state.pressedSprite = s;
  target->setSpriteState(state);
}

void SelectableTheme::doClean() {
  engine::Selectable* target = selectable();
  if (!target) return;
  engine::SpriteState state = target->spriteState();
  // The link is loaded only to learn whether it yields a sprite; a state without themed artwork
  // gets no placeholder. EmptySprite is drawn anew for each state, so the three may differ.
  if (spriteState.disabledSprite.Load()) state.disabledSprite = EmptySprite();
  if (spriteState.highlightedSprite.Load()) state.highlightedSprite = EmptySprite();
  if (spriteState.pressedSprite.Load()) state.pressedSprite = EmptySprite();
  target->setSpriteState(state);
}

using SelectableThemeSpriteState = SelectableTheme::SpriteState;
HIKAYA_REFLECT_IMPL(SelectableThemeSpriteState, void, "SelectableTheme.SpriteState", true) {
  kind.field("highlightedSprite", &SelectableThemeSpriteState::highlightedSprite)
      .field("pressedSprite", &SelectableThemeSpriteState::pressedSprite)
      .field("disabledSprite", &SelectableThemeSpriteState::disabledSprite);
}

HIKAYA_REFLECT(SelectableTheme, GraphicTheme) {
  kind.field("m_Selectable", &SelectableTheme::m_Selectable).field("spriteState", &SelectableTheme::spriteState);
}

}  // namespace hikaya
