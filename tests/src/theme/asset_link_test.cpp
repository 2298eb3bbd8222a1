/*
 * Checks how a theme link, a name plus a path, becomes an asset in the resource folder. The tests
 * write small files under theme/language folders, pick a theme and language, load through a link
 * and compare the path of what came back. Sprites and textures may come from a default folder when
 * the current one lacks them, while audio clips end in a shared silent clip instead. Equality of
 * links is tested without the fixture, since it needs no files.
 */
#include "src/theme/asset_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/resources.h"
#include "engine/text/font.h"
#include "src/localization/localization.h"
#include "src/theme/graphic_theme.h"
#include "tests/src/theme/theme_fixture.h"

namespace {

using hikaya::AssetLink;
using hikaya::AudioClipLink;
using hikaya::SpriteLink;
using hikaya::TextureLink;

class AssetLinkTest : public theme_test::ThemeTest {
 protected:
  void SetUp() override {
    ThemeTest::SetUp();
    WriteLocalization();
  }
  // Theme Meadow, interface in Arabic, default language English.
  void UseMeadowInArabic() {
    // The theme is set through its stored key, not through GraphicTheme::setCurrent, so it has to
    // be in place before a link is loaded.
    engine::SettingsStore::Get().SetString(hikaya::GraphicTheme::ThemePresKey, "Meadow");
    hikaya::Localization::SetStartLanguage(hikaya::Languages::Arabic);
  }
};

TEST_F(AssetLinkTest, ThemedLocationJoinsThemeLanguageAndPathAndIgnoresTheName) {
  EXPECT_EQ(AssetLink::getThemedLocation("Logo", "Menu", "Boy", "English"), "Boy/English/Menu");
  UseMeadowInArabic();
  // An empty theme or language argument is filled in from the current one: here both are, giving
  // Meadow and Arabic, while the next call replaces only the language.
  EXPECT_EQ(AssetLink::getThemedLocation("", "UI/Logo", "", ""), "Meadow/Arabic/UI/Logo");
  EXPECT_EQ(AssetLink::getThemedLocation("x", "UI/Logo", "Boy", ""), "Boy/Arabic/UI/Logo");
}

TEST_F(AssetLinkTest, SpritesAndTexturesFallBackToTheDefaultThemeThenTheDefaultLanguage) {
  struct Case {
    std::vector<std::string> present;
    std::string expected;  // folder of the asset found; empty for none
  };
  const Case cases[] = {
      {{"Meadow/Arabic", "Boy/Arabic", "Boy/English"}, "Meadow/Arabic"},
      {{"Boy/Arabic", "Boy/English"}, "Boy/Arabic"},
      {{"Boy/English"}, "Boy/English"},
      {{"Meadow/English"}, ""},  // the other theme's default language is never tried
      {{}, ""},
  };
  UseMeadowInArabic();
  int n = 0;
  // The folders tried are Meadow/Arabic, Boy/Arabic and Boy/English, in that order, and the first
  // hit wins. In the second case, Star1 is missing from the first folder, so both links must
  // return Boy/Arabic/UI/Star1 although Boy/English has one too.
  for (const Case& c : cases) {
    // Each case has its own picture, so the cache of an earlier case plays no part.
    const std::string name = "Star" + std::to_string(n++);
    SCOPED_TRACE(name);
    for (const std::string& folder : c.present) WritePng(folder + "/UI/" + name);

    engine::LogCapture log;
    engine::Sprite* sprite = SpriteLink{{name, "UI/" + name}}.Load();
    engine::Texture* texture = TextureLink{{name, "UI/" + name}}.Load();
    const std::string expected = c.expected.empty() ? "" : c.expected + "/UI/" + name;
    EXPECT_EQ(sprite ? engine::Resources::PathOf(sprite) : "", expected);
    EXPECT_EQ(texture ? engine::Resources::PathOf(texture) : "", expected);
    EXPECT_TRUE(log.entries().empty()) << "a missing themed asset is not worth a log line";
  }
}

TEST_F(AssetLinkTest, SpriteIsPickedByNameAmongTheSpritesAtTheLocation) {
  WritePng("Boy/English/UI/Stars", 4, 2);
  WriteFile("Boy/English/UI/Stars.sprites.json",
            R"([{"name": "StarOff", "rect": [0, 0, 2, 2]}, {"name": "StarOn", "rect": [2, 0, 2, 2]}])");
  engine::Sprite* on = SpriteLink{{"StarOn", "UI/Stars"}}.Load();
  ASSERT_TRUE(on);
  EXPECT_EQ(on->name(), "StarOn");
  EXPECT_EQ(on->rect().x, 2);
  // A picture at the right path is not enough: with no sprite called Moon in it, the result is
  // null, not some other sprite. The extra parentheses keep the comma inside the braces from
  // splitting the macro's arguments.
  EXPECT_EQ((SpriteLink{{"Moon", "UI/Stars"}}.Load()), nullptr);
}

TEST_F(AssetLinkTest, ClipIsLookedUpUnderTheCurrentThemeAndLanguageOnly) {
  UseMeadowInArabic();
  // These are the two folders where a sprite would be found next, so a clip lookup that fell back
  // would return one of them.
  WriteWav("Boy/Arabic/Sounds/Tap", 80);
  WriteWav("Boy/English/Sounds/Tap", 80);
  engine::AudioClip* missing = AudioClipLink{{"Tap", "Sounds/Tap"}}.Load();
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->name(), "EmptyAudioClip");
  EXPECT_EQ(missing->samples(), 1);
  EXPECT_EQ(missing->channels(), 1);
  EXPECT_EQ(missing->frequency(), 1024);
  EXPECT_EQ((AudioClipLink{{"Other", "Sounds/Other"}}.Load()), missing) << "one silent clip, kept";

  // The same link now finds its file, so the earlier miss must not be remembered.
  WriteWav("Meadow/Arabic/Sounds/Tap", 80);
  engine::AudioClip* found = (AudioClipLink{{"Tap", "Sounds/Tap"}}.Load());
  EXPECT_EQ(engine::Resources::PathOf(found), "Meadow/Arabic/Sounds/Tap");
}

TEST_F(AssetLinkTest, AnotherKindIsRefusedOncePerLocationTried) {
  UseMeadowInArabic();
  engine::LogCapture log;
  // Refusing the type does not end the search, so one call logs the error again for each of the
  // three folders.
  EXPECT_EQ(AssetLink::GetAsset<engine::Font>("F", "Fonts/F", true, "", ""), nullptr);
  const auto errors = log.messages(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 3u) << "Meadow/Arabic, Boy/Arabic, Boy/English";
  EXPECT_EQ(errors[0], "Unhandled type : Font");
}

TEST(AssetLinkEquality, EqualNameAndPathOrTheSameLink) {
  const AssetLink a{"Star", "UI/Star"};
  const AssetLink same{"Star", "UI/Star"};
  const AssetLink otherName{"Moon", "UI/Star"};
  const AssetLink otherPath{"Star", "UI/Moon"};
  struct Case {
    const AssetLink* left;
    const AssetLink* right;
    bool equal;
  };
  const Case cases[] = {
      {&a, &a, true},          {&a, &same, true},    {&a, &otherName, false},
      {&a, &otherPath, false}, {&a, nullptr, false}, {nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    // Both orders are compared, which also puts the null pointer on the left.
    EXPECT_EQ(AssetLink::Equals(c.left, c.right), c.equal);
    EXPECT_EQ(AssetLink::Equals(c.right, c.left), c.equal);
  }
}

}  // namespace
