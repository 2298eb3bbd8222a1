/*
 * Switches the theme once a screen capture is ready to cover the change, and relays the start of
 * language changes. changeTheme notes the wanted theme, announces it and creates the transition,
 * whose capture event leads to OnScreenShotTaken, where the theme is stored. Until then
 * GraphicTheme::Current still returns the old one.
 */
#include "src/theme/theme_controller.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/registry.h"
#include "src/capture/book_screen_shot.h"
#include "src/localization/localization.h"
#include "src/theme/graphic_theme.h"

namespace hikaya {

engine::Ref<ThemeController>& ThemeController::instance_() {
  static engine::Ref<ThemeController> instance;
  return instance;
}

// The newest controller takes over the shared reference as it is constructed; Awake claims it only
// when it is empty.
ThemeController::ThemeController() { instance_() = this; }

void ThemeController::Awake() {
  if (!instance_()) instance_() = this;
}

ThemeController* ThemeController::Instance() {
  // The result of AddComponent can be ignored because the constructor has already filled the
  // shared reference.
  if (!instance_()) engine::SceneObject::Create("ThemeController")->AddComponent<ThemeController>();
  return instance_().get();
}

void ThemeController::changeTheme(const std::string& next) {
  if (GraphicTheme::Current() == next) return;
  const double now = engine::Time::realtimeSinceStartup();
  if (now < kQuietSeconds) {
    // The scenes set their first theme while starting up: nothing to hide yet.
    GraphicTheme::setCurrent(next);
    return;
  }
  // After a change at 10.0 seconds, a request at 10.8 is dropped and one at 11.5 goes through.
  // Changes made in the start-up branch do not set lastChangeTime.
  if (now - lastChangeTime <= kQuietSeconds) return;
  // Set before the event, so its listeners can read both the coming theme here and the old one
  // from GraphicTheme::Current.
  nextThemeValue = next;
  onPreThemeChanged.Invoke();
  // The argument is true when leaving the default theme and false when another theme is current.
  BookScreenShot* transition = BookScreenShot::Create(GraphicTheme::Current() == GraphicTheme::ThemeDefaultValue);
  lastChangeTime = float(now);
  if (!transition) {
    // Without its template the transition cannot hide the change; the change still happens.
    OnScreenShotTaken();
    return;
  }
  engine::Ref<ThemeController> self(this);
  transition->OnScreenShotTaken.AddListener(
      [self] {
        if (ThemeController* controller = self.get()) controller->OnScreenShotTaken();
      },
      this);
}

void ThemeController::ChangeThemeByGender() {
  if (GraphicTheme::Current() != GraphicTheme::ThemeDefaultValue)
    Instance()->changeTheme(GraphicTheme::ThemeDefaultValue);
}

void ThemeController::OnScreenShotTaken() { GraphicTheme::setCurrent(nextThemeValue); }

void ThemeController::onLanguageChanged(Languages /*language*/) { onPreLanguageChanged.Invoke(); }

void ThemeController::OnEnable() {
  Localization* table = Localization::Instance();
  if (TabButtonsGroup* tabs = languageSelector.get(); tabs && table) {
    // The selector is brought in line with the current language, and IndexChanged runs only if its
    // index really differs. This comes before the listener is added below.
    tabs->StartIndex = table->CurrentLanguageIndex();
    if (tabs->Index() != tabs->StartIndex) {
      tabs->index = tabs->StartIndex;
      tabs->IndexChanged();
    }
  }
  if (!table) return;
  engine::Ref<ThemeController> self(this);
  preLanguageListener_ = table->OnPreLanguageChanged.AddListener(
      [self](Languages language) {
        if (ThemeController* controller = self.get()) controller->onLanguageChanged(language);
      },
      this);
  // The table is kept so that OnDisable removes the listener from the same one it was added to.
  listenedTable_ = table;
}

void ThemeController::OnDisable() {
  if (Localization* table = listenedTable_.get()) table->OnPreLanguageChanged.RemoveListener(preLanguageListener_);
  listenedTable_.reset();
}

HIKAYA_REFLECT(ThemeController, engine::Behaviour) {
  kind.field("languageSelector", &ThemeController::languageSelector)
      .field("onPreThemeChanged", &ThemeController::onPreThemeChanged)
      .field("onPreLanguageChanged", &ThemeController::onPreLanguageChanged)
      .method("changeTheme", &ThemeController::changeTheme)
      .method("OnScreenShotTaken", &ThemeController::OnScreenShotTaken);
}

}  // namespace hikaya
