// Texture string data ("<w>imageW<h>imageH<base64 PNG>") on arbitrary text: a text that is
// refused leaves the texture exactly as it was; one that is taken gives a picture that
// writes out as string data and reads back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "src/util/utiles.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// A small, recognisable picture that every refused input must leave in place.
engine::Texture* Target() {
  static engine::Texture* texture =
      engine::Object::Create<engine::Texture>(3, 2, engine::TextureFormat::RGBA32, false);
  return texture;
}

std::vector<engine::Color32> Pattern() {
  std::vector<engine::Color32> pixels;
  for (uint8_t i = 0; i < 6; ++i)
    pixels.push_back({uint8_t(40 * i), uint8_t(255 - 40 * i), 7, uint8_t(200 + i)});
  return pixels;
}

void Reset(engine::Texture* texture) {
  texture->Reinitialize(3, 2, engine::TextureFormat::RGBA32, false);
  texture->SetPixels32(Pattern());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Debug::SetTerminalEnabled(false);
  engine::Engine::Init();
  Reset(Target());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using hikaya::UTILES;
  engine::Texture* texture = Target();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (!UTILES::setFromStringData(texture, text)) {
    FUZZ_CHECK(texture->width() == 3 && texture->height() == 2, "a refused text keeps the size");
    FUZZ_CHECK(texture->format() == engine::TextureFormat::RGBA32, "a refused text keeps the format");
    FUZZ_CHECK(texture->GetPixels32() == Pattern(), "a refused text keeps the pixels");
    return 0;
  }

  FUZZ_CHECK(texture->width() >= 1 && texture->height() >= 1, "a taken picture has pixels");
  const std::string written = UTILES::getStringData(texture);
  const std::string prefix =
      std::to_string(texture->width()) + "imageW" + std::to_string(texture->height()) + "imageH";
  FUZZ_CHECK(written.compare(0, prefix.size(), prefix) == 0,
             "the written data starts with the picture's size");

  auto* copy = engine::Object::Create<engine::Texture>(1, 1, engine::TextureFormat::RGBA32, false);
  FUZZ_CHECK(UTILES::setFromStringData(copy, written), "written string data reads back");
  FUZZ_CHECK(copy->width() == texture->width() && copy->height() == texture->height(), "the size comes back");
  FUZZ_CHECK(copy->GetPixels32() == texture->GetPixels32(), "the pixels come back");
  engine::Object::DestroyImmediate(copy);
  Reset(texture);
  return 0;
}
