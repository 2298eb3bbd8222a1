// The text, image and font localizers and the language selector, refreshed by language changes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "src/hud/tab_buttons_group.h"
#include "src/localization/arabic_text.h"
#include "src/localization/arabic_utiles.h"
#include "src/localization/font_localizer.h"
#include "src/localization/language_selector.h"
#include "src/localization/ui_image_localizer.h"
#include "src/localization/ui_text_localizer.h"
#include "tests/src/localization/localization_fixture.h"

namespace hikaya::testing {
namespace {

// Adds two font pairs, a loaded table and a canvas to the base fixture. The tests build labels,
// images or tabs under that canvas and change the language through the table, with no transition,
// so results can be checked right after the call.
class Localizers : public LocalizationTest {
 protected:
  void SetUp() override {
    // Comes first because the font copies and the table below go into the resource folder it sets
    // up.
    LocalizationTest::SetUp();
    const std::string latin = engine::Font::ResolvePath("DejaVuSans");
    const std::string arabic = engine::Font::ResolvePath("NotoNaskhArabic-Regular");
    // Skipping in SetUp also skips the test's body, so the pointers that are still null here are
    // not used. TearDown runs all the same.
    if (latin.empty() || arabic.empty()) GTEST_SKIP() << "the fonts are not installed";
    std::filesystem::create_directories(resources.path() / "Fonts");
    std::filesystem::copy_file(latin, resources.path() / "Fonts/Latin.ttf");
    std::filesystem::copy_file(arabic, resources.path() / "Fonts/Arabic.ttf");
    // The same font file under three names: one in a full pair, one in a pair without an Arabic
    // font and one in no pair. The cases thus differ only in how the pairs list them.
    std::filesystem::copy_file(latin, resources.path() / "Fonts/LatinOnly.ttf");
    std::filesystem::copy_file(latin, resources.path() / "Fonts/Stray.ttf");
    // The position in a pair is the language's index, English first and Arabic second; null means
    // that the pair has no font for that language.
    Write("FontLocalizer.json", R"({ "kind": "FontLocalizer", "fields": { "fonts": [
      { "name": "English only", "fonts": [ { "asset": "Fonts/LatinOnly" }, null ] },
      { "name": "Body", "fonts": [ { "asset": "Fonts/Latin" }, { "asset": "Fonts/Arabic" } ] } ] } })");
    table = Table();
    ASSERT_NE(table, nullptr);
    engine::Canvas::SetScreenSize({800, 600});
    canvasObject = engine::SceneObject::CreateUI("Canvas");
    canvasObject->AddComponent<engine::Canvas>()->UpdateRect();
  }
  engine::Font* FontAt(const std::string& path) { return engine::Resources::Load<engine::Font>(path); }
  // A label under the canvas with a text localizer, built inactive and then switched on.
  UITextLocalizer* Label(const std::string& text, const std::string& font = "Fonts/Latin") {
    auto* o = engine::SceneObject::CreateUI("Label", canvasObject->transform());
    // Kept inactive while text and font are set, because the localizer takes its key from the
    // label's text when it is switched on.
    o->SetActive(false);
    auto* label = o->AddComponent<ArabicText>();
    label->setText(text);
    label->setFont(FontAt(font));
    auto* localizer = o->AddComponent<UITextLocalizer>();
    o->SetActive(true);
    return localizer;
  }
  void SwitchTo(Languages language) {
    table->setCurrentLanguage(language);  // no transition installed: committed at once
    ASSERT_EQ(table->CurrentLanguage(), language);
  }

  Localization* table = nullptr;
  engine::SceneObject* canvasObject = nullptr;
};

TEST_F(Localizers, ALabelShowsItsKeysTextAndFollowsTheLanguage) {
  UITextLocalizer* localizer = Label("Book");
  engine::Text* label = localizer->text();
  EXPECT_EQ(localizer->key(), "Book");
  EXPECT_EQ(label->text(), "Book");
  SwitchTo(Languages::Arabic);
  EXPECT_EQ(label->text(), "كتاب");
  EXPECT_EQ(label->font(), FontAt("Fonts/Arabic"));
  // The placeholder of a key the table lacks records where it was asked for.
  localizer->setKey("Moon");
  EXPECT_EQ(label->text(), "Moon");
  // The description is the label's path in the scene, passed along with the failed lookup, so the
  // table tells where a translation is wanted.
  EXPECT_EQ(table->Items.back().Description, "/Canvas/Label");
  SwitchTo(Languages::English);
  localizer->setKey("Book");
  EXPECT_EQ(label->text(), "Book");
  EXPECT_EQ(label->font(), FontAt("Fonts/Latin"));
}

