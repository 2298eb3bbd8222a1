#pragma once
// SelectableTheme: the highlighted, pressed and disabled sprites of the button (or other
// selectable) on its object, from themed sprite links. A state whose sprite is found
// nowhere keeps the sprite it had.

#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "src/theme/asset_link.h"
#include "src/theme/graphic_theme.h"

namespace hikaya {

class SelectableTheme : public GraphicTheme {
 public:
  struct SpriteState {
    SpriteLink highlightedSprite;
    SpriteLink pressedSprite;
    SpriteLink disabledSprite;
  };

  engine::Ref<engine::Selectable> m_Selectable;  // the object's selectable, found on first use
  SpriteState spriteState;

  engine::Selectable* selectable();
  void doLoad() override;
  void doClean() override;

 protected:
  void Awake() override { doLoad(); }
};

}  // namespace hikaya
