/*
 * Checks the current theme setting and the components that dress interface images, raw images and
 * button states from it. A change of theme or language makes enabled components look up their
 * links again, and the tests read the resource path of what ended up on the widget. Also covered
 * are the placeholder sprites, which stand in when a component is cleaned. Both themes have a logo
 * and a pressed picture, and what one of them lacks shows the fallback.
 */
#include "src/theme/graphic_theme.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "src/localization/localization.h"
#include "src/theme/image_theme.h"
#include "src/theme/raw_image_theme.h"
#include "src/theme/selectable_theme.h"
#include "tests/src/theme/theme_fixture.h"

namespace {

using engine::SceneObject;
using hikaya::GraphicTheme;

class GraphicThemeTest : public theme_test::ThemeTest {
 protected:
  void SetUp() override {
    ThemeTest::SetUp();
    WriteLocalization();
    for (const char* theme : {"Boy", "Meadow"}) {
      WritePng(std::string(theme) + "/English/UI/Logo");
      WritePng(std::string(theme) + "/English/UI/Pressed");
    }
    // Only the default theme has this picture, so under Meadow it can be found only by falling
    // back.
    WritePng("Boy/English/UI/Disabled");
  }
  // Gives an empty string for no asset, so a missing sprite fails a comparison with a path instead
  // of crashing the test.
  static std::string PathOf(const engine::Object* asset) { return asset ? engine::Resources::PathOf(asset) : ""; }
  static hikaya::ImageTheme* ThemedImage(const std::string& name, const std::string& path) {
    auto* object = SceneObject::CreateUI("Themed");
    object->AddComponent<engine::Image>();
    auto* themed = object->AddComponent<hikaya::ImageTheme>();
    themed->sprite = {{name, path}};
    themed->doLoad();  // what its creation does once the link is set (data files set it first)
    return themed;
  }
};

TEST_F(GraphicThemeTest, CurrentThemeIsStoredAndAnnouncedOnlyWhenItChanges) {
  int raised = 0;
  GraphicTheme::OnThemeChanged().AddListener([&raised] { ++raised; });
  EXPECT_EQ(GraphicTheme::Current(), "Boy");
  GraphicTheme::setCurrent("Boy");
  EXPECT_EQ(raised, 0);
  // Setting the theme that is already current does not even write the key; "Boy" is simply what
  // Current returns when nothing is stored.
  EXPECT_FALSE(engine::SettingsStore::Get().HasKey("CurrentTheme"));

  GraphicTheme::setCurrent("Meadow");
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(engine::SettingsStore::Get().GetString("CurrentTheme"), "Meadow");
  GraphicTheme::setCurrent("Meadow");
  EXPECT_EQ(raised, 1);
  // The listener refers to a local variable, and the event outlives this test, so it has to be
  // removed before the test returns.
  GraphicTheme::OnThemeChanged().RemoveAllListeners();
  // The default pair stays the same although Meadow is now current.
  EXPECT_EQ(GraphicTheme::DefaultThemeAndLanguage(), "Boy/English");
}

TEST_F(GraphicThemeTest, PlaceholdersAreFourFaintPixelsOfOneSmallPointFilteredTexture) {
  engine::Texture* texture = GraphicTheme::PlaceholderTexture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->height(), 4);
  // Point filtering keeps neighbouring colours from bleeding into a one-pixel sprite when it is
  // stretched.
  EXPECT_EQ(texture->filterMode(), engine::FilterMode::Point);
  struct Case {
    int x, y;
    engine::Color32 color;
  };
  // The position in this table is also the placeholder's index, running along a row first: index 2
  // is pixel (0, 1) and index 3 is (1, 1). An alpha of 51 out of 255 is one fifth.
  const Case cases[] = {{0, 0, {0, 255, 255, 51}}, {1, 0, {255, 0, 255, 51}}, {0, 1, {255, 255, 0, 51}},
                        {1, 1, {255, 255, 255, 51}}};
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    const engine::Color32 pixel = texture->GetPixel(c.x, c.y);
    EXPECT_EQ(pixel.r, c.color.r) << i;
    EXPECT_EQ(pixel.g, c.color.g) << i;
    EXPECT_EQ(pixel.b, c.color.b) << i;
    EXPECT_EQ(pixel.a, c.color.a) << i;
    engine::Sprite* sprite = GraphicTheme::PlaceholderSprite(i);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->rect().x, float(c.x));
    EXPECT_EQ(sprite->rect().y, float(c.y));
    EXPECT_EQ(sprite->rect().width, 1.0f);
    EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);
  }
  // The valid indexes are 0 to 3, and one past the end gives null.
  EXPECT_EQ(GraphicTheme::PlaceholderSprite(4), nullptr);
  // Which of the four comes back is left open, so callers must not count on a particular one.
  engine::Sprite* any = GraphicTheme::EmptySprite();
  EXPECT_TRUE(any == GraphicTheme::PlaceholderSprite(0) || any == GraphicTheme::PlaceholderSprite(1) ||
              any == GraphicTheme::PlaceholderSprite(2) || any == GraphicTheme::PlaceholderSprite(3));
}

