/*
 * Holds what drawable elements share: cached quads, the link to a canvas renderer, and a rectangle
 * hit test. quads() rebuilds through OnPopulateMesh only when its cache is out of date, and tints
 * go to the renderer instead, so they leave the cache alone. HorizontalMirror edits quads after
 * they are built.
 */
#include "engine/ui/graphic.h"

#include <utility>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/render/material.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Material* Graphic::material() const { return material_.get(); }

void Graphic::SetAllDirty() {
  SetVerticesDirty();
  SetLayoutDirty();
}

void Graphic::SetLayoutDirty() {
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void Graphic::setMaterial(Material* material) { material_ = material; }

RectTransform* Graphic::rectTransform() const { return KindCast<RectTransform>(transform()); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

// Does not store what it finds, being const; canvasRenderer fills renderer_.
CanvasRenderer* Graphic::findCanvasRenderer() const {
  if (CanvasRenderer* r = renderer_.get()) return r;
  SceneObject* owner = gameObject();
  return owner ? owner->GetComponent<CanvasRenderer>() : nullptr;
}

CanvasRenderer* Graphic::canvasRenderer() {
  if (renderer_) return renderer_.get();
  SceneObject* owner = gameObject();
  if (!owner) return nullptr;
  CanvasRenderer* r = owner->GetComponent<CanvasRenderer>();
  if (!r) r = owner->AddComponent<CanvasRenderer>();
  renderer_ = r;
  return r;
}

// The duration and time-scale arguments have no effect. With useAlpha false the renderer's present
// alpha replaces the target's, so only red, green and blue change.
void Graphic::CrossFadeColor(Color target, float /*duration*/, bool /*ignoreTimeScale*/, bool useAlpha) {
  CanvasRenderer* r = canvasRenderer();
  if (!r) return;
  if (!useAlpha) target.a = r->GetColor().a;
  r->SetColor(target);
}

void Graphic::CrossFadeAlpha(float alpha, float /*duration*/, bool /*ignoreTimeScale*/) {
  if (CanvasRenderer* r = canvasRenderer()) r->SetAlpha(alpha);
}

const std::vector<UIQuad>& Graphic::quads() {
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  // Set while OnPopulateMesh runs, so a build that calls quads() gets the partial list instead of
  // recursing.
  if (building_) return quads_;
  // The rectangle is compared too, so a resize nobody marked still rebuilds. verticesDirty_ is
  // cleared after the build, so marks made during it are dropped.
  if (verticesDirty_ || r != builtRect_ || meshStale()) {
    building_ = true;
    quads_.clear();
    OnPopulateMesh(quads_, r);
    builtRect_ = r;
    verticesDirty_ = false;
    building_ = false;
  }
  return quads_;
}

UIQuad Graphic::MakeQuad(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, Color color) {
  UIQuad q;
  q.v[0] = {{r.xMin(), r.yMin()}, {uvMin.x, uvMin.y}, color};
  q.v[1] = {{r.xMin(), r.yMax()}, {uvMin.x, uvMax.y}, color};
  q.v[2] = {{r.xMax(), r.yMax()}, {uvMax.x, uvMax.y}, color};
  q.v[3] = {{r.xMax(), r.yMin()}, {uvMax.x, uvMin.y}, color};
  return q;
}

void Graphic::OnPopulateMesh(std::vector<UIQuad>& out, const Rect& rect) {
  out.push_back(MakeQuad(rect, {0, 0}, {1, 1}));
}

bool Graphic::IsRaycastLocationValid(glm::vec2 screenPoint) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  glm::vec3 local = rt->InverseTransformPoint(glm::vec3(screenPoint, 0.0f));
  return rt->rect().Contains(glm::vec2(local));
}

void HorizontalMirror::ModifyMesh(std::vector<UIQuad>& quads, const Rect& rect) const {
  // Reflecting x about centre c gives 2c - x: for a rectangle from 10 to 30, c is 20, so 10
  // becomes 30 and 30 becomes 10. Each uv moves with its corner, which is what mirrors the
  // picture.
  float twiceCentre = 2.0f * rect.center().x;
  for (auto& q : quads) {
    for (auto& v : q.v) v.position.x = twiceCentre - v.position.x;
    // Keep the corner order (bottom-left first, counter-clockwise) after the flip.
    std::swap(q.v[0], q.v[3]);
    std::swap(q.v[1], q.v[2]);
  }
}

// Data files ---------------------------------------------------------------------------------------

HIKAYA_REFLECT(Graphic, Behaviour) {
  kind.field("color", &Graphic::color, &Graphic::setColor)
      .field("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget)
      .field("material", &Graphic::material_);
}

HIKAYA_REFLECT(HorizontalMirror, Behaviour) {}

}  // namespace engine
