/*
 * Loads the themed texture, or the placeholder texture, into the raw image component, and does
 * nothing when the object has none.
 */
#include "src/theme/raw_image_theme.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace hikaya {

engine::RawImage* RawImageTheme::rawImage() {
  if (!m_RawImage) m_RawImage = gameObject()->GetComponent<engine::RawImage>();
  return m_RawImage.get();
}

void RawImageTheme::doLoad() {
  RecordUndo();
  if (engine::RawImage* target = rawImage()) target->setTexture(sprite.Load());
}

void RawImageTheme::doClean() {
  // The raw image takes the sprite's whole texture, which the placeholder sprites share, so the
  // random choice makes no difference here.
  engine::Sprite* placeholder = EmptySprite();
  if (engine::RawImage* target = rawImage()) target->setTexture(placeholder ? placeholder->texture() : nullptr);
}

HIKAYA_REFLECT(RawImageTheme, GraphicTheme) {
  kind.field("m_RawImage", &RawImageTheme::m_RawImage).field("sprite", &RawImageTheme::sprite);
}

}  // namespace hikaya
