/*
 * Turns a sprite or texture and a rectangle into textured quads. Setters ignore an unchanged
 * value, otherwise store it and mark the vertices dirty. OnPopulateMesh then emits one quad, or up
 * to nine for a sliced sprite, and records the sprite or UV rectangle it used. meshStale compares
 * that record with the current state, which also catches changes made without a setter.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/reflect/registry.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Image::setSprite(Sprite* sprite) {
  if (sprite_.get() == sprite) return;
  sprite_ = sprite;
  SetVerticesDirty();
}

Sprite* Image::overrideSprite() const {
  // The handle reads as null when no override is set or its sprite has been destroyed, and the
  // chosen sprite shows again.
  if (Sprite* s = overrideSprite_.get()) return s;
  return sprite_.get();
}

void Image::setOverrideSprite(Sprite* sprite) {
  if (overrideSprite_.get() == sprite) return;
  overrideSprite_ = sprite;
  SetVerticesDirty();
}

void Image::setPreserveAspect(bool on) {
  if (preserveAspect_ == on) return;
  preserveAspect_ = on;
  SetVerticesDirty();
}

void Image::setSliceBorder(glm::vec4 border) {
  border = glm::max(border, glm::vec4(0.0f));
  if (border == sliceBorder_) return;
  sliceBorder_ = border;
  SetVerticesDirty();
}

void Image::setSlicePixelScale(float scale) {
  // The negated test refuses NaN along with zero and negative scales; the old scale stays.
  if (!(scale > 0.0f) || scale == slicePixelScale_) return;
  slicePixelScale_ = scale;
  SetVerticesDirty();
}

namespace {

// Cuts one axis into its kept start, stretched middle and kept end: positions (4) in layout
// units and texture coordinates (4). Edges that do not fit the length shrink in proportion,
// so a small rectangle shows its corners whole rather than overlapping.
void SliceAxis(float start, float length, float uvStart, float uvLength, float pixels, float borderStart,
               float borderEnd, float scale, float pos[4], float uv[4]) {
  // With length 30 and scaled borders of 20 and 40, fit is 0.5: the edges become 10 and 20 and the
  // middle has no width.
  float a = borderStart * scale, b = borderEnd * scale;
  if (a + b > length && a + b > 0.0f) {
    const float fit = length / (a + b);
    a *= fit;
    b *= fit;
  }
  pos[0] = start;
  pos[1] = start + a;
  pos[2] = start + length - b;
  pos[3] = start + length;
  // Texture cuts use the unscaled border, so 8 of 32 pixels gives 0.25 whatever the scale. The cap
  // at 1 keeps a border wider than the sprite within its texture area.
  const float startPart = pixels > 0.0f ? std::min(1.0f, borderStart / pixels) : 0.0f;
  const float endPart = pixels > 0.0f ? std::min(1.0f, borderEnd / pixels) : 0.0f;
  uv[0] = uvStart;
  uv[1] = uvStart + uvLength * startPart;
  uv[2] = uvStart + uvLength * (1.0f - endPart);
  uv[3] = uvStart + uvLength;
}

}  // namespace

void Image::SetNativeSize() {
  Sprite* s = overrideSprite();
  RectTransform* rt = rectTransform();
  if (!s || !rt) return;
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, s->rect().width);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, s->rect().height);
}

const Texture* Image::mainTexture() const {
  Sprite* s = overrideSprite();
  return s ? s->texture() : nullptr;
}

void Image::OnPopulateMesh(std::vector<UIQuad>& out, const Rect& rect) {
  Sprite* s = overrideSprite();
  // Recorded before the null test, so a mesh built without a sprite also counts as current in
  // meshStale.
  builtSprite_ = s;
  if (!s) {
    out.push_back(MakeQuad(rect, {0, 0}, {1, 1}));
    return;
  }
  Rect r = rect;
  const auto& px = s->rect();
  if (!preserveAspect_ && sliceBorder_ != glm::vec4(0.0f)) {
    const glm::vec2 uvMin = s->uvMin(), uvMax = s->uvMax();
    float xs[4], us[4], ys[4], vs[4];
    SliceAxis(r.x, r.width, uvMin.x, uvMax.x - uvMin.x, px.width, sliceBorder_.x, sliceBorder_.z,
              slicePixelScale_, xs, us);
    SliceAxis(r.y, r.height, uvMin.y, uvMax.y - uvMin.y, px.height, sliceBorder_.y, sliceBorder_.w,
              slicePixelScale_, ys, vs);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;  // an edge of no width
        out.push_back(MakeQuad(Rect{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j]},
                               {us[i + 1], vs[j + 1]}));
      }
    return;
  }
  // Both ratios need positive sizes; otherwise the quad keeps the full rectangle.
  if (preserveAspect_ && px.width > 0 && px.height > 0 && r.width > 0 && r.height > 0) {
    float spriteAspect = px.width / px.height;
    float rectAspect = r.width / r.height;
    glm::vec2 pivot = rectTransform() ? rectTransform()->pivot() : glm::vec2(0.5f);
    // The rectangle is wider than the sprite here: a square sprite in 200 by 100 gets w 100, and a
    // pivot x of 0.5 moves it by half of the spare 100.
    if (rectAspect > spriteAspect) {
      float w = r.height * spriteAspect;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    } else {
      float h = r.width / spriteAspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    }
  }
  out.push_back(MakeQuad(r, s->uvMin(), s->uvMax()));
}

void RawImage::setTexture(Texture* texture) {
  if (texture_.get() == texture) return;
  texture_ = texture;
  SetVerticesDirty();
}

void RawImage::setUvRect(Rect r) {
  if (r == uvRect_) return;
  uvRect_ = r;
  SetVerticesDirty();
}

void RawImage::SetNativeSize() {
  Texture* t = texture_.get();
  RectTransform* rt = rectTransform();
  if (!t || !rt) return;
  // Only the shown part counts: a texture 256 pixels wide with a uvRect width of 0.5 gives 128.
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, t->width() * uvRect_.width);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, t->height() * uvRect_.height);
}

bool Image::meshStale() const { return overrideSprite() != builtSprite_; }

void RawImage::OnPopulateMesh(std::vector<UIQuad>& out, const Rect& rect) {
  builtUv_ = uvRect_;
  out.push_back(MakeQuad(rect, uvRect_.min(), uvRect_.max()));
}

// Data files ---------------------------------------------------------------------------------------

HIKAYA_REFLECT(Image, Graphic) {
  // The sprite is registered as a bare member, so a write through it skips setSprite; meshStale
  // notices the difference.
  kind.field("sprite", &Image::sprite_)
      .field("preserveAspect", &Image::preserveAspect, &Image::setPreserveAspect)
      .field("sliceBorder", &Image::sliceBorder, &Image::setSliceBorder)
      .field("slicePixelScale", &Image::slicePixelScale, &Image::setSlicePixelScale);
}

HIKAYA_REFLECT(RawImage, Graphic) {
  kind.field("texture", &RawImage::texture_).field("uvRect", &RawImage::uvRect, &RawImage::setUvRect);
}

}  // namespace engine
