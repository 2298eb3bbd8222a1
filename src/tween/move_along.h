#pragma once
// Decorations that move on their own every frame, in game time:
//   MoveAlong     slides its object along `axis` from the local position it started at;
//   ScaleThrough  grows (or pulses) its object's local scale along `axis`.
// Both either go on without end or, with `pingPong` > 0, swing between −pingPong and
// +pingPong (one full swing every 4 × pingPong units of progress), optionally in whole
// steps of `stepSize`.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/reflect/registry.h"

namespace hikaya {

// The progress shared by both: `time` × `speed`, in whole steps when `stepSize` > 0, then
// either as it is or folded into the swing.
struct AxisMotion {
  glm::vec3 axis{0.0f, 1.0f, 0.0f};  // movement (or scale change) per unit of progress
  float speed = 10;                  // progress units per second of game time
  float pingPong = 0;                // > 0: swing between −pingPong and +pingPong
  int stepSize = 0;                  // > 0: progress only in whole steps of this size
  float time = 0;                    // game seconds accumulated while updating

  // The offset along `axis` (in progress units) for the accumulated time.
  float Progress() const;
  // The triangle wave rising from 0 at t = 0 to L at t = L and back to 0 at 2L.
  static float PingPong(float t, float length);
};

class MoveAlong : public engine::Behaviour, public AxisMotion {
 public:
  // The local position the motion is relative to; zero means "not captured yet", and it is
  // then taken from the object on the first update.
  glm::vec3 startPostion{0.0f};

 protected:
  void Update() override;

 private:
  bool captured_ = false;
};

class ScaleThrough : public engine::Behaviour, public AxisMotion {
 public:
  // The local scale the motion is relative to; one means "not captured yet".
  glm::vec3 startScale{1.0f};

 protected:
  void Update() override;

 private:
  bool captured_ = false;
};

}  // namespace hikaya
