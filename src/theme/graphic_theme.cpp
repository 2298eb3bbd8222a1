/*
 * Keeps the current theme in the settings store and tells the enabled themed graphics when it
 * changes. setCurrent writes the value and raises a shared event, and each listening graphic
 * answers by running its own doLoad. The language listener leads to the same reload. The rest
 * builds the placeholder texture and its sprites on first request and keeps them in function-level
 * statics.
 */
#include "src/theme/graphic_theme.h"

#include <random>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "src/util/utiles.h"

namespace hikaya {

namespace {
engine::Ref<engine::Texture>& PlaceholderTextureRef() {
  static engine::Ref<engine::Texture> texture;
  return texture;
}
engine::Ref<engine::Sprite>* PlaceholderSprites() {
  static engine::Ref<engine::Sprite> sprites[GraphicTheme::kPlaceholderCount];
  return sprites;
}
}  // namespace

std::string GraphicTheme::Current() {
  return engine::SettingsStore::Get().GetString(ThemePresKey, ThemeDefaultValue);
}

void GraphicTheme::setCurrent(const std::string& theme) {
  if (theme == Current()) return;
  auto& store = engine::SettingsStore::Get();
  // The value is stored before the event is raised, so a listener that calls Current already reads
  // the new theme.
  store.SetString(ThemePresKey, theme);
  // A theme chosen is kept even if the program does not get to exit cleanly.
  store.Save();
  OnThemeChanged().Invoke();
}

engine::UIEvent<>& GraphicTheme::OnThemeChanged() {
  static engine::UIEvent<> event;
  return event;
}

// Without a localization table the language part falls back to English.
std::string GraphicTheme::DefaultThemeAndLanguage() {
  const Localization* table = Localization::Instance();
  return std::string(ThemeDefaultValue) + "/" + LanguageName(table ? table->DefaultLanguage : Languages::English);
}

engine::Texture* GraphicTheme::PlaceholderTexture() {
  auto& texture = PlaceholderTextureRef();
  if (!texture) {
    auto* t = engine::Object::Create<engine::Texture>(4, 4, engine::TextureFormat::RGBA32, false);
    t->setName("ThemePlaceholder");
    t->setFilterMode(engine::FilterMode::Point);
    t->setHideFlags(engine::HideFlags::DontUnloadUnusedAsset);
    const uint8_t faint = 51;  // 0.2 of 255
    // Only the four texels with x and y of 0 or 1 are given a colour, and those are the ones the
    // placeholder sprites cut out.
    t->SetPixel(0, 0, {0, 255, 255, faint});
    t->SetPixel(1, 0, {255, 0, 255, faint});
    t->SetPixel(0, 1, {255, 255, 0, faint});
    t->SetPixel(1, 1, {255, 255, 255, faint});
    t->Apply(false);
    texture = t;
  }
  return texture.get();
}

engine::Sprite* GraphicTheme::PlaceholderSprite(int index) {
  if (index < 0 || index >= kPlaceholderCount) return nullptr;
  engine::Ref<engine::Sprite>* sprites = PlaceholderSprites();
  // Sprites over an old texture (from before an engine restart) are made again with it.
  if (!sprites[index] || sprites[index]->texture() != PlaceholderTexture()) {
    // The index counts along x first: 0 is texel (0, 0), 1 is (1, 0), 2 is (0, 1) and 3 is (1, 1).
    const float x = float(index % 2), y = float(index / 2);
    auto* sprite = engine::Sprite::Create(PlaceholderTexture(), {x, y, 1, 1}, {0.5f, 0.5f}, 100.0f,
                                          "ThemePlaceholder" + std::to_string(index));
    sprite->setHideFlags(engine::HideFlags::DontUnloadUnusedAsset);
    sprites[index] = sprite;
  }
  return sprites[index].get();
}

engine::Sprite* GraphicTheme::EmptySprite() {
  // The generator is seeded once and kept, so successive calls draw from one sequence.
  static std::mt19937 random{std::random_device{}()};
  return PlaceholderSprite(std::uniform_int_distribution<int>(0, kPlaceholderCount - 1)(random));
}

void GraphicTheme::doSwitchAll() {
  for (engine::SceneObject* object : engine::Engine::Get().AllSceneObjects())
    for (GraphicTheme* themed : object->GetComponents<GraphicTheme>()) themed->doLoad();
}

void GraphicTheme::RecordUndo() const { UTILES::setDirty(this); }

void GraphicTheme::OnEnable() {
  // Loading first picks up a theme or language change that happened while the component was
  // disabled and not listening.
  doLoad();
  languageListener_.Listen(this, &GraphicTheme::onThemeChanged);
  if (!listeningToTheme_) {
    // The listener holds a reference instead of a bare pointer and tests it at each call, so it
    // does nothing once the reference yields null.
    engine::Ref<GraphicTheme> self(this);
    themeListener_ = OnThemeChanged().AddListener(
        [self] {
          if (GraphicTheme* themed = self.get()) themed->onThemeChanged();
        },
        this);
    listeningToTheme_ = true;
  }
}

// Clearing the flag lets the next OnEnable register again; while it is set, a second OnEnable adds
// no further theme listener.
void GraphicTheme::OnDisable() {
  languageListener_.Stop();
  if (listeningToTheme_) OnThemeChanged().RemoveListener(themeListener_);
  listeningToTheme_ = false;
}

HIKAYA_REFLECT(GraphicTheme, engine::Behaviour) {
  kind.property("Current", &GraphicTheme::Current, &GraphicTheme::setCurrent)
      .method("doLoad", &GraphicTheme::doLoad)
      .method("doClean", &GraphicTheme::doClean);
}

}  // namespace hikaya
