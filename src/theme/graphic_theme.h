#pragma once
// GraphicTheme: the current graphic theme and the base of the components that put themed
// artwork on a graphic (ImageTheme, RawImageTheme, SelectableTheme).
//
// The theme is the settings-store text "CurrentTheme" ("Boy" when absent). Writing a new
// value stores it and raises OnThemeChanged; every enabled themed graphic then loads its
// asset again, as it does after a language change. A disabled one catches up when it is
// enabled again.
//
// The placeholders (a 4 × 4 texture of four faint colours and one-pixel sprites over it)
// stand in for artwork while a scene is authored; nothing in the running app shows them.

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "src/localization/localization.h"

namespace hikaya {

class GraphicTheme : public engine::Behaviour {
 public:
  static constexpr const char* ThemeDefaultValue = "Boy";
  static constexpr const char* ThemePresKey = "CurrentTheme";
  static constexpr int kPlaceholderCount = 4;

  // The current theme ------------------------------------------------------------------------
  static std::string Current();
  // The same value as now does nothing; another is stored (and saved) and announced.
  static void setCurrent(const std::string& theme);
  static engine::UIEvent<>& OnThemeChanged();
  // "Boy/<default language>".
  static std::string DefaultThemeAndLanguage();

  // Placeholders -----------------------------------------------------------------------------
  static engine::Texture* PlaceholderTexture();
  static engine::Sprite* PlaceholderSprite(int index);  // 0..3; none outside
  static engine::Sprite* EmptySprite();                 // one of the four at random

  // Every themed graphic, active or not, loads its asset again (an authoring chore).
  static void doSwitchAll();
  void RecordUndo() const;

  // Puts the themed asset on the graphic.
  virtual void doLoad() = 0;
  // Puts a placeholder where the themed asset would go.
  virtual void doClean() = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void onThemeChanged() { doLoad(); }
  LanguageListener languageListener_;
  engine::ListenerId themeListener_;
  bool listeningToTheme_ = false;
};

}  // namespace hikaya
