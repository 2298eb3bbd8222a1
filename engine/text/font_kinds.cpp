// Fonts in the resource folder: "Fonts/X.ttf" (or .otf) loads as the Font "X".

#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "engine/text/font.h"

namespace engine {

HIKAYA_REFLECT(Font, Object) {}

namespace {

std::vector<Object*> LoadFont(const std::string& file) {
  Font* font = Font::LoadFromFile(file);
  if (!font) return {};
  return {font};
}

[[maybe_unused]] const bool g_fontLoaderRegistered = [] {
  Resources::RegisterLoader<Font>(".ttf", &LoadFont);
  Resources::RegisterLoader<Font>(".otf", &LoadFont);
  return true;
}();

}  // namespace
}  // namespace engine
