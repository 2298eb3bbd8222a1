/*
 * Drives a reveal shader through one material, which material() fetches lazily and every other
 * method goes through. The side is stored only as a keyword on that material, so Direction reads
 * it back from there rather than from a field. Start replaces the side with a random one, and
 * Update sends the reveal position.
 */
#include "src/hud/soccer_progressive_image.h"

#include <algorithm>
#include <string>

#include "engine/platform/application.h"
#include "engine/reflect/registry.h"
#include "engine/ui/graphic.h"
#include "src/util/random_list.h"
#include "src/util/utiles.h"

namespace hikaya {

engine::Material* SoccerProgressiveImage::material() {
  if (auto* cached = _material.get()) return cached;
  auto* graphic = GetComponent<engine::Graphic>();
  // Nothing is cached on failure, so a graphic or material that appears later is picked up by the
  // next call.
  if (!graphic || !graphic->material()) return nullptr;
  // In the editor the graphic's own material is used directly, without a copy.
  if (engine::Application::isEditor()) {
    _material = graphic->material();
  } else {
    engine::Material* copy = UTILES::Clone(graphic->material());
    // The graphic must draw with the copy, or values written to it would not show.
    graphic->setMaterial(copy);
    _material = copy;
  }
  return _material.get();
}

SoccerProgressiveImage::ImageDirection SoccerProgressiveImage::Direction() const {
  // Reading makes the private copy like any other first use would.
  if (engine::Material* m = const_cast<SoccerProgressiveImage*>(this)->material())
    for (size_t i = 0; i < directionsDefines.size(); ++i)
      if (m->IsKeywordEnabled(directionsDefines[i])) return ImageDirection(i);
  return ImageDirection::LEFT_DIR;
}

void SoccerProgressiveImage::setDirection(ImageDirection value) {
  // A material without any direction keyword already counts as LEFT_DIR, so asking for that side
  // adds no keyword.
  if (value == Direction()) return;
  engine::Material* m = material();
  if (!m) return;
  std::vector<std::string> keywords;
  for (const auto& k : m->shaderKeywords())
    if (std::find(directionsDefines.begin(), directionsDefines.end(), k) == directionsDefines.end())
      keywords.push_back(k);
  // Unrelated keywords survive: {"FOO", "TOP_DIR"} set to RIGHT_DIR becomes {"FOO", "RIGHT_DIR"}.
  // The enum values index directionsDefines, so both must keep the same order.
  keywords.push_back(directionsDefines[size_t(value)]);
  m->setShaderKeywords(std::move(keywords));
}

void SoccerProgressiveImage::Start() { setDirection(ImageDirection(RandomRange(0, 4))); }

void SoccerProgressiveImage::Update() {
  if (engine::Material* m = material()) m->SetFloat(kPixelIndexProperty, PixelIndex);
}

using ImageDirection = SoccerProgressiveImage::ImageDirection;
HIKAYA_REFLECT_ENUM(ImageDirection, {"LEFT_DIR", ImageDirection::LEFT_DIR},
                    {"RIGHT_DIR", ImageDirection::RIGHT_DIR}, {"TOP_DIR", ImageDirection::TOP_DIR},
                    {"BOTTOM_DIR", ImageDirection::BOTTOM_DIR});

HIKAYA_REFLECT(SoccerProgressiveImage, engine::Behaviour) {
  kind.field("PixelIndex", &SoccerProgressiveImage::PixelIndex)
      .property("Direction", &SoccerProgressiveImage::Direction, &SoccerProgressiveImage::setDirection);
}

}  // namespace hikaya
