#pragma once
// Clip properties reached through the kind registry: "<member>" for a float member, or
// "<member>.<channel>" for one channel of a colour (r, g, b, a) or vector (x, y, z, w)
// member, on the first component of the target that is of the named kind (or derives
// from it). So a clip can fade "Graphic" "color.a" or "CanvasGroup" "alpha" without the
// clip code knowing the UI layer.

#include <optional>
#include <string>

#include "engine/tween/animation_clip.h"

namespace engine {

std::optional<AnimationBinding> ReflectedBinding(const std::string& kind, const std::string& property);

}  // namespace engine