TEST_F(Localizers, TextWrittenIntoALocalizedLabelBecomesItsKeyWhenItIsLocalizable) {
  // In Arabic the shown text differs from the key, so a replaced text can be told from one left as
  // written.
  SwitchTo(Languages::Arabic);
  struct Case {
    const char* written;
    const char* shownNextFrame;
    const char* key;
  };
  const Case cases[] = {
      {"Stories", "قصص", "Stories"},
      {"Book", "كتاب", "Book"},
      {"مرحبا", "مرحبا", "Book"},  // Arabic stays as written; the key does not change
      {"12", "12", "Book"},        // so does a text without a Latin letter
  };
  UITextLocalizer* localizer = Label("Book");
  engine::Text* label = localizer->text();
  // The cases share one label and run in order. The last two expect "Book" because the second case
  // set that key and they must not change it.
  for (const Case& c : cases) {
    label->setText(c.written);
    // A text written straight to the label is picked up by the localizer on the next frame, not
    // inside setText.
    Step();
    EXPECT_EQ(label->text(), c.shownNextFrame) << c.written;
    EXPECT_EQ(localizer->key(), c.key) << c.written;
  }
  // SetTextValue goes through the localizer, or straight to a label without one.
  ArabicUtiles::SetTextValue(label, "Stories");
  // No frame is stepped here: going through the localizer sets the key and the translated text at
  // once.
  EXPECT_EQ(label->text(), "قصص");
  auto* plain =
      engine::SceneObject::CreateUI("Plain", canvasObject->transform())->AddComponent<engine::Text>();
  ArabicUtiles::SetTextValue(plain, "Stories");
  // The language is Arabic, yet the text stays English, since a label without a localizer is not
  // looked up in the table.
  EXPECT_EQ(plain->text(), "Stories");
}

TEST_F(Localizers, ALabelWithoutAKeyKeepsWhatItShows) {
  UITextLocalizer* localizer = Label("12");
  // "12" has no Latin letter, so it does not become a key. With an empty key neither the language
  // change nor the following frame touches the text.
  EXPECT_EQ(localizer->key(), "");
  EXPECT_EQ(localizer->text()->text(), "12");
  SwitchTo(Languages::Arabic);
  Step();
  EXPECT_EQ(localizer->text()->text(), "12");
}

TEST_F(Localizers, ADisabledLabelCatchesUpWhenEnabledAgain) {
  UITextLocalizer* localizer = Label("Book");
  localizer->gameObject()->SetActive(false);
  SwitchTo(Languages::Arabic);
  // An inactive label misses the change and keeps the old text; switching it on makes it read the
  // current language again.
  EXPECT_EQ(localizer->text()->text(), "Book");
  localizer->gameObject()->SetActive(true);
  EXPECT_EQ(localizer->text()->text(), "كتاب");
}

TEST_F(Localizers, FontsMoveWithinTheirPairAndOtherwiseStay) {
  struct Case {
    const char* font;      // the label's font in English
    const char* inArabic;  // its font once the language is Arabic
  };
  const Case cases[] = {
      {"Fonts/Latin", "Fonts/Arabic"},
      {"Fonts/LatinOnly", "Fonts/LatinOnly"},  // its pair has no Arabic font
      {"Fonts/Stray", "Fonts/Stray"},          // in no pair
  };
  for (const Case& c : cases) {
    // Each case starts in English, as the font named by the case is the English one. Going to
    // Arabic and back also shows that the move can be reversed.
    SwitchTo(Languages::English);
    UITextLocalizer* localizer = Label("Book", c.font);
    SwitchTo(Languages::Arabic);
    EXPECT_EQ(localizer->currentFont(), FontAt(c.inArabic)) << c.font;
    SwitchTo(Languages::English);
    EXPECT_EQ(localizer->currentFont(), FontAt(c.font)) << c.font;
  }
  // The font follows the script of the text shown: neither font of a pair draws the
  // other's letters, and the language tabs name each language in its own script.
  SwitchTo(Languages::English);
  // The table has no "English" key, so the label shows the key itself in both languages. Its Latin
  // text keeps the Latin font even after the change to Arabic.
  UITextLocalizer* englishTab = Label("English");
  SwitchTo(Languages::Arabic);
  EXPECT_EQ(englishTab->text()->text(), "English");
  EXPECT_EQ(englishTab->currentFont(), FontAt("Fonts/Latin"));
  // Both languages get the same Arabic text, so the label built in English below starts with a
  // Latin font and must move to the Arabic one for its letters alone.
  ASSERT_TRUE(Localization::PutString("Arabic", {"العربية", "العربية", ""}, ""));
  SwitchTo(Languages::English);
  UITextLocalizer* arabicTab = Label("Arabic");
  EXPECT_EQ(arabicTab->text()->text(), "العربية");
  EXPECT_EQ(arabicTab->currentFont(), FontAt("Fonts/Arabic"));

  // The same file found by name counts as the pair's font.
  FontLocalizer* pairs = FontLocalizer::Instance();
  ASSERT_NE(pairs, nullptr);
  engine::Font* byName = engine::Font::LoadFromFile(FontAt("Fonts/Latin")->path());
  EXPECT_EQ(pairs->LocalizedFont(Languages::Arabic, byName), FontAt("Fonts/Arabic"));
  EXPECT_EQ(pairs->LocalizedFont(Languages::Arabic, nullptr), nullptr);
}

