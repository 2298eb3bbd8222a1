// The localization kinds as scenes write them: created by kind name, fields filled, the
// language tabs wired to the table asset.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/text/font.h"
#include "engine/ui/selectable.h"
#include "src/hud/tab_buttons_group.h"
#include "src/localization/arabic_text.h"
#include "src/localization/ui_text_localizer.h"
#include "src/util/utiles.h"
#include "tests/src/localization/localization_fixture.h"

namespace hikaya::testing {
namespace {

using SceneWiring = LocalizationTest;

// Checks the wiring made by data alone: the test adds no listener and sets no reference in code,
// so a renamed kind, field or method would break it here.
TEST_F(SceneWiring, AMenuSceneSwitchesItsLabelsThroughTheLanguageTabs) {
  if (engine::Font::ResolvePath("DejaVuSans").empty()) GTEST_SKIP() << "DejaVuSans is not installed";
  // The table is written and loaded before the scene, whose tab group names it as the target of
  // its event.
  ASSERT_NE(Table(), nullptr);
  Write("Scenes/Menu.json", R"({ "objects": [
    { "name": "Canvas", "components": [ { "kind": "RectTransform" }, { "kind": "Canvas" } ],
      "children": [
        { "name": "Title", "components": [
            { "kind": "RectTransform", "fields": { "sizeDelta": [300, 60] } },
            { "kind": "ArabicText", "fields": { "text": "Stories" } },
            { "kind": "UITextLocalizer" } ] },
        { "name": "Languages", "components": [
            { "kind": "RectTransform" },
            { "kind": "TabButtonsGroup", "id": "tabs", "fields": {
                "onIndexChanged": [ { "target": { "asset": "Localization" }, "method": "setCurrentLanguageIndex" } ] } },
            { "kind": "LanguageSelector", "fields": { "languageSelector": { "ref": "tabs" } } } ],
          "children": [
            { "name": "English", "components": [ { "kind": "RectTransform" }, { "kind": "Button" } ] },
            { "name": "Arabic", "components": [ { "kind": "RectTransform" }, { "kind": "Button" } ] } ] } ] } ] })");
  ASSERT_TRUE(engine::Engine::Get().LoadSceneImmediately("Menu"));
  Step();
  auto* title = UTILES::FindGO("/Canvas/Title");
  auto* arabicTab = UTILES::FindGO("/Canvas/Languages/Arabic");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(arabicTab, nullptr);
  auto* label = title->GetComponent<ArabicText>();
  ASSERT_NE(label, nullptr);
  // The scene gives the localizer no fields, so this key was taken from the label's own text.
  EXPECT_EQ(title->GetComponent<UITextLocalizer>()->key(), "Stories");
  EXPECT_EQ(label->text(), "Stories");

  // The press selects tab 1, whose event calls setCurrentLanguageIndex(1) on the table. With no
  // transition installed the change is committed at once and the label refreshed, so no frame is
  // needed before the checks below.
  arabicTab->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(Localization::Instance()->CurrentLanguage(), Languages::Arabic);
  EXPECT_EQ(label->text(), "قصص");
  EXPECT_FALSE(arabicTab->GetComponent<engine::Button>()->interactable());
  // A single entry shows that the selector, which also reacts to the change, did not cause another
  // one.
  EXPECT_EQ(journal, (std::vector<std::string>{"analytics Arabic"}));
}

}  // namespace
}  // namespace hikaya::testing
