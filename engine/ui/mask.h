#pragma once
// Mask: clips everything drawn below its object to its own rectangle, rotated and nested
// masks included, and stops the pointer from hitting what it clips away. The clipping
// is geometric (quads are cut against the mask's corners), so it is exact at any angle.

#include "engine/core/component.h"

namespace engine {

class RectTransform;

class Mask : public Behaviour {
 public:
  // Whether the mask's own graphic is drawn too (default true); the clipping stays.
  bool showMaskGraphic() const { return showMaskGraphic_; }
  void setShowMaskGraphic(bool show) { showMaskGraphic_ = show; }
  RectTransform* rectTransform() const;

 private:
  bool showMaskGraphic_ = true;
};

}  // namespace engine