TEST_F(Localizers, WithoutTheFontAssetEveryLabelKeepsItsFont) {
  // Removed before this test makes its first label, so the pairs cannot be loaded when a localizer
  // asks for them. The text is still translated; only the font stays.
  std::filesystem::remove(resources.path() / "FontLocalizer.json");
  UITextLocalizer* localizer = Label("Book");
  SwitchTo(Languages::Arabic);
  EXPECT_EQ(localizer->text()->text(), "كتاب");
  EXPECT_EQ(localizer->currentFont(), FontAt("Fonts/Latin"));
}

TEST_F(Localizers, AnImageShowsTheSpriteNamedByItsKeyInTheCurrentLanguage) {
  // Two tiny pictures are made on the spot, so the test depends on no image file. A sprite is
  // later recognized by the last part of its path, such as "Title_en".
  for (const char* name : {"UI/Title_en", "UI/Title_ar"}) {
    auto* picture = engine::Object::Create<engine::Texture>(2, 2);
    const std::vector<uint8_t> png = picture->EncodeToPNG();
    std::filesystem::create_directories(resources.path() / "UI");
    std::ofstream(resources.path() / (std::string(name) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  ASSERT_TRUE(Localization::PutString("TitleImage", {"UI/Title_en", "UI/Title_ar", ""}, ""));
  // The texts of an image key are resource paths. These name no file, which is the case for the
  // empty sprite at the end.
  ASSERT_TRUE(Localization::PutString("NoImage", {"UI/Missing", "UI/Missing", ""}, ""));

  auto* o = engine::SceneObject::CreateUI("Title", canvasObject->transform());
  o->SetActive(false);
  auto* image = o->AddComponent<engine::Image>();
  auto* localizer = o->AddComponent<UIImageLocalizer>();
  localizer->key_ = "TitleImage";
  o->SetActive(true);
  ASSERT_NE(image->sprite(), nullptr);
  EXPECT_EQ(image->sprite()->name(), "Title_en");
  SwitchTo(Languages::Arabic);
  ASSERT_NE(image->sprite(), nullptr);
  EXPECT_EQ(image->sprite()->name(), "Title_ar");

  localizer->key_ = "NoImage";
  // Writing the field directly refreshes nothing, so the handler is called by hand. A path that
  // cannot be loaded clears the sprite and does not leave the previous picture standing.
  localizer->onLanguageChanged();
  EXPECT_EQ(image->sprite(), nullptr);
}

TEST_F(Localizers, TheLanguageTabsShowTheCurrentLanguageAndStartNoSecondChange) {
  auto* group = engine::SceneObject::CreateUI("Languages", canvasObject->transform());
  // The group stays inactive until its buttons, listener and selector reference are in place, so
  // that it starts up with the wiring complete.
  group->SetActive(false);
  engine::Button* tabs[2];
  for (int i = 0; i < 2; ++i)
    tabs[i] = engine::SceneObject::CreateUI(i ? "Arabic" : "English", group->transform())
                  ->AddComponent<engine::Button>();
  auto* tabGroup = group->AddComponent<TabButtonsGroup>();
  // This closes a loop: the tab group changes the table, the table's event reaches the selector,
  // and the selector moves the tab group. Requests for the language already current must end it.
  tabGroup->onIndexChanged.AddListener([this](int index) { table->setCurrentLanguageIndex(index); });
  auto* selector = group->AddComponent<LanguageSelector>();
  selector->languageSelector = tabGroup;
  int changes = 0;
  // Counts the changes that were started, since this event comes at the request and before any
  // capture.
  table->OnPreLanguageChanged.AddListener([&](Languages) { ++changes; });
  group->SetActive(true);
  Step();
  EXPECT_EQ(tabGroup->Index(), 0);
  EXPECT_FALSE(tabs[0]->interactable());
  // Selecting the first tab at startup asks for English at most, which is already current, so no
  // change starts.
  EXPECT_EQ(changes, 0);

  tabs[1]->Press();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(table->CurrentLanguage(), Languages::Arabic);
  EXPECT_EQ(tabGroup->Index(), 1);
  // The start index follows the selection as well, so both fields agree on the current language.
  EXPECT_EQ(tabGroup->StartIndex, 1);
  EXPECT_TRUE(tabs[0]->interactable());
  EXPECT_FALSE(tabs[1]->interactable());

  // A change made elsewhere moves the tabs, without starting another change.
  table->setCurrentLanguage(Languages::English);
  // One more than before: the call itself counts, and the tab that moves in response adds nothing.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(tabGroup->Index(), 0);
}

}  // namespace
}  // namespace hikaya::testing
