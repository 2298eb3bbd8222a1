/*
 * Stores an effect name, float properties and keywords, and applies them to polygons on the CPU. A
 * material is built directly, cloned or parsed from JSON; ApplyMaterial then reads it for each
 * polygon and appends the visible pieces to a batch. Partial effects cut the polygon against
 * regions laid out in the graphic's own corner frame, through one pair of shared scratch buffers.
 * Unset floats read as 0, which each effect interprets in its own way.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/json.h"
#include "engine/render/clip.h"

namespace engine {

Material::Material(std::string effect, std::string name)
    : Object(std::move(name)), effect_(std::move(effect)) {}

void Material::SetFloat(const std::string& property, float value) { floats_[property] = value; }

float Material::GetFloat(const std::string& property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

bool Material::HasProperty(const std::string& property) const { return floats_.count(property) != 0; }

// The search before adding keeps each keyword at most once, so enabling one again leaves its place
// in the order unchanged.
void Material::EnableKeyword(const std::string& keyword) {
  if (!IsKeywordEnabled(keyword)) keywords_.push_back(keyword);
}

void Material::DisableKeyword(const std::string& keyword) {
  keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), keyword), keywords_.end());
}

bool Material::IsKeywordEnabled(const std::string& keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// Replaces the whole set; empty strings are dropped.
void Material::setShaderKeywords(std::vector<std::string> keywords) {
  keywords_.clear();
  for (auto& k : keywords)
    if (!k.empty()) EnableKeyword(k);  // no duplicates, order kept
}

// Copies all but the object's name. The main texture is shared with the other material, not
// duplicated.
void Material::CopyPropertiesFrom(const Material& other) {
  effect_ = other.effect_;
  floats_ = other.floats_;
  keywords_ = other.keywords_;
  mainTexture_ = other.mainTexture_;
}

Material* Material::Clone() const {
  auto* copy = Object::Create<Material>(effect_, name());
  copy->CopyPropertiesFrom(*this);
  return copy;
}

Material* Material::Default() {
  static Ref<Material> shared;
  // Created on first use and then handed to every caller, so changing it affects all graphics that
  // rely on it.
  if (!shared) {
    auto* m = Object::Create<Material>("Default", "Default UI Material");
    m->setHideFlags(HideFlags::HideAndDontSave);
    shared = m;
  }
  return shared.get();
}

// Checks the whole document before creating the object, so a failure returns null without leaving
// a half-filled material behind.
Material* Material::FromJson(const std::string& text, const std::string& source, std::string* error) {
  rapidjson::Document doc;
  if (!Json::Parse(text, doc, source, error)) return nullptr;
  auto fail = [&](const std::string& what) -> Material* {
    if (error) *error = source + ": " + what;
    return nullptr;
  };
  if (!doc.IsObject()) return fail("expected an object");
  std::string effect = "Default";
  if (auto it = doc.FindMember("effect"); it != doc.MemberEnd()) {
    if (!it->value.IsString()) return fail("\"effect\" must be a text");
    effect = it->value.GetString();
  }
  // Only this path rejects unknown effect names; the constructor and setEffect take any text, and
  // ApplyMaterial draws an unknown one unchanged.
  if (effect != "Default" && effect != "Dissolve" && effect != "ProgressiveReveal")
    return fail("unknown effect \"" + effect + "\"");
  std::map<std::string, float> floats;
  if (auto it = doc.FindMember("floats"); it != doc.MemberEnd()) {
    if (!it->value.IsObject()) return fail("\"floats\" must be an object of numbers");
    for (auto& m : it->value.GetObject()) {
      if (!m.value.IsNumber())
        return fail("float \"" + std::string(m.name.GetString()) + "\" must be a number");
      floats[m.name.GetString()] = m.value.GetFloat();
    }
  }
  std::vector<std::string> keywords;
  if (auto it = doc.FindMember("keywords"); it != doc.MemberEnd()) {
    if (!it->value.IsArray()) return fail("\"keywords\" must be an array of texts");
    for (auto& k : it->value.GetArray()) {
      if (!k.IsString()) return fail("\"keywords\" must be an array of texts");
      keywords.emplace_back(k.GetString());
    }
  }
  auto* material = Object::Create<Material>(effect);
  material->floats_ = std::move(floats);
  // Goes through the setter so that repeated or empty keywords in the data are dropped.
  material->setShaderKeywords(std::move(keywords));
  return material;
}

// Batches -------------------------------------------------------------------------------------

void PolygonBatch::add(const DrawVertex* polygon, int count) {
  if (!polygon || count < 3) return;
  vertices.insert(vertices.end(), polygon, polygon + count);
  counts.push_back(count);
}

// Effects -------------------------------------------------------------------------------------

namespace {

constexpr int kDissolveTiles = 8;      // tiles along each side of the graphic
constexpr float kDissolveBand = 0.1f;  // share of the level range over which one tile fades

// A fixed pseudo-random threshold per tile, the same every frame and every run.
float tileThreshold(int index) {
  // Unsigned arithmetic wraps, which the mixing relies on. Keeping 24 bits makes the result exact
  // in a float and always below 1; index 0 gives 0.
  uint32_t h = uint32_t(index) * 2654435761u;
  h ^= h >> 16;
  h *= 2246822519u;
  h ^= h >> 13;
  return float(h & 0xffffff) / float(0x1000000);
}

struct Scratch {
  std::vector<DrawVertex> out, work;
};
Scratch& scratch() {
  // Reused between calls to avoid allocating for each tile. Being one shared instance, it must not
  // be used by two threads at once.
  static Scratch s;
  return s;
}

// Maps fractions of the graphic to drawing space: u runs from corner 0 to corner 3, v from corner
// 0 to corner 1. Corner 2 is not read, so the graphic is taken to be a parallelogram. The result
// is ordered bottom-left, bottom-right, top-right, top-left, unlike GraphicCorners.
std::array<glm::vec2, 4> subRect(const GraphicCorners& c, float u0, float v0, float u1, float v1) {
  const glm::vec2 origin = c[0], right = c[3] - c[0], up = c[1] - c[0];
  auto at = [&](float u, float v) { return origin + right * u + up * v; };
  return {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
}

void addClipped(std::span<const DrawVertex> polygon, const std::array<glm::vec2, 4>& region,
                float alphaFactor, PolygonBatch& out) {
  Scratch& s = scratch();
  ClipConvex(polygon, region, s.out, s.work);
  // The polygon misses the region or only touches it, so there is no area to draw.
  if (s.out.size() < 3) return;
  // Scales the alpha already in the vertices: 200 at a factor of 0.5 becomes 100.
  if (alphaFactor < 1.0f)
    for (auto& v : s.out) v.color.a = uint8_t(std::lround(float(v.color.a) * alphaFactor));
  out.add(s.out.data(), int(s.out.size()));
}

}  // namespace

void ApplyMaterial(const Material* material, const GraphicCorners& corners, const DrawVertex* polygon,
                   int count, PolygonBatch& out) {
  if (!polygon || count < 3) return;
  std::span<const DrawVertex> subject(polygon, size_t(count));
  const std::string* effect = material ? &material->effect() : nullptr;
  if (effect && *effect == "Dissolve") {
    const float level = material->GetFloat("_Level");
    // An unset "_Level" also lands here. The result matches the tile formula, but the polygon
    // stays whole instead of being cut into up to 64 pieces.
    if (level <= 0.0f) {
      out.add(polygon, count);
      return;
    }
    if (level >= 1.0f) return;
    const float step = 1.0f / float(kDissolveTiles);
    for (int ty = 0; ty < kDissolveTiles; ++ty) {
      for (int tx = 0; tx < kDissolveTiles; ++tx) {
        // Squeezes the thresholds into 0.1 to 1, so that every tile is still solid at level 0 and
        // gone at level 1.
        const float threshold =
            kDissolveBand + (1.0f - kDissolveBand) * tileThreshold(ty * kDissolveTiles + tx);
        // A tile with threshold 0.55 is solid up to level 0.45, half faded at 0.5 and gone from
        // 0.55 on.
        const float visible = std::clamp((threshold - level) / kDissolveBand, 0.0f, 1.0f);
        if (visible <= 0.0f) continue;
        addClipped(subject, subRect(corners, tx * step, ty * step, (tx + 1) * step, (ty + 1) * step), visible,
                   out);
      }
    }
    return;
  }
  if (effect && *effect == "ProgressiveReveal") {
    // An unset "_PixelIndex" reads as 0 and therefore shows nothing.
    const float shown = std::clamp(material->GetFloat("_PixelIndex"), 0.0f, 1.0f);
    if (shown >= 1.0f) {
      out.add(polygon, count);
      return;
    }
    if (shown <= 0.0f) return;
    std::array<glm::vec2, 4> region;
    // With several direction keywords enabled, the first one tested here wins, whatever order they
    // were enabled in. As v grows upwards, TOP_DIR at 0.25 keeps v from 0.75 to 1.
    if (material->IsKeywordEnabled("LEFT_DIR"))
      region = subRect(corners, 0, 0, shown, 1);
    else if (material->IsKeywordEnabled("RIGHT_DIR"))
      region = subRect(corners, 1 - shown, 0, 1, 1);
    else if (material->IsKeywordEnabled("TOP_DIR"))
      region = subRect(corners, 0, 1 - shown, 1, 1);
    else if (material->IsKeywordEnabled("BOTTOM_DIR"))
      region = subRect(corners, 0, 0, 1, shown);
    else
      region = subRect(corners, 0, 0, shown, 1);
    addClipped(subject, region, 1.0f, out);
    return;
  }
  out.add(polygon, count);
}

}  // namespace engine
