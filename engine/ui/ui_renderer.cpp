/*
 * Walks the object tree of each root canvas and emits clipped, coloured polygons into a draw list.
 * Build collects the canvases in order, BuildCanvas resets the clip stack and finds the starting
 * alpha, drawNode carries alpha down the tree and keeps a mask's clip in force around the
 * children, and drawGraphic turns one graphic's quads into world-space vertices. The scratch
 * members are overwritten from graphic to graphic, so one renderer can build only one list at a
 * time.
 */
#include "engine/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_dispatch.h"

namespace engine {

Color32 UIRenderer::ToColor32(Color c) {
  // Rounds half away from zero like lround, without the library call for every vertex of
  // the frame: the float is exact as a double, so adding a half and truncating is exact.
  // NaN stays 0, as lround's out-of-range answer truncated to a byte does.
  auto channel = [](float v) {
    const float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    // A channel of 0.5 gives 127.5 and rounds to 128; 1.0 gives 255.5 after the half is added and
    // truncates to 255, so the byte cannot overflow.
    return x >= 0.0f ? uint8_t(int(double(x) + 0.5)) : uint8_t(0);
  };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void UIRenderer::RootCanvases(std::vector<Canvas*>& out) {
  // Emptied before the engine check, so callers get an empty list, not last frame's pointers, when
  // no engine runs.
  out.clear();
  if (!Engine::IsRunning()) return;
  for (Canvas* c : Engine::Get().FindObjectsOfType<Canvas>())
    if (c->isRootCanvas()) out.push_back(c);
  // The sort is stable so that canvases of equal order keep the sequence in which they were found
  // and do not swap between frames.
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
}

void UIRenderer::Build(DrawList& out) {
  out.clear();
  RootCanvases(canvases_);
  for (Canvas* c : canvases_) BuildCanvas(c, out);
}

void UIRenderer::BuildCanvas(Canvas* canvas, DrawList& out) {
  if (!canvas || !canvas->isActiveAndEnabled()) return;
  clips_.Clear();
  // Groups above the canvas still fade it.
  SceneObject* object = canvas->gameObject();
  // Starts at the parent because drawNode applies the groups on the canvas object itself;
  // including them here would fade the canvas twice.
  float alpha = object->parent() ? CanvasGroup::GroupAlpha(object->parent()) : 1.0f;
  drawNode(object, alpha, out);
}

void UIRenderer::drawNode(SceneObject* object, float alpha, DrawList& out) {
  if (!object->activeSelf()) return;
  ui_detail::ForEachComponent<CanvasGroup>(object, [&](CanvasGroup* g) {
    // A group of 0.5 under an inherited 0.8 gives 0.4, or 0.5 if it ignores its parents. alpha is
    // this call's own copy, so siblings are unaffected.
    if (g->enabled()) alpha = (g->ignoreParentGroups ? 1.0f : alpha) * g->alpha();
  });
  // Ends the whole subtree, including any group further down that ignores its parents.
  if (alpha <= 0.0f) return;

  Mask* mask = nullptr;
  ui_detail::ForEachComponent<Mask>(object, [&](Mask* m) {
    // With several enabled masks on one object, the last one is used.
    if (m->enabled()) mask = m;
  });

  // A mask with its graphic hidden suppresses all graphics on its object but still clips the
  // children below.
  if (!(mask && !mask->showMaskGraphic()))
    ui_detail::ForEachComponent<Graphic>(object, [&](Graphic* g) {
      if (g->enabled()) drawGraphic(g, alpha, out);
    });

  bool pushed = false;
  if (mask) {
    if (RectTransform* rt = mask->rectTransform()) {
      glm::vec3 c[4];
      rt->GetWorldCorners(c);
      glm::vec2 polygon[4] = {glm::vec2(c[0]), glm::vec2(c[1]), glm::vec2(c[2]), glm::vec2(c[3])};
      // Pushed after the object's own graphics are drawn, so the mask cuts only its descendants.
      clips_.Push(polygon);
      pushed = true;
    }
  }
  // Children are drawn only while the clip region leaves something to draw into.
  if (!clips_.isClippedAway())
    for (auto& child : object->children()) drawNode(child.get(), alpha, out);
  // Must match the push: a mask without a rect transform pushed nothing, and popping then would
  // remove an ancestor's clip.
  if (pushed) clips_.Pop();
}

void UIRenderer::drawGraphic(Graphic* graphic, float alpha, DrawList& out) {
  if (clips_.isClippedAway()) return;
  RectTransform* rt = graphic->rectTransform();
  if (!rt) return;
  SceneObject* object = graphic->gameObject();

  Color color = graphic->color();
  if (auto* renderer = graphic->findCanvasRenderer()) {
    color = color * renderer->GetColor();
    alpha *= renderer->GetAlpha();
  }
  color.a *= alpha;
  if (color.a <= 0.0f) return;

  const std::vector<UIQuad>* quads = &graphic->quads();
  bool modified = false;
  for (auto& c : object->components()) {
    auto* effect = KindCast<BaseMeshEffect>(c.get());
    if (!effect || !effect->enabled() || effect->isDestroyed()) continue;
    if (!modified) {
      // Effects work on a copy, made only once one is found, so the graphic's own quads are not
      // altered and modified again next frame. Later effects receive the result of earlier ones,
      // in component order.
      effectQuads_.assign(quads->begin(), quads->end());
      modified = true;
    }
    effect->ModifyMesh(effectQuads_, rt->rect());
  }
  if (modified) quads = &effectQuads_;

  const Material* material = graphic->material();
  const Texture* texture = graphic->mainTexture();
  // The graphic's own texture wins; the material's is only a fallback.
  if (!texture && material) texture = material->mainTexture();
  bool effectMaterial = material && material->effect() != "Default";

  glm::mat4 m = rt->localToWorldMatrix();
  GraphicCorners corners{};
  if (effectMaterial) {
    glm::vec3 c[4];
    rt->GetWorldCorners(c);
    for (int i = 0; i < 4; ++i) corners[i] = glm::vec2(c[i]);
  }

  for (const UIQuad& q : *quads) {
    DrawVertex v[4];
    bool finite = true;
    for (int i = 0; i < 4; ++i) {
      glm::vec4 world = m * glm::vec4(q.v[i].position, 0.0f, 1.0f);
      v[i].position = glm::vec2(world);
      v[i].uv = q.v[i].uv;
      v[i].color = ToColor32(q.v[i].color * color);
      finite = finite && std::isfinite(world.x) && std::isfinite(world.y);
    }
    // A placement gone bad in data (an infinite scale, a NaN position) draws nothing rather
    // than handing the renderer coordinates it cannot rasterise.
    if (!finite) continue;
    if (effectMaterial) {
      batch_.clear();
      ApplyMaterial(material, corners, v, 4, batch_);
      int offset = 0;
      // The polygons lie back to back in one vertex array: counts of 4 and 3 start at offsets 0
      // and 4. The offset must advance after each polygon.
      for (int count : batch_.counts) {
        clips_.AddClipped(out, batch_.vertices.data() + offset, count, texture, material);
        offset += count;
      }
    } else {
      clips_.AddClipped(out, v, 4, texture, material);
    }
  }
}

}  // namespace engine
