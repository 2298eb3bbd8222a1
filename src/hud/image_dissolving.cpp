/*
 * Gives the image its own material on waking, then writes the current level into whatever material
 * the image holds on each update.
 */
#include "src/hud/image_dissolving.h"

#include "engine/platform/application.h"
#include "engine/reflect/registry.h"
#include "engine/render/material.h"
#include "src/util/utiles.h"

namespace hikaya {

engine::Image* ImageDissolving::image() {
  if (!m_Image) m_Image = GetComponent<engine::Image>();
  return m_Image.get();
}

void ImageDissolving::Awake() {
  // In the editor no clone is made, so Update writes into the material the image already has.
  if (engine::Application::isEditor()) return;
  if (auto* img = image())
    if (auto* material = img->material()) img->setMaterial(UTILES::Clone(material));
}

void ImageDissolving::Update() {
  if (auto* img = image())
    if (auto* material = img->material()) material->SetFloat(kLevelProperty, _level);
}

HIKAYA_REFLECT(ImageDissolving, engine::Behaviour) { kind.field("_level", &ImageDissolving::_level); }

}  // namespace hikaya
