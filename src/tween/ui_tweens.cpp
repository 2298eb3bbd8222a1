/*
 * Animates a UI element's anchored position, anchors or canvas-group alpha from its current value
 * to a target. Each Begin passes the object, the duration and a small lambda to BeginTween, which
 * gets the tween from the base, records the present value as the start and lets the lambda write
 * the target. OnUpdate then blends start and target by the factor it receives and writes the
 * result through the class's own setters. The rectangle or canvas group behind them is cached in
 * the tween once found.
 */
#include "src/tween/ui_tweens.h"

#include <algorithm>

#include "engine/core/scene_object.h"

namespace hikaya {

namespace {
// Looks the rectangle up only while the cache is empty. If the object's transform is not a
// RectTransform, the cast gives null, nothing is cached and the next call tries again, so callers
// must accept null.
engine::RectTransform* OwnRect(engine::Behaviour* self, engine::Ref<engine::RectTransform>& cache) {
  if (!cache && self->gameObject())
    cache = dynamic_cast<engine::RectTransform*>(self->gameObject()->transform());
  return cache.get();
}
// Does not clamp t, so an overshooting factor passes the target: from 10 to 20 at 1.1 gives -1 +
// 22 = 21. At t = 1 the first weight is 0 and b remains.
glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, float t) { return a * (1.0f - t) + b * t; }

// Begin's steps shared by the three kinds: generic start, current value as the start,
// the target, and the at-once case.
template <class T, class SetTarget>
T* BeginTween(engine::SceneObject* go, float duration, SetTarget&& setTarget) {
  T* tween = engine::UITweener::Begin<T>(go, duration);
  if (!tween) return nullptr;
  // The start has to be read before the at-once case below moves the element to its target.
  tween->SetStartToCurrentValue();
  setTarget(*tween);
  if (duration <= 0) {
    // Must follow setTarget, because sampling at factor 1 applies whatever target the tween holds
    // by then.
    tween->Sample(1, true);
    tween->setEnabled(false);
  }
  return tween;
}
}  // namespace

// TweenAnchoredPosition ------------------------------------------------------------------------

engine::RectTransform* TweenAnchoredPosition::cachedTransform() { return OwnRect(this, mTrans); }

// Without a rectangle this reads as zero and the setter does nothing, so a tween on such an object
// has nothing to move.
glm::vec2 TweenAnchoredPosition::anchoredPosition() {
  auto* rect = cachedTransform();
  return rect ? rect->anchoredPosition() : glm::vec2(0.0f);
}

void TweenAnchoredPosition::setAnchoredPosition(glm::vec2 value) {
  if (auto* rect = cachedTransform()) rect->setAnchoredPosition(value);
}

TweenAnchoredPosition* TweenAnchoredPosition::Begin(engine::SceneObject* go, float duration,
                                                    glm::vec2 position) {
  return BeginTween<TweenAnchoredPosition>(go, duration, [&](TweenAnchoredPosition& t) { t.to = position; });
}

void TweenAnchoredPosition::OnUpdate(float factor, bool) { setAnchoredPosition(Lerp(from, to, factor)); }

// TweenAnchorMaxMin ----------------------------------------------------------------------------

engine::RectTransform* TweenAnchorMaxMin::cachedTransform() { return OwnRect(this, mTrans); }

glm::vec2 TweenAnchorMaxMin::AnchorMin() {
  auto* rect = cachedTransform();
  return rect ? rect->anchorMin() : glm::vec2(0.0f);
}
void TweenAnchorMaxMin::setAnchorMin(glm::vec2 value) {
  if (auto* rect = cachedTransform()) rect->setAnchorMin(value);
}
glm::vec2 TweenAnchorMaxMin::AnchorMax() {
  auto* rect = cachedTransform();
  return rect ? rect->anchorMax() : glm::vec2(0.0f);
}
void TweenAnchorMaxMin::setAnchorMax(glm::vec2 value) {
  if (auto* rect = cachedTransform()) rect->setAnchorMax(value);
}

TweenAnchorMaxMin* TweenAnchorMaxMin::Begin(engine::SceneObject* go, float duration, glm::vec2 anchorMin,
                                            glm::vec2 anchorMax) {
  return BeginTween<TweenAnchorMaxMin>(go, duration, [&](TweenAnchorMaxMin& t) {
    t.to1 = anchorMin;
    t.to2 = anchorMax;
  });
}

// One factor drives both anchors, so they leave their starts and reach their targets together.
void TweenAnchorMaxMin::OnUpdate(float factor, bool) {
  setAnchorMin(Lerp(from1, to1, factor));
  setAnchorMax(Lerp(from2, to2, factor));
}

// TweenCanvasAlpha -----------------------------------------------------------------------------

engine::CanvasGroup* TweenCanvasAlpha::cachedCanvasGroup() {
  if (!mCanvasGroup && gameObject()) mCanvasGroup = gameObject()->GetComponent<engine::CanvasGroup>();
  return mCanvasGroup.get();
}

float TweenCanvasAlpha::alpha() {
  auto* group = cachedCanvasGroup();
  return group ? group->alpha() : 0.0f;
}

void TweenCanvasAlpha::setAlpha(float value) {
  if (auto* group = cachedCanvasGroup()) group->setAlpha(value);
}

TweenCanvasAlpha* TweenCanvasAlpha::Begin(engine::SceneObject* go, float duration, float alpha) {
  return BeginTween<TweenCanvasAlpha>(go, duration, [&](TweenCanvasAlpha& t) { t.to = alpha; });
}

// The clamp matters with overshooting easings: fading from 1 to 0 at factor 1.2 would give -0.2,
// and here it stays at 0.
void TweenCanvasAlpha::OnUpdate(float factor, bool) {
  setAlpha(from + (to - from) * std::clamp(factor, 0.0f, 1.0f));
}

// Registration ---------------------------------------------------------------------------------

HIKAYA_REFLECT(TweenAnchoredPosition, engine::UITweener) {
  kind.field("from", &TweenAnchoredPosition::from)
      .field("to", &TweenAnchoredPosition::to)
      .field("mTrans", &TweenAnchoredPosition::mTrans)
      .nonPublic();
}

HIKAYA_REFLECT(TweenAnchorMaxMin, engine::UITweener) {
  kind.field("from1", &TweenAnchorMaxMin::from1)
      .field("from2", &TweenAnchorMaxMin::from2)
      .field("to1", &TweenAnchorMaxMin::to1)
      .field("to2", &TweenAnchorMaxMin::to2)
      .field("mTrans", &TweenAnchorMaxMin::mTrans)
      .nonPublic();
}

HIKAYA_REFLECT(TweenCanvasAlpha, engine::UITweener) {
  kind.field("from", &TweenCanvasAlpha::from)
      .field("to", &TweenCanvasAlpha::to)
      .field("mCanvasGroup", &TweenCanvasAlpha::mCanvasGroup)
      .nonPublic();
}

}  // namespace hikaya
