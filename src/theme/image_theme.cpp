/*
 * Loads the themed sprite, or a random placeholder, into the image component, and does nothing
 * when the object has no image.
 */
#include "src/theme/image_theme.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "src/util/utiles.h"

namespace hikaya {

engine::Image* ImageTheme::image() {
  // As long as no image has been found, the lookup is repeated on each call.
  if (!m_Image) m_Image = gameObject()->GetComponent<engine::Image>();
  return m_Image.get();
}

void ImageTheme::doLoad() {
  UTILES::setDirty(this);
  if (engine::Image* target = image()) target->setSprite(sprite.Load());
}

void ImageTheme::doClean() {
  if (engine::Image* target = image()) target->setSprite(EmptySprite());
}

HIKAYA_REFLECT(ImageTheme, GraphicTheme) { kind.field("m_Image", &ImageTheme::m_Image).field("sprite", &ImageTheme::sprite); }

}  // namespace hikaya
