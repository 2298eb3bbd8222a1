#pragma once
// CaptionToggles: the reader's buttons for the caption settings (CaptionSettings): larger
// type, both languages, vowel marks. A button shows only where it changes something for the
// open book: none for a book without captions, both languages only when the book has
// translations, vowel marks only for an Arabic book. A setting that is on tints its button.

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"

namespace engine {
class Image;
class SceneObject;
}  // namespace engine

namespace hikaya {

class BookController;

class CaptionToggles : public engine::Behaviour {
 public:
  // Scene-set ------------------------------------------------------------------------------
  engine::Ref<BookController> book;
  engine::Ref<engine::SceneObject> largeType;      // the buttons' objects, shown or hidden
  engine::Ref<engine::SceneObject> bothLanguages;
  engine::Ref<engine::SceneObject> vowelMarks;
  engine::Ref<engine::Image> largeTypeFace;        // tinted while the setting is on
  engine::Ref<engine::Image> bothLanguagesFace;
  engine::Ref<engine::Image> vowelMarksFace;
  engine::Color onColor{1.0f, 0.84f, 0.45f, 1.0f};

  void ToggleLargeType();
  void ToggleBothLanguages();
  void ToggleVowelMarks();
  // Shows the buttons that apply to the open book, tinted by the settings.
  void Refresh();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  HIKAYA_REFLECT_FRIEND(CaptionToggles);
  engine::Ref<BookController> listened_;
  engine::ListenerId initListener_, settingsListener_;
  bool listening_ = false;
};

}  // namespace hikaya
