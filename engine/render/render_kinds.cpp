// Textures, sprites and materials as the kind registry and the resource folder see them.
//
// Resource folder: "X.png" (or .jpg) loads as a Texture named "X", and as the sprites of
// the image (its sidecar list "X.sprites.json", or one sprite "X"). The sprites hold their
// texture, which the sprite loader returns too, so unloading unused sprites lets their
// texture go next.
//
// Materials are data assets:
//   {"kind": "Material", "fields": {"effect": "Dissolve", "shaderKeywords": ["LEFT_DIR"]}}

#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {

HIKAYA_REFLECT(Texture, Object) {
  kind.property("width", &Texture::width).property("height", &Texture::height);
}

HIKAYA_REFLECT(RenderTexture, Texture) {}

HIKAYA_REFLECT(Sprite, Object) {}

HIKAYA_REFLECT(Material, Object) {
  kind.field("effect", &Material::effectName, &Material::setEffect)
      .field("shaderKeywords", &Material::keywordList, &Material::setShaderKeywords)
      .method("EnableKeyword", &Material::EnableKeyword)
      .method("DisableKeyword", &Material::DisableKeyword);
}

namespace {

std::vector<Object*> LoadTexture(const std::string& file) {
  Texture* texture = Texture::LoadFromFile(file);
  if (!texture) return {};
  return {texture};
}

std::vector<Object*> LoadSprites(const std::string& file) {
  Texture* texture = Texture::LoadFromFile(file);
  if (!texture) return {};
  std::vector<Sprite*> sprites = SpriteSheet::LoadAll(file, texture);
  if (sprites.empty()) {
    Object::DestroyImmediate(texture);
    return {};
  }
  std::vector<Object*> out(sprites.begin(), sprites.end());
  out.push_back(texture);
  return out;
}

[[maybe_unused]] const bool g_loadersRegistered = [] {
  for (const char* ext : {".png", ".jpg", ".jpeg"}) {
    Resources::RegisterLoader<Texture>(ext, &LoadTexture);
    Resources::RegisterLoader<Sprite>(ext, &LoadSprites);
  }
  return true;
}();

}  // namespace
}  // namespace engine
