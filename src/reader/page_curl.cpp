#include "src/reader/page_curl.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace hikaya {
namespace {

float Distance2D(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a) - glm::vec2(b)); }

// World rotation about the screen axis, in degrees.
void SetWorldAngle(engine::Transform* t, float degrees) {
  t->setRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
}

void SetWorldPoint(engine::Transform* t, const engine::RectTransform* panel, const glm::vec3& panelPoint) {
  t->setPosition(panel->TransformPoint(panelPoint));
}

}  // namespace

bool PageCurl::checkRig(const PageCurlRig& rig) {
  if (rig.complete()) return true;
  if (!reportedIncomplete_) {
    reportedIncomplete_ = true;
    engine::Debug::LogError(
        "PageCurl: the book is missing a piece (panel, masks, or a side's page, static page or shadow); "
        "pages cannot turn");
  }
  return false;
}

bool PageCurlRig::complete() const {
  return BookPanel && ClippingPlane && NextPageClip && leftTransform && leftPageNext && leftShadow &&
         rightTransform && rightPageNext && rightShadow;
}

bool PageCurl::Setup(const PageCurlRig& rig) {
  if (!checkRig(rig)) return false;
  const float s = rig.canvas ? rig.canvas->scaleFactor() : 1.0f;
  const engine::Rect rect = rig.BookPanel->rect();
  const float W = rect.width, H = rect.height;
  const glm::vec3 P = rig.BookPanel->position();
  const float halfWidth = (s * W - 1.0f) / 2.0f;

  sb = transformPoint(rig.BookPanel, P + glm::vec3(0.0f, -s * H / 2.0f, 0.0f));
  ebr = transformPoint(rig.BookPanel, P + glm::vec3(halfWidth, -s * H / 2.0f, 0.0f));
  ebl = transformPoint(rig.BookPanel, P + glm::vec3(-halfWidth, -s * H / 2.0f, 0.0f));
  st = transformPoint(rig.BookPanel, P + glm::vec3(0.0f, s * H / 2.0f, 0.0f));
  radius1 = Distance2D(sb, ebr);

  const float pageWidth = halfWidth / s;
  const float pageHeight = (s * H) / s;
  radius2 = std::sqrt(pageWidth * pageWidth + pageHeight * pageHeight);

  rig.ClippingPlane->setSizeDelta({2.0f * pageWidth, 2.0f * pageWidth + pageHeight});
  const glm::vec2 outer{pageWidth, 0.6f * pageWidth + pageHeight};
  rig.rightShadow->setSizeDelta(outer);
  rig.leftShadow->setSizeDelta(outer);
  rig.NextPageClip->setSizeDelta(outer);
  return true;
}

glm::vec3 PageCurl::transformPoint(const engine::RectTransform* panel, const glm::vec3& global) {
  glm::vec3 local = panel ? panel->InverseTransformPoint(global) : global;
  return {local.x, local.y, 0.0f};
}

glm::vec3 PageCurl::Calc_C_Position(const glm::vec3& followLocation) {
  f = followLocation;
  const float a1 = std::atan2(f.y - sb.y, f.x - sb.x);
  const glm::vec3 p1 = sb + glm::vec3(radius1 * std::cos(a1), radius1 * std::sin(a1), 0.0f);
  // The corner cannot leave the spine bottom by more than the bottom edge is long...
  glm::vec3 corner = Distance2D(f, sb) < radius1 ? f : p1;
  const float a2 = std::atan2(corner.y - st.y, corner.x - st.x);
  const glm::vec3 p2 = st + glm::vec3(radius2 * std::cos(a2), radius2 * std::sin(a2), 0.0f);
  // ...nor the spine top by more than the page diagonal.
  return Distance2D(corner, st) > radius2 ? p2 : corner;
}

float PageCurl::Calc_T0_T1_Angle(const glm::vec3& corner, const glm::vec3& bookCorner, glm::vec3& t1) const {
  // The fold is the perpendicular bisector of the segment from the lifted corner to its
  // resting place.
  const glm::vec3 t0 = (corner + bookCorner) / 2.0f;
  const float dy = bookCorner.y - t0.y;
  const float dx = bookCorner.x - t0.x;
  const float theta = std::atan2(dy, dx);
  float t1x = t0.x - dy * std::tan(theta);
  t1x = normalizeT1X(t1x, bookCorner, sb);
  t1 = glm::vec3(t1x, sb.y, 0.0f);
  return std::atan2(t1.y - t0.y, t1.x - t0.x) * kRadToDeg;
}

float PageCurl::normalizeT1X(float t1, const glm::vec3& corner, const glm::vec3& spineBottom) {
  if (t1 > spineBottom.x && corner.x < spineBottom.x) return spineBottom.x;
  if (t1 < spineBottom.x && spineBottom.x < corner.x) return spineBottom.x;
  return t1;
}

