#include "src/tween/move_along.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace hikaya {

float AxisMotion::PingPong(float t, float length) {
  if (length <= 0) return 0;
  const float r = t - length * 2.0f * std::floor(t / (2.0f * length));
  return length - std::abs(r - length);
}

float AxisMotion::Progress() const {
  float c = time * speed;
  if (stepSize > 0) c = float(stepSize) * std::trunc(c / float(stepSize));
  if (pingPong <= 0) return c;
  return PingPong(c, 2.0f * pingPong) - pingPong;
}

// The start is taken once. The sentinel alone would not do: an object that starts at the
// origin would look "not captured" on every frame and lose its reference point.
void MoveAlong::Update() {
  if (!captured_) {
    if (startPostion == glm::vec3(0.0f)) startPostion = transform()->localPosition();
    captured_ = true;
  }
  time += engine::Time::deltaTime();
  transform()->setLocalPosition(startPostion + axis * Progress());
}

void ScaleThrough::Update() {
  if (!captured_) {
    if (startScale == glm::vec3(1.0f)) startScale = transform()->localScale();
    captured_ = true;
  }
  time += engine::Time::deltaTime();
  transform()->setLocalScale(startScale + axis * Progress());
}

namespace {
// The shared settings as members of the registered kind, which is what the registry takes.
template <class C, class M>
M C::*Own(M AxisMotion::*member) {
  return static_cast<M C::*>(member);
}
}  // namespace

HIKAYA_REFLECT(MoveAlong, engine::Behaviour) {
  kind.field("axis", Own<MoveAlong>(&AxisMotion::axis))
      .field("speed", Own<MoveAlong>(&AxisMotion::speed))
      .field("pingPong", Own<MoveAlong>(&AxisMotion::pingPong))
      .field("stepSize", Own<MoveAlong>(&AxisMotion::stepSize))
      .field("startPostion", &MoveAlong::startPostion)
      .field("time", Own<MoveAlong>(&AxisMotion::time));
}

HIKAYA_REFLECT(ScaleThrough, engine::Behaviour) {
  kind.field("axis", Own<ScaleThrough>(&AxisMotion::axis))
      .field("speed", Own<ScaleThrough>(&AxisMotion::speed))
      .field("pingPong", Own<ScaleThrough>(&AxisMotion::pingPong))
      .field("stepSize", Own<ScaleThrough>(&AxisMotion::stepSize))
      .field("startScale", &ScaleThrough::startScale)
      .field("time", Own<ScaleThrough>(&AxisMotion::time));
}

}  // namespace hikaya
