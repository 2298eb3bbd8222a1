#pragma once
// The root of a UI tree and the components that act on whole subtrees.
//
// Canvas: a screen-space overlay. Its world units are screen pixels with the origin at the
// bottom-left; its rectangle is the screen size divided by its scale factor, scaled back up
// by the same factor, so children lay out in canvas units and land on pixels.
// CanvasScaler: picks the canvas's scale factor (constant, or from a reference resolution).
// CanvasGroup: one alpha over a subtree, and switches for input.
// CanvasRenderer: the per-graphic colour and alpha the widgets animate (button tints,
// fades) without touching the graphic's own colour.

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class RectTransform;
class SceneObject;

class Canvas : public Behaviour {
 public:
  Canvas() = default;

  float scaleFactor() const { return scaleFactor_; }  // canvas unit → pixels; default 1
  void setScaleFactor(float factor);
  // Canvases draw in ascending order, ties in hierarchy order.
  int sortingOrder() const { return sortingOrder_; }
  void setSortingOrder(int order) { sortingOrder_ = order; }

  bool isRootCanvas() const;
  // The outermost canvas this one sits in (itself when it is a root).
  Canvas* rootCanvas() const;
  RectTransform* rectTransform() const;

  // Makes a root canvas's rectangle cover the screen at its scale factor. The layout pass
  // runs it every frame; a change of scale factor or screen size applies at once.
  void UpdateRect();

  // The screen the overlay covers, in pixels: the input layer's Screen size (set by the
  // display, window resizes and headless runs). SetScreenSize changes that Screen size.
  static glm::vec2 screenSize();
  // Brings every canvas's layout up to date now (sizes, queued layout controllers), for
  // code that reads rectangles right after changing them within a frame.
  static void ForceUpdateCanvases();
  static void SetScreenSize(glm::vec2 pixels);

 protected:
  void OnEnable() override { UpdateRect(); }

 private:
  float scaleFactor_ = 1.0f;
  int sortingOrder_ = 0;
};

class CanvasScaler : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;                       // ConstantPixelSize
  glm::vec2 referenceResolution{800.0f, 600.0f};  // ScaleWithScreenSize, pixels
  // 0 follows the width, 1 the height, in between a logarithmic blend of the two.
  float matchWidthOrHeight = 0.0f;
  // How a screen of another shape than the reference is met. Expand scales by the smaller
  // of the two ratios, so the canvas is never smaller than the reference in either
  // direction: a layout made for the reference fits whole on a wider or taller screen and
  // only gains room at its sides or ends.
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;

  // The factor for a screen of `screen` pixels.
  float ComputeScaleFactor(glm::vec2 screen) const;
  // Writes the factor to the canvas on the same object (the layout pass calls it).
  void Apply();

 protected:
  void OnEnable() override { Apply(); }
};

class CanvasGroup : public Behaviour {
 public:
  float alpha() const { return alpha_; }  // 0..1, default 1
  void setAlpha(float value);
  bool interactable = true;    // false makes the selectables below not interactable
  bool blocksRaycasts = true;  // false lets the pointer pass through the subtree
  bool ignoreParentGroups = false;

  // What applies to an object from the enabled groups on it and its ancestors (up to and
  // including the first that ignores its parents).
  static float GroupAlpha(const SceneObject* object);
  static bool AllowsInteraction(const SceneObject* object);
  static bool BlocksRaycasts(const SceneObject* object);

 private:
  float alpha_ = 1.0f;
};

class CanvasRenderer : public Component {
 public:
  float GetAlpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = alpha; }
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }

 private:
  float alpha_ = 1.0f;
  Color color_ = Color::white();
};

}  // namespace engine
