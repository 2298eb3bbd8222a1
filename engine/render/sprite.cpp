/*
 * Cuts named rectangles out of textures and turns them into sprite objects. LoadAll drives the
 * sheet path: it loads the image when no texture is passed, looks for the JSON list that
 * SidecarPath names, and has ParseSidecar check the entries before the first sprite is made. With
 * no list it makes one sprite over the whole image. Rects stay in pixels, and uvMin and uvMax
 * divide by the texture's current size on each call.
 */
#include "engine/render/sprite.h"

#include <filesystem>

#include "engine/platform/file_io.h"
#include "engine/platform/json.h"
#include "engine/platform/log.h"

namespace engine {

Sprite::Sprite(Texture* texture, PixelRect rect, glm::vec2 pivot, float pixelsPerUnit, std::string name)
    : Object(std::move(name)), texture_(texture), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

Sprite* Sprite::Create(Texture* texture, glm::vec2 pivot, std::string name) {
  PixelRect rect;
  // A null texture leaves the rect at its zero defaults, and the name then stays as passed.
  if (texture) rect = {0, 0, float(texture->width()), float(texture->height())};
  if (name.empty() && texture) name = texture->name();
  return Object::Create<Sprite>(texture, rect, pivot, 100.0f, std::move(name));
}

Sprite* Sprite::Create(Texture* texture, PixelRect rect, glm::vec2 pivot, float pixelsPerUnit,
                       std::string name) {
  return Object::Create<Sprite>(texture, rect, pivot, pixelsPerUnit, std::move(name));
}

// A rect at x 64, y 0, sized 64 x 64, on a 128 x 64 texture gives uvMin (0.5, 0) and uvMax (1, 1).
// Once the texture is gone the two fall back to (0, 0) and (1, 1), so no size is read through
// null.
glm::vec2 Sprite::uvMin() const {
  Texture* t = texture();
  if (!t) return {0, 0};
  return {rect_.x / float(t->width()), rect_.y / float(t->height())};
}

glm::vec2 Sprite::uvMax() const {
  Texture* t = texture();
  if (!t) return {1, 1};
  return {(rect_.x + rect_.width) / float(t->width()), (rect_.y + rect_.height) / float(t->height())};
}

// Sidecar lists -----------------------------------------------------------------------------------

std::string SpriteSheet::SidecarPath(const std::string& imagePath) {
  std::filesystem::path p(imagePath);
  // Swaps only the last extension: a/Foo.v2.png maps to a/Foo.v2.sprites.json, and Foo.png and
  // Foo.jpg share one list.
  p.replace_extension(".sprites.json");
  return p.string();
}

namespace {

// An absent optional member counts as success and leaves `out` untouched, so the caller fills in
// defaults first. On failure `what` holds the reason, and `out` may already hold the leading
// numbers.
bool readNumbers(const rapidjson::Value& entry, const char* member, int count, float* out, bool required,
                 std::string& what) {
  auto it = entry.FindMember(member);
  if (it == entry.MemberEnd()) {
    if (required) what = std::string("missing \"") + member + "\"";
    return !required;
  }
  const auto& v = it->value;
  if (!v.IsArray() || int(v.Size()) != count) {
    what = std::string("\"") + member + "\" must be an array of " + std::to_string(count) + " numbers";
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!v[rapidjson::SizeType(i)].IsNumber()) {
      what = std::string("\"") + member + "\" must be an array of " + std::to_string(count) + " numbers";
      return false;
    }
    out[i] = v[rapidjson::SizeType(i)].GetFloat();
  }
  return true;
}

}  // namespace

bool SpriteSheet::ParseSidecar(const std::string& json, const std::string& source, Texture* texture,
                               std::vector<Sprite*>& out, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = source + ": " + what;
    return false;
  };
  if (!texture) return fail("no texture to cut sprites from");
  rapidjson::Document doc;
  std::string parseError;
  if (!Json::Parse(json, doc, source, &parseError)) {
    if (error) *error = parseError;
    return false;
  }
  if (!doc.IsArray()) return fail("expected an array of sprites");
  struct Entry {
    std::string name;
    Sprite::PixelRect rect;
    glm::vec2 pivot;
  };
  std::vector<Entry> entries;
  for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
    const auto& e = doc[i];
    const std::string where = "sprite " + std::to_string(i);
    if (!e.IsObject()) return fail(where + ": expected an object");
    auto name = e.FindMember("name");
    if (name == e.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0)
      return fail(where + ": missing \"name\"");
    Entry entry{name->value.GetString(), {}, {0.5f, 0.5f}};
    float rect[4], pivot[2] = {0.5f, 0.5f};
    std::string what;
    if (!readNumbers(e, "rect", 4, rect, true, what) || !readNumbers(e, "pivot", 2, pivot, false, what))
      return fail("sprite \"" + entry.name + "\": " + what);
    // A rect may touch the image edge but not cross it: in a 128-wide image, x 64 with width 64
    // passes, while width 65 fails.
    if (rect[2] <= 0 || rect[3] <= 0 || rect[0] < 0 || rect[1] < 0 ||
        rect[0] + rect[2] > float(texture->width()) || rect[1] + rect[3] > float(texture->height()))
      return fail("sprite \"" + entry.name + "\": rect lies outside the " + std::to_string(texture->width()) +
                  " x " + std::to_string(texture->height()) + " image");
    entry.rect = {rect[0], rect[1], rect[2], rect[3]};
    entry.pivot = {pivot[0], pivot[1]};
    entries.push_back(std::move(entry));
  }
  // Only a list that is valid as a whole makes sprites: nothing half-cut is left behind.
  for (auto& e : entries) out.push_back(Sprite::Create(texture, e.rect, e.pivot, 100.0f, e.name));
  return true;
}

std::vector<Sprite*> SpriteSheet::LoadAll(const std::string& imagePath, Texture* texture) {
  std::vector<Sprite*> sprites;
  // Noted before `texture` is overwritten below, since a failed sidecar destroys a texture loaded
  // here but not the caller's.
  const bool loadedHere = texture == nullptr;
  if (!texture) texture = Texture::LoadFromFile(imagePath);
  if (!texture) return sprites;
  const std::string sidecar = SidecarPath(imagePath);
  std::error_code ec;
  // With the error_code overload a path that cannot be queried reads as absent instead of
  // throwing, and the image becomes one sprite.
  if (std::filesystem::exists(sidecar, ec)) {
    std::string error;
    auto json = FileIO::ReadFile(sidecar, &error);
    if (!json || !ParseSidecar(*json, sidecar, texture, sprites, &error)) {
      Debug::LogError("Sprites: " + error);
      if (loadedHere) Object::DestroyImmediate(texture);
      return {};
    }
    return sprites;
  }
  sprites.push_back(Sprite::Create(texture, {0.5f, 0.5f}, std::filesystem::path(imagePath).stem().string()));
  return sprites;
}

}  // namespace engine
