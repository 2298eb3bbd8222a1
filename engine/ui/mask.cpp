#include "engine/ui/mask.h"

#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* Mask::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

}  // namespace engine
