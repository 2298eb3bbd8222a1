#pragma once
// UIImageLocalizer: shows on the image beside it the sprite whose resource path is the
// localized string of its key, so a picture with words in it can differ per language.

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/image.h"
#include "src/localization/localization.h"

namespace hikaya {

class UIImageLocalizer : public engine::Behaviour {
 public:
  // Once: finds the image of this object.
  void Init();
  // Loads the sprite at the key's localized path; no sprite when nothing is there.
  void onLanguageChanged();

  std::string key_;
  engine::Ref<engine::Image> image_;
  bool inited = false;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  LanguageListener languageListener_;
};

}  // namespace hikaya
