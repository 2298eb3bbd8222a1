/*
 * Sizes root canvases to the screen, picks their scale factor and combines the group settings that
 * apply to an object. A CanvasScaler computes a factor from the screen size and hands it to the
 * canvas, whose setter refits the rectangle at once. Only a root canvas fits itself to the screen;
 * a nested one leaves its rectangle alone. Group queries store nothing: each walks up from the
 * object when asked, so a changed group counts from the next query.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/input/screen.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_dispatch.h"
#include "engine/ui/ui_system.h"

namespace engine {

// The screen the input layer tracks (window size, headless size) is the one source of
// truth; an empty screen (a window minimised to nothing) keeps the canvas at one pixel so
// layouts never divide by zero.
glm::vec2 Canvas::screenSize() {
  return {float(std::max(1, Screen::width())), float(std::max(1, Screen::height()))};
}

void Canvas::SetScreenSize(glm::vec2 pixels) {
  // Written as a negated test so that NaN, which fails every comparison, is rejected too.
  if (!(pixels.x > 0) || !(pixels.y > 0)) {
    Debug::LogError("UI: screen size must be positive");
    return;
  }
  Screen::SetSize(int(std::lround(pixels.x)), int(std::lround(pixels.y)));
}

void Canvas::ForceUpdateCanvases() { UISystem::RunLayout(); }

void Canvas::setScaleFactor(float factor) {
  // UpdateRect divides the screen by this factor, so zero, negative, NaN and infinite values are
  // refused and the old factor stays.
  if (!(factor > 0.0f) || !std::isfinite(factor)) {
    Debug::LogError("UI: canvas scale factor must be positive", this);
    return;
  }
  scaleFactor_ = factor;
  UpdateRect();
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  SceneObject* owner = gameObject();
  // The walk goes on to the top, so the outermost active canvas wins. Disabled ones are passed
  // over: a nested canvas becomes a root when those above it are off.
  for (SceneObject* o = owner ? owner->parent() : nullptr; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
  return root;
}

RectTransform* Canvas::rectTransform() const { return KindCast<RectTransform>(transform()); }

void Canvas::UpdateRect() {
  RectTransform* rt = rectTransform();
  if (!rt || !isRootCanvas()) return;
  glm::vec2 screen = screenSize();
  // With both anchors on the same point the rectangle does not stretch with a parent, and the size
  // delta is its whole size.
  rt->setAnchorMin({0, 0});
  rt->setAnchorMax({0, 0});
  rt->setPivot({0.5f, 0.5f});
  // A 1920x1080 screen at factor 2 gives 960x540 canvas units, which the local scale of 2 brings
  // back to 1920x1080 pixels.
  rt->setSizeDelta(screen / scaleFactor_);
  // This runs every frame, so scale, rotation and position are written only when they differ.
  if (rt->localScale() != glm::vec3(scaleFactor_, scaleFactor_, 1.0f))
    rt->setLocalScale({scaleFactor_, scaleFactor_, 1.0f});
  if (rt->localRotation() != glm::quat(1, 0, 0, 0)) rt->setLocalRotation(glm::quat(1, 0, 0, 0));
  // Root canvases are placed in screen pixels whatever sits above them.
  glm::vec3 centre(screen * 0.5f, 0.0f);
  // The pivot is the middle of the rectangle, so placing it at half the screen puts the
  // bottom-left corner at the origin.
  if (rt->position() != centre) rt->setPosition(centre);
}

// CanvasScaler -------------------------------------------------------------------------------

float CanvasScaler::ComputeScaleFactor(glm::vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  // A ratio of zero or less has no usable logarithm, so such sizes fall back to 1.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  // Blending the logarithms keeps a half-way match symmetric: a screen twice as wide and
  // half as tall as the reference gets factor 1, not 1.25.
  float logWidth = std::log2(screen.x / referenceResolution.x);
  float logHeight = std::log2(screen.y / referenceResolution.y);
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      // For a reference of 800x600 and a screen of 1600x600 the logarithms are 1 and 0, so Expand
      // gives 1 and Shrink gives 2.
      return std::exp2(std::min(logWidth, logHeight));
    case ScreenMatchMode::Shrink:
      return std::exp2(std::max(logWidth, logHeight));
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // On that same screen a match of 0.5 gives 2 to the power 0.5, about 1.41. When both ratios are
  // equal, the match makes no difference.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::Apply() {
  auto* canvas = GetComponent<Canvas>();
  if (!canvas) return;
  float factor = ComputeScaleFactor(Canvas::screenSize());
  // The setter refits the rectangle, so an unchanged factor is not passed on.
  if (factor != canvas->scaleFactor()) canvas->setScaleFactor(factor);
}

// CanvasGroup -----------------------------------------------------------------------------------

void CanvasGroup::setAlpha(float value) { alpha_ = std::clamp(value, 0.0f, 1.0f); }

namespace {
// Visits the enabled groups from the object upwards. A disabled group is skipped entirely, so its
// ignoreParentGroups does not end the walk either.
template <class F>
void forEachGroup(const SceneObject* object, F&& visit) {
  for (const SceneObject* o = object; o; o = o->parent()) {
    bool stop = false;
    ui_detail::ForEachComponent<CanvasGroup>(o, [&](CanvasGroup* g) {
      if (!g->enabled()) return;
      // The group is visited before its flag is read, so one that ignores its parents still counts
      // itself. The walk stops after the remaining groups on the same object.
      visit(*g);
      if (g->ignoreParentGroups) stop = true;
    });
    if (stop) return;
  }
}
}  // namespace

// Alphas multiply: two nested groups at 0.5 give 0.25, and an object under no group gets 1.
float CanvasGroup::GroupAlpha(const SceneObject* object) {
  float a = 1.0f;
  forEachGroup(object, [&](const CanvasGroup& g) { a *= g.alpha(); });
  return a;
}

// One group that is not interactable is enough to switch the object off, and an inner group cannot
// switch it back on unless it ignores its parents.
bool CanvasGroup::AllowsInteraction(const SceneObject* object) {
  bool allowed = true;
  forEachGroup(object, [&](const CanvasGroup& g) { allowed = allowed && g.interactable; });
  return allowed;
}

bool CanvasGroup::BlocksRaycasts(const SceneObject* object) {
  bool blocks = true;
  forEachGroup(object, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
  return blocks;
}

// Data files ---------------------------------------------------------------------------------------

HIKAYA_REFLECT(Canvas, Behaviour) {
  // Loading goes through the setter, so a stored factor of 0 is logged and ignored, and an
  // accepted one refits the canvas.
  kind.field("scaleFactor", &Canvas::scaleFactor, &Canvas::setScaleFactor)
      .field("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder);
}

using CanvasScaleMode = CanvasScaler::ScaleMode;
HIKAYA_REFLECT_ENUM(CanvasScaleMode, {"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                    {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize});

using CanvasScreenMatchMode = CanvasScaler::ScreenMatchMode;
HIKAYA_REFLECT_ENUM(CanvasScreenMatchMode, {"MatchWidthOrHeight", CanvasScreenMatchMode::MatchWidthOrHeight},
                    {"Expand", CanvasScreenMatchMode::Expand}, {"Shrink", CanvasScreenMatchMode::Shrink});

HIKAYA_REFLECT(CanvasScaler, Behaviour) {
  // The scaler's own factor is a plain field, so a loaded value is not checked until
  // ComputeScaleFactor, which replaces zero or less with 1.
  kind.field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .field("scaleFactor", &CanvasScaler::scaleFactor)
      .field("referenceResolution", &CanvasScaler::referenceResolution)
      .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .field("screenMatchMode", &CanvasScaler::screenMatchMode);
}

HIKAYA_REFLECT(CanvasGroup, Behaviour) {
  // A loaded alpha passes through setAlpha and is clamped, so 1.5 becomes 1.
  kind.field("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// Alpha is registered both as a property and as a callable method. SetAlpha stores what it is
// given, without the clamp that CanvasGroup applies.
HIKAYA_REFLECT(CanvasRenderer, Component) {
  kind.property("alpha", &CanvasRenderer::GetAlpha, &CanvasRenderer::SetAlpha)
      .property("color", &CanvasRenderer::GetColor, &CanvasRenderer::SetColor)
      .method("SetAlpha", &CanvasRenderer::SetAlpha);
}

}  // namespace engine
