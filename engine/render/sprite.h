#pragma once
// Sprites: a named rectangle of a texture with a pivot.
//
// Several sprites can be cut from one image by a sidecar list next to it, Foo.png +
// Foo.sprites.json (comments allowed):
//
//   [
//     {"name": "star_on",  "rect": [0, 0, 64, 64], "pivot": [0.5, 0.5]},
//     {"name": "star_off", "rect": [64, 0, 64, 64]}            // pivot defaults to centre
//   ]
//
// "rect" is x, y, width, height in pixels with the origin at the bottom-left of the image
// (like texture pixels); "pivot" is normalised within the rect. Without a sidecar the whole
// image is one sprite named like the file.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite : public Object {
 public:
  struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
  };

  Sprite(Texture* texture, PixelRect rect, glm::vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
         std::string name = {});
  // A sprite over the whole texture.
  static Sprite* Create(Texture* texture, glm::vec2 pivot = {0.5f, 0.5f}, std::string name = {});
  static Sprite* Create(Texture* texture, PixelRect rect, glm::vec2 pivot = {0.5f, 0.5f},
                        float pixelsPerUnit = 100.0f, std::string name = {});

  Texture* texture() const { return texture_.get(); }  // none once the texture is destroyed
  const PixelRect& rect() const { return rect_; }
  glm::vec2 pivot() const { return pivot_; }  // normalised within rect
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // UVs of the rect: min corner and max corner (0..1, origin bottom-left).
  glm::vec2 uvMin() const;
  glm::vec2 uvMax() const;

 private:
  Ref<Texture> texture_;
  PixelRect rect_;
  glm::vec2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100.0f;
};

// Cutting sprites from an image and its sidecar list.
class SpriteSheet {
 public:
  // The sidecar path for an image path: "a/Foo.png" → "a/Foo.sprites.json".
  static std::string SidecarPath(const std::string& imagePath);
  // Parses a sidecar list for `texture`, creating free-standing sprites over it (appended
  // to `out`). A malformed list or an entry outside the image creates nothing, returns
  // false and sets `error` to "<source>: <what is wrong>".
  static bool ParseSidecar(const std::string& json, const std::string& source, Texture* texture,
                           std::vector<Sprite*>& out, std::string* error);
  // The sprites of an image file: from its sidecar when there is one, else one sprite
  // named like the file. The texture is loaded with Texture::LoadFromFile unless given.
  // Errors are logged; returns an empty list on failure (the texture is then destroyed if
  // this call loaded it).
  static std::vector<Sprite*> LoadAll(const std::string& imagePath, Texture* texture = nullptr);
};

}  // namespace engine
