#pragma once
// Drawable UI elements.
//
// A graphic builds its quads in its rectangle's local space once and keeps them until
// something that shapes them changes (its rectangle, sprite, text...); colour, alpha,
// tints, placement and clipping are applied while drawing, so animating them costs no
// rebuild.
//
// Drawn colour = vertex colour × graphic colour × canvas renderer colour (button tints)
//                × canvas renderer alpha × alphas of the enabled canvas groups above.

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/reflect/registry.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;
class CanvasRenderer;
class Material;
class RectTransform;
class Texture;

struct UIVertex {
  glm::vec2 position;  // rectangle-local units
  glm::vec2 uv;        // 0..1, origin bottom-left
  Color color = Color::white();
};

// Corners in the order bottom-left, top-left, top-right, bottom-right.
struct UIQuad {
  UIVertex v[4];
};

class Graphic : public Behaviour {
 public:
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  // Whether the pointer can hit this graphic (default true).
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }
  // The material effect it draws with; none draws plainly.
  Material* material() const;
  void setMaterial(Material* material);

  RectTransform* rectTransform() const;
  // The nearest canvas above (or on) this object, none outside a canvas.
  Canvas* canvas() const;
  // The renderer state of this object, added on first use.
  CanvasRenderer* canvasRenderer();
  // The renderer state if the object has one (never adds it).
  CanvasRenderer* findCanvasRenderer() const;

  // Tints the canvas renderer. The change is immediate: widgets here switch states in one
  // frame, which keeps every frame's picture a function of the input alone.
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

  // Mesh ----------------------------------------------------------------------------------------
  // The quads in local space, rebuilt when marked dirty or when the rectangle changed.
  const std::vector<UIQuad>& quads();
  void SetVerticesDirty() { verticesDirty_ = true; }
  void SetAllDirty();     // vertices, and the layout of the rectangle it sits in
  void SetLayoutDirty();  // queues the layout controllers at or above it
  virtual const Texture* mainTexture() const { return nullptr; }

  // Hit-testing: whether a screen point (canvas world units) falls inside its rectangle.
  virtual bool IsRaycastLocationValid(glm::vec2 screenPoint) const;

 protected:
  Graphic() = default;
  // Every graphic has its renderer state, so code that fades "the renderer of this object"
  // finds one as soon as the graphic has come alive.
  void Awake() override { canvasRenderer(); }
  // A graphic coming or going changes what a layout above it arranges (a grid skips
  // inactive cells).
  void OnEnable() override { SetLayoutDirty(); }
  void OnDisable() override { SetLayoutDirty(); }
  // Default: one white quad over the rectangle with the full texture.
  virtual void OnPopulateMesh(std::vector<UIQuad>& out, const Rect& rect);
  // Whether the built quads went stale for a reason of the subclass's own (a font atlas
  // that grew, say).
  virtual bool meshStale() const { return false; }
  void OnRectTransformDimensionsChange() override { verticesDirty_ = true; }
  static UIQuad MakeQuad(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, Color color = Color::white());

 private:
  HIKAYA_REFLECT_FRIEND(Graphic);
  Color color_ = Color::white();
  bool raycastTarget_ = true;
  Ref<Material> material_;
  Ref<CanvasRenderer> renderer_;
  std::vector<UIQuad> quads_;
  Rect builtRect_{};
  bool verticesDirty_ = true;
  bool building_ = false;  // a subclass's build asking for the quads gets the ones so far
};

// Changes a graphic's quads after it built them (before placement and clipping). Effects on
// the same object apply in component order while they are enabled.
class BaseMeshEffect : public Behaviour {
 public:
  virtual void ModifyMesh(std::vector<UIQuad>& quads, const Rect& rect) const = 0;
};

// Mirrors the graphic left to right about the vertical centre line of its rectangle
// (pictures read backwards, as a page seen from behind).
class HorizontalMirror : public BaseMeshEffect {
 public:
  void ModifyMesh(std::vector<UIQuad>& quads, const Rect& rect) const override;
};

}  // namespace engine
