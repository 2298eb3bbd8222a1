#pragma once
// The UI tweens: each animates one value of a UI element from where it is to a target over
// a duration, on the tween base (engine/tween/ui_tweener.h), which does the timing, easing
// and finish notifications.
//
//   auto* fade = TweenCanvasAlpha::Begin(page, 0.5f, 0.0f);
//   fade->method = engine::TweenMethod::EaseOut;
//   fade->AddOnFinished([] { ... });
//
// Begin reuses the object's tween of the same kind (restarting it from the value reached)
// or adds one; a duration ≤ 0 puts the target in place at once and leaves the tween
// disabled. The positions and anchors follow an overshooting easing past the target; the
// alpha never leaves the range between `from` and `to`.

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/tween/ui_tweener.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace hikaya {

// The anchored position of the own UI rectangle.
class TweenAnchoredPosition : public engine::UITweener {
 public:
  glm::vec2 from{0.0f};                       // anchored position at factor 0
  glm::vec2 to{0.0f};                         // anchored position at factor 1
  engine::Ref<engine::RectTransform> mTrans;  // looked up on first use

  engine::RectTransform* cachedTransform();
  glm::vec2 anchoredPosition();
  void setAnchoredPosition(glm::vec2 value);

  static TweenAnchoredPosition* Begin(engine::SceneObject* go, float duration, glm::vec2 position);

  void OnUpdate(float factor, bool isFinished) override;  // unclamped
  void SetStartToCurrentValue() override { from = anchoredPosition(); }
  void SetEndToCurrentValue() override { to = anchoredPosition(); }
};

// Both anchors of the own UI rectangle.
class TweenAnchorMaxMin : public engine::UITweener {
 public:
  glm::vec2 from1{0.0f};  // minimum anchor at factor 0
  glm::vec2 from2{0.0f};  // maximum anchor at factor 0
  glm::vec2 to1{0.0f};    // minimum anchor at factor 1
  glm::vec2 to2{0.0f};    // maximum anchor at factor 1
  engine::Ref<engine::RectTransform> mTrans;

  engine::RectTransform* cachedTransform();
  glm::vec2 AnchorMin();
  void setAnchorMin(glm::vec2 value);
  glm::vec2 AnchorMax();
  void setAnchorMax(glm::vec2 value);

  static TweenAnchorMaxMin* Begin(engine::SceneObject* go, float duration, glm::vec2 anchorMin,
                                  glm::vec2 anchorMax);

  void OnUpdate(float factor, bool isFinished) override;  // unclamped
  void SetStartToCurrentValue() override {
    from1 = AnchorMin();
    from2 = AnchorMax();
  }
  void SetEndToCurrentValue() override {
    to1 = AnchorMin();
    to2 = AnchorMax();
  }
};

// The alpha of the own canvas group.
class TweenCanvasAlpha : public engine::UITweener {
 public:
  float from = 1;                                 // group alpha at factor 0
  float to = 1;                                   // group alpha at factor 1
  engine::Ref<engine::CanvasGroup> mCanvasGroup;  // looked up on first use

  engine::CanvasGroup* cachedCanvasGroup();
  // 0 (and writes ignored) when the object has no canvas group.
  float alpha();
  void setAlpha(float value);

  static TweenCanvasAlpha* Begin(engine::SceneObject* go, float duration, float alpha);

  void OnUpdate(float factor, bool isFinished) override;  // factor clamped to 0..1
  void SetStartToCurrentValue() override { from = alpha(); }
  void SetEndToCurrentValue() override { to = alpha(); }
};

}  // namespace hikaya
