/*
 * Uses a key's localized string as a resource path and puts the sprite found there on the image,
 * once on every enable and again on each language change until the component is disabled.
 */
#include "src/localization/ui_image_localizer.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/resources.h"
#include "engine/render/sprite.h"
#include "src/localization/localization.h"
#include "src/util/utiles.h"

namespace hikaya {

HIKAYA_REFLECT(UIImageLocalizer, engine::Behaviour) {
  kind.field("key_", &UIImageLocalizer::key_)
      .field("image_", &UIImageLocalizer::image_)
      .field("inited", &UIImageLocalizer::inited)
      .nonPublic()
      .method("Init", &UIImageLocalizer::Init)
      .method("onLanguageChanged", &UIImageLocalizer::onLanguageChanged);
}

void UIImageLocalizer::Init() {
  if (inited) return;
  inited = true;
  // An image assigned beforehand is kept; only an empty reference is filled from this object.
  if (!image_) image_ = GetComponent<engine::Image>();
}

void UIImageLocalizer::onLanguageChanged() {
  engine::Image* image = image_.get();
  if (!image) return;
  const std::string path = Localization::GetString(key_, UTILES::GetPath(gameObject()));
  // The resource layer refuses paths that would leave the resource folder.
  image->setSprite(path.empty() ? nullptr : engine::Resources::Load<engine::Sprite>(path));
}

void UIImageLocalizer::OnEnable() {
  Init();
  // Refreshed on every enable, because a language change made while the listener was stopped was
  // not received.
  onLanguageChanged();
  languageListener_.Listen(this, &UIImageLocalizer::onLanguageChanged);
}

void UIImageLocalizer::OnDisable() { languageListener_.Stop(); }


}  // namespace hikaya
