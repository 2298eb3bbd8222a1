#include "engine/ui/image.h"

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
  builtSprite_ = s;
  if (!s) {
    out.push_back(MakeQuad(rect, {0, 0}, {1, 1}));
    return;
  }
  Rect r = rect;
  const auto& px = s->rect();
  if (preserveAspect_ && px.width > 0 && px.height > 0 && r.width > 0 && r.height > 0) {
    float spriteAspect = px.width / px.height;
    float rectAspect = r.width / r.height;
    glm::vec2 pivot = rectTransform() ? rectTransform()->pivot() : glm::vec2(0.5f);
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
  kind.field("sprite", &Image::sprite_)
      .field("preserveAspect", &Image::preserveAspect, &Image::setPreserveAspect);
}

HIKAYA_REFLECT(RawImage, Graphic) {
  kind.field("texture", &RawImage::texture_).field("uvRect", &RawImage::uvRect, &RawImage::setUvRect);
}

}  // namespace engine
