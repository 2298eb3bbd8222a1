#pragma once
// Materials: named float properties and keywords that select how a graphic is drawn.
//
// There are no shaders behind SDL's renderer, so the effects are done on the geometry
// before drawing (ApplyMaterial), identically on both renderers:
//
//  * Dissolve — effect "Dissolve", property "_Level" 0..1. The graphic is cut into a grid
//    of tiles, each with its own fixed random threshold; a tile fades out as the level
//    passes its threshold (over a soft band), so the picture breaks up into tiles that
//    vanish in random order. 0 shows everything, 1 nothing.
//  * Progressive reveal — effect "ProgressiveReveal", property "_PixelIndex" 0..1, the
//    fraction of the graphic shown, growing from the edge named by the keyword: LEFT_DIR
//    grows rightwards from the left edge, RIGHT_DIR leftwards from the right edge,
//    TOP_DIR downwards from the top, BOTTOM_DIR upwards from the bottom (LEFT_DIR when
//    none is set). Values outside 0..1 are clamped.
//
// "Default" draws the graphic unchanged. Copies (Clone) are independent.

#include <array>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace engine {

class Material : public Object {
 public:
  explicit Material(std::string effect = "Default", std::string name = {});

  // The effect drawn: "Default", "Dissolve" or "ProgressiveReveal".
  const std::string& effect() const { return effect_; }
  void setEffect(std::string effect) { effect_ = std::move(effect); }
  std::string effectName() const { return effect_; }  // by value, for data files

  // Float properties ----------------------------------------------------------------------
  void SetFloat(const std::string& property, float value);
  // 0 when the property was never set.
  float GetFloat(const std::string& property) const;
  bool HasProperty(const std::string& property) const;
  const std::map<std::string, float>& floats() const { return floats_; }

  // Keywords -----------------------------------------------------------------------------
  void EnableKeyword(const std::string& keyword);
  void DisableKeyword(const std::string& keyword);
  bool IsKeywordEnabled(const std::string& keyword) const;
  // In the order they were enabled.
  const std::vector<std::string>& shaderKeywords() const { return keywords_; }
  void setShaderKeywords(std::vector<std::string> keywords);
  std::vector<std::string> keywordList() const { return keywords_; }  // by value, for data files

  // The texture a raw image draws when it has none of its own (may be none).
  Texture* mainTexture() const { return mainTexture_.get(); }
  void setMainTexture(Texture* texture) { mainTexture_ = texture; }

  // An independent free-standing copy with the same name, effect, properties and keywords.
  Material* Clone() const;
  void CopyPropertiesFrom(const Material& other);

  // The shared material of graphics that set none.
  static Material* Default();

  // A material described in a data file (comments allowed):
  //   {"effect": "Dissolve", "floats": {"_Level": 0}, "keywords": ["LEFT_DIR"]}
  // Every member is optional. Malformed: none, with `error` = "<source>: <what is wrong>".
  static Material* FromJson(const std::string& text, const std::string& source, std::string* error);

 private:
  std::string effect_;
  std::map<std::string, float> floats_;
  std::vector<std::string> keywords_;
  Ref<Texture> mainTexture_;
};

// Polygons packed one after another (vertices of polygon i follow those of i-1).
struct PolygonBatch {
  std::vector<DrawVertex> vertices;
  std::vector<int> counts;

  void clear() {
    vertices.clear();
    counts.clear();
  }
  void add(const DrawVertex* polygon, int count);
  int polygonCount() const { return int(counts.size()); }
};

// Where a graphic lies: its rectangle's four corners in drawing space, bottom-left,
// top-left, top-right, bottom-right (the order UI toolkits report world corners in).
// Directions and tiles follow the graphic, so rotated graphics reveal along their own edge.
using GraphicCorners = std::array<glm::vec2, 4>;

// Appends to `out` what `material` shows of one convex polygon of a graphic. A null or
// "Default" material passes the polygon through unchanged.
void ApplyMaterial(const Material* material, const GraphicCorners& corners, const DrawVertex* polygon,
                   int count, PolygonBatch& out);

}  // namespace engine
