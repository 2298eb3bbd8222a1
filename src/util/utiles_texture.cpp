// UTILES: textures as text and from files.
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/platform/crypto.h"
#include "engine/platform/file_io.h"
#include "engine/render/texture.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

// Larger than any texture we make or accept: a size read from outside text must not turn
// into a multi-gigabyte allocation.
constexpr int kMaxTextureSide = 16384;

std::optional<int> ReadSide(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxTextureSide) return std::nullopt;
  return value;
}

}  // namespace

std::string UTILES::getStringData(const engine::Texture* texture) {
  if (!alive(texture)) return {};
  const std::vector<uint8_t> png = texture->EncodeToPNG();
  return std::to_string(texture->width()) + "imageW" + std::to_string(texture->height()) + "imageH" +
         engine::Base64::Encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

bool UTILES::setFromStringData(engine::Texture* texture, std::string_view data) {
  if (data.empty()) {
    engine::Debug::LogError("empty data");
    return false;
  }
  const size_t w = data.find("imageW");
  if (w == std::string_view::npos) {
    engine::Debug::LogError("no image width in data");
    return false;
  }
  const size_t h = data.find("imageH");
  if (h == std::string_view::npos) {
    engine::Debug::LogError("no image height in data");
    return false;
  }
  const auto width = ReadSide(data.substr(0, w));
  const auto height = h >= w + 6 ? ReadSide(data.substr(w + 6, h - (w + 6))) : std::nullopt;
  if (!width || !height) {
    engine::Debug::LogError("texture data has no valid size before its image");
    return false;
  }
  const auto bytes = engine::Base64::Decode(data.substr(h + 6));
  if (!bytes) {
    engine::Debug::LogError("texture data image is not base64");
    return false;
  }
  // The format holds a PNG. Anything else is refused before a decoder sees it: only a PNG
  // has its stated size checked before the decoder allocates for it, and a few bytes of
  // another format can ask for gigabytes.
  static constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
  if (std::string_view(*bytes).substr(0, kPngSignature.size()) != kPngSignature) {
    engine::Debug::LogError("texture data image is not a PNG");
    return false;
  }
  if (!alive(texture)) return false;
  // Decoded once aside first: a texture must not be resized and then left without its
  // image when the bytes turn out to be no picture.
  auto* trial = engine::Object::Create<engine::Texture>(1, 1, engine::TextureFormat::RGB24, false);
  const bool readable = trial->LoadImage(*bytes);  // the decoder logs why not
  engine::Object::DestroyImmediate(trial);
  if (!readable) return false;
  texture->Reinitialize(*width, *height, engine::TextureFormat::RGB24, false);
  return texture->LoadImage(*bytes);
}

engine::Texture* UTILES::LoadPNG(const std::string& path) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) return nullptr;
  const auto bytes = engine::FileIO::ReadFile(path);
  if (!bytes) return nullptr;
  auto* texture = engine::Object::Create<engine::Texture>(2, 2);
  if (!texture->LoadImage(*bytes)) {
    engine::Object::DestroyImmediate(texture);
    return nullptr;
  }
  return texture;
}

}  // namespace hikaya
