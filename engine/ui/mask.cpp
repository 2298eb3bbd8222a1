/*
 * Looks up the mask's rectangle, null on an object without a RectTransform, and registers its data
 * field.
 */
#include "engine/ui/mask.h"

#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* Mask::rectTransform() const { return KindCast<RectTransform>(transform()); }

HIKAYA_REFLECT(Mask, Behaviour) {
  kind.field("showMaskGraphic", &Mask::showMaskGraphic, &Mask::setShowMaskGraphic);
}

}  // namespace engine