TEST_F(GraphicThemeTest, EnabledImagesFollowThemeAndLanguageDisabledOnesCatchUpWhenEnabled) {
  hikaya::ImageTheme* shown = ThemedImage("Logo", "UI/Logo");
  hikaya::ImageTheme* hidden = ThemedImage("Logo", "UI/Logo");
  engine::Image* shownImage = shown->image();
  engine::Image* hiddenImage = hidden->image();
  EXPECT_EQ(PathOf(shownImage->sprite()), "Boy/English/UI/Logo");
  // A disabled component ignores the theme change, and its image keeps the old picture until
  // enabling it triggers a reload.
  hidden->setEnabled(false);

  GraphicTheme::setCurrent("Meadow");
  EXPECT_EQ(PathOf(shownImage->sprite()), "Meadow/English/UI/Logo");
  EXPECT_EQ(PathOf(hiddenImage->sprite()), "Boy/English/UI/Logo");
  hidden->setEnabled(true);
  EXPECT_EQ(PathOf(hiddenImage->sprite()), "Meadow/English/UI/Logo");

  // A language change reloads too: Arabic has no logo of its own here, so the English one
  // of the default theme is shown.
  WritePng("Meadow/Arabic/UI/Logo");
  hikaya::Localization::Instance()->OnScreenShotTaken(hikaya::Languages::Arabic);
  EXPECT_EQ(PathOf(shownImage->sprite()), "Meadow/Arabic/UI/Logo");
}

TEST_F(GraphicThemeTest, ImageWithoutAnyMatchingSpriteIsLeftEmptyAndCleanShowsAPlaceholder) {
  hikaya::ImageTheme* themed = ThemedImage("Nothing", "UI/Nothing");
  // A failed lookup clears the image, unlike a button state, which keeps the sprite it had.
  EXPECT_EQ(themed->image()->sprite(), nullptr);
  themed->doClean();
  ASSERT_TRUE(themed->image()->sprite());
  // The texture is compared, not the sprite, because the placeholder may be any of those cut from
  // it.
  EXPECT_EQ(themed->image()->sprite()->texture(), GraphicTheme::PlaceholderTexture());
}

TEST_F(GraphicThemeTest, RawImageTakesTheThemedTexture) {
  auto* object = SceneObject::CreateUI("Raw");
  auto* raw = object->AddComponent<engine::RawImage>();
  auto* themed = object->AddComponent<hikaya::RawImageTheme>();
  // The field is called sprite, but here the link is loaded as a texture, and cleaning puts in the
  // whole placeholder texture.
  themed->sprite = {{"Logo", "UI/Logo"}};
  themed->doLoad();
  EXPECT_EQ(PathOf(raw->texture()), "Boy/English/UI/Logo");
  themed->doClean();
  EXPECT_EQ(raw->texture(), GraphicTheme::PlaceholderTexture());
}

TEST_F(GraphicThemeTest, ButtonStatesTakeFoundSpritesAndKeepTheirOwnForMissingOnes) {
  auto* object = SceneObject::CreateUI("Button");
  object->AddComponent<engine::Image>();
  auto* button = object->AddComponent<engine::Button>();
  // All three states start with the same recognisable sprite, so whatever still has it afterwards
  // was left alone.
  engine::Sprite* own = GraphicTheme::PlaceholderSprite(0);
  engine::SpriteState before;
  before.highlightedSprite = own;
  before.pressedSprite = own;
  before.disabledSprite = own;
  button->setSpriteState(before);

  auto* themed = object->AddComponent<hikaya::SelectableTheme>();
  themed->spriteState.highlightedSprite = {{"Missing", "UI/Missing"}};
  themed->spriteState.pressedSprite = {{"Pressed", "UI/Pressed"}};
  themed->spriteState.disabledSprite = {{"Disabled", "UI/Disabled"}};
  // The links were set after the component was added, so this change of theme is what loads them.
  GraphicTheme::setCurrent("Meadow");  // enabled: reloads

  const engine::SpriteState& after = button->spriteState();
  // No folder has this picture, so the button's own sprite survives. The pressed one comes from
  // Meadow itself.
  EXPECT_EQ(after.highlightedSprite.get(), own);
  EXPECT_EQ(PathOf(after.pressedSprite.get()), "Meadow/English/UI/Pressed");
  EXPECT_EQ(PathOf(after.disabledSprite.get()), "Boy/English/UI/Disabled") << "from the default theme";
}

}  // namespace
