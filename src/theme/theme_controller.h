#pragma once
// ThemeController: changes the graphic theme behind the page-turn capture transition, and
// passes on the start of every language change to the scene.
//
//   ThemeController::Instance()->changeTheme("Meadow");   // or a button wired to changeTheme
//
// A change is shown as the old screen turning away like a page (the right page when leaving
// the default theme "Boy", the left page when coming back to it); the new theme is stored
// when the screen has been captured, so the artwork underneath is already the new one.
// Within the first second after start-up the theme changes at once, without a transition;
// a request within a second of the last change is dropped.

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "src/books/languages.h"
#include "src/hud/tab_buttons_group.h"
#include "src/localization/localization.h"

namespace hikaya {

class ThemeController : public engine::Behaviour {
 public:
  static constexpr float kQuietSeconds = 1.0f;

  ThemeController();

  engine::Ref<TabButtonsGroup> languageSelector;  // may be none
  engine::UIEvent<> onPreThemeChanged;            // a theme change starts
  engine::UIEvent<> onPreLanguageChanged;         // a language change starts
  float lastChangeTime = 0;                       // real time of the last change with a transition
  std::string nextThemeValue;                     // the theme being switched to

  // The single controller; one is made on a new object "ThemeController" when there is none.
  static ThemeController* Instance();
  void changeTheme(const std::string& next);
  // Back to "Boy" when another theme is current.
  static void ChangeThemeByGender();
  // Commits the theme: the transition's capture event.
  void OnScreenShotTaken();
  void onLanguageChanged(Languages language);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  static engine::Ref<ThemeController>& instance_();
  engine::ListenerId preLanguageListener_;
  engine::Ref<Localization> listenedTable_;
};

}  // namespace hikaya