namespace {
// A point that can place a page: an infinite or NaN one (a script's "inf", a broken
// layout) would leave every piece of the book NaN for good, a blank page from then on.
bool Finite(const glm::vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
}  // namespace

namespace {
// The cast shadow lies where the outer mask does (at the fold, turned along it) and over
// the page it belongs to, so it is drawn last among that page's children.
void LayCastShadow(engine::RectTransform* cast, const engine::RectTransform* outerMask) {
  if (!cast) return;
  cast->setPivot(outerMask->pivot());
  cast->setSizeDelta(outerMask->sizeDelta());
  cast->setPosition(outerMask->position());
  cast->setRotation(outerMask->rotation());
  cast->SetAsLastSibling();
}
}  // namespace

void PageCurl::UpdateBookRTLToPoint(const PageCurlRig& rig, const glm::vec3& followLocation) {
  if (!checkRig(rig) || !Finite(followLocation)) return;
  mode = BookPageDirection::RightToLeft;
  f = followLocation;
  rig.rightShadow->SetParent(rig.ClippingPlane, true);
  rig.rightShadow->setLocalPosition(glm::vec3(0.0f));
  rig.rightShadow->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  rig.rightTransform->SetParent(rig.ClippingPlane, true);
  rig.leftTransform->SetParent(rig.BookPanel, true);
  rig.rightPageNext->SetParent(rig.BookPanel, true);

  c = Calc_C_Position(followLocation);
  glm::vec3 t1;
  const float angle = Calc_T0_T1_Angle(c, ebr, t1);
  rig.ClippingPlane->setPivot({1.0f, 0.35f});
  const float clipAngle = angle < -90.0f ? angle + 90.0f : angle - 180.0f + 90.0f;

  SetWorldAngle(rig.ClippingPlane, clipAngle);
  SetWorldPoint(rig.ClippingPlane, rig.BookPanel, t1);
  SetWorldPoint(rig.rightTransform, rig.BookPanel, c);
  // The turned sheet's bottom edge runs from the lifted corner toward the fold foot.
  SetWorldAngle(rig.rightTransform, std::atan2(t1.y - c.y, t1.x - c.x) * kRadToDeg);
  SetWorldAngle(rig.NextPageClip, clipAngle);
  SetWorldPoint(rig.NextPageClip, rig.BookPanel, t1);

  rig.rightPageNext->SetParent(rig.NextPageClip, true);
  LayCastShadow(rig.rightCastShadow, rig.NextPageClip);
  rig.leftTransform->SetParent(rig.ClippingPlane, true);
  rig.leftTransform->SetAsFirstSibling();
  // The shadow sat at the mask's origin and moved with it: it ends at the fold foot,
  // along the fold, drawn as part of the turning sheet.
  rig.rightShadow->SetParent(rig.rightTransform, true);
}

void PageCurl::UpdateBookLTRToPoint(const PageCurlRig& rig, const glm::vec3& followLocation) {
  if (!checkRig(rig) || !Finite(followLocation)) return;
  mode = BookPageDirection::LeftToRight;
  f = followLocation;
  rig.leftShadow->SetParent(rig.ClippingPlane, true);
  rig.leftShadow->setLocalPosition(glm::vec3(0.0f));
  rig.leftShadow->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  rig.leftTransform->SetParent(rig.ClippingPlane, true);
  rig.rightTransform->SetParent(rig.BookPanel, true);
  rig.leftPageNext->SetParent(rig.BookPanel, true);

  c = Calc_C_Position(followLocation);
  glm::vec3 t1;
  const float angle = Calc_T0_T1_Angle(c, ebl, t1);
  // The spine-side mask's pivot was set when the drag started.
  const float clipAngle = angle < 0.0f ? angle + 180.0f - 90.0f : angle - 90.0f;

  SetWorldAngle(rig.ClippingPlane, clipAngle);
  SetWorldPoint(rig.ClippingPlane, rig.BookPanel, t1);
  SetWorldPoint(rig.leftTransform, rig.BookPanel, c);
  SetWorldAngle(rig.leftTransform, std::atan2(t1.y - c.y, t1.x - c.x) * kRadToDeg - 180.0f);
  SetWorldAngle(rig.NextPageClip, clipAngle);
  SetWorldPoint(rig.NextPageClip, rig.BookPanel, t1);

  rig.leftPageNext->SetParent(rig.NextPageClip, true);
  LayCastShadow(rig.leftCastShadow, rig.NextPageClip);
  rig.rightTransform->SetParent(rig.ClippingPlane, true);
  rig.rightTransform->SetAsFirstSibling();
  rig.leftShadow->SetParent(rig.leftTransform, true);
}

void PageCurl::FollowPointer(const PageCurlRig& rig, const glm::vec3& pointerWorld, float frameSeconds) {
  if (!checkRig(rig)) return;
  const glm::vec3 target = transformPoint(rig.BookPanel, pointerWorld);
  if (!Finite(target)) return;  // the corner stays where it is
  // A fraction of the remaining distance each frame; a frame of 0.1 s or more lands on it.
  const float t = std::min(1.0f, 10.0f * frameSeconds);
  f = f + (target - f) * t;
  if (mode == BookPageDirection::LeftToRight)
    UpdateBookLTRToPoint(rig, f);
  else
    UpdateBookRTLToPoint(rig, f);
}

void PageCurl::SetMaskPivots(const PageCurlRig& rig, BookPageDirection side) {
  if (!rig.NextPageClip || !rig.ClippingPlane) return;
  if (side == BookPageDirection::RightToLeft) {
    rig.NextPageClip->setPivot({0.0f, 0.12f});
    rig.ClippingPlane->setPivot({1.0f, 0.35f});
  } else {
    rig.NextPageClip->setPivot({1.0f, 0.12f});
    rig.ClippingPlane->setPivot({0.0f, 0.35f});
  }
}

float PageCurl::Height() const {
  const engine::RectTransform* panel = rig().BookPanel;
  return panel ? panel->rect().height : 0.0f;
}

glm::vec3 PageCurl::transformPoint(const glm::vec3& global) const { return transformPoint(rig().BookPanel, global); }

void PageCurl::UpdateBookRTLToPoint(const glm::vec3& followLocation) { UpdateBookRTLToPoint(rig(), followLocation); }

void PageCurl::UpdateBookLTRToPoint(const glm::vec3& followLocation) { UpdateBookLTRToPoint(rig(), followLocation); }

void PageCurl::UpdateBook() { FollowPointer(rig(), engine::Input::mousePosition(), engine::Time::deltaTime()); }

bool PageCurl::ReleaseGoesBack() const {
  const float dL = Distance2D(c, ebl);
  const float dR = Distance2D(c, ebr);
  return (dL > dR && mode == BookPageDirection::RightToLeft) || (dL < dR && mode == BookPageDirection::LeftToRight);
}

glm::vec3 PageCurl::ForwardTarget() const { return mode == BookPageDirection::LeftToRight ? ebr : ebl; }

glm::vec3 PageCurl::BackTarget() const { return mode == BookPageDirection::LeftToRight ? ebl : ebr; }

engine::Routine PageCurl::TweenCorner(glm::vec3 to, float duration, float stepSeconds, bool realTime,
                                      std::function<void()> onFinish) {
  // Counted in float, as the durations are written: 0.15 s makes 6 steps, where the same
  // division in double would fall just short and truncate to 5.
  const int steps = int(duration / stepSeconds + 1e-4f);
  if (steps <= 1) {
    if (onFinish) onFinish();
    co_return;
  }
  // The tween lasts its steps less the last one (0.125 s for 0.15 s in steps of 0.025 s),
  // but the corner is placed from the time elapsed on every frame rather than once per
  // step: a step of 25 ms spans two 60 Hz frames, and the page would move on every second
  // frame. It also goes all the way to `to`, so the page lands flat and the spread laid
  // out afterwards shows no jump.
  auto now = [realTime] { return realTime ? engine::Time::unscaledTime() : engine::Time::time(); };
  const float length = stepSeconds * float(steps - 1);
  const glm::vec3 from = f;
  const double begun = now();
  for (;;) {
    const float share = std::clamp(float(now() - begun) / length, 0.0f, 1.0f);
    const glm::vec3 point = share >= 1.0f ? to : from + (to - from) * share;
    if (share > 0.0f) {
      if (mode == BookPageDirection::LeftToRight)
        UpdateBookLTRToPoint(point);
      else
        UpdateBookRTLToPoint(point);
    }
    if (share >= 1.0f) break;
    co_await engine::NextFrame{};
  }
  if (onFinish) onFinish();
}

void PageCurl::AllToPanel(const PageCurlRig& rig) {
  if (!rig.BookPanel) return;
  for (engine::RectTransform* piece : {rig.leftPageNext, rig.leftTransform, rig.rightTransform, rig.rightPageNext})
    if (piece) piece->SetParent(rig.BookPanel, true);
}

void PageCurl::SideToPanel(const PageCurlRig& rig, BookPageDirection side) {
  if (!rig.BookPanel) return;
  const bool right = side == BookPageDirection::RightToLeft;
  for (engine::RectTransform* piece : {right ? rig.rightPageNext : rig.leftPageNext,
                                       right ? rig.rightTransform : rig.leftTransform})
    if (piece) piece->SetParent(rig.BookPanel, true);
}

}  // namespace hikaya
