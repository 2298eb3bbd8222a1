#pragma once
// RawImageTheme: the texture of the raw image on its object, from a themed texture link. A
// texture found nowhere leaves the raw image without one.

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "src/theme/asset_link.h"
#include "src/theme/graphic_theme.h"

namespace hikaya {

class RawImageTheme : public GraphicTheme {
 public:
  engine::Ref<engine::RawImage> m_RawImage;  // the object's raw image, found on first use
  TextureLink sprite;

  engine::RawImage* rawImage();
  void doLoad() override;
  void doClean() override;

 protected:
  void Awake() override { doLoad(); }
};

}  // namespace hikaya
