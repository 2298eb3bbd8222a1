#pragma once
// ImageTheme: the sprite of the image on its object, from a themed sprite link. A sprite
// found nowhere leaves the image without one.

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "src/theme/asset_link.h"
#include "src/theme/graphic_theme.h"

namespace hikaya {

class ImageTheme : public GraphicTheme {
 public:
  engine::Ref<engine::Image> m_Image;  // the object's image, found on first use
  SpriteLink sprite;

  engine::Image* image();
  void doLoad() override;
  void doClean() override;

 protected:
  void Awake() override { doLoad(); }
};

}  // namespace hikaya
