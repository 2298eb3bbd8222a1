/*
 * Turns an asset link into a loaded sprite, texture or clip by building a theme and language
 * location and looking there. The typed Load calls of the links all reach GetAssetOfKind, which
 * dispatches on the kind and, when allowed, calls itself with the default theme for the fallbacks.
 * Empty theme and language arguments stand for the current ones and are filled in at each lookup,
 * so the same link can give another asset after a switch. AudioClipLink replaces a missing clip
 * with one shared silent clip.
 */
#include "src/theme/asset_link.h"

#include <filesystem>
#include <initializer_list>

#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "src/books/languages.h"
#include "src/localization/localization.h"
#include "src/theme/graphic_theme.h"

namespace hikaya {

namespace {

// English stands in while there is no Localization instance, so a location can still be built.
std::string CurrentLanguageName() {
  const Localization* table = Localization::Instance();
  return LanguageName(table ? table->CurrentLanguage() : Languages::English);
}

std::string DefaultLanguageName() {
  const Localization* table = Localization::Instance();
  return LanguageName(table ? table->DefaultLanguage : Languages::English);
}

// Asked before loading, so that a location a theme does not carry costs no warning: the
// fallbacks look in several places on purpose.
bool AnyFile(const std::string& location, std::initializer_list<const char*> extensions) {
  // With an error code, is_regular_file reports a failure as false instead of throwing, so an
  // unreadable location counts as absent.
  std::error_code ec;
  for (const char* ext : extensions) {
    const std::string file = engine::Resources::FilePath(location, ext);
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return true;
  }
  return false;
}

// For a kind the registry does not know, the log gets the compiler's own type name, which may be
// hard to read.
std::string KindName(const std::type_info& kind) {
  const engine::KindInfo* info = engine::Registry::Find(kind);
  return info ? info->name() : kind.name();
}

}  // namespace

// The name plays no part in the location; it only selects among the sprites found there.
std::string AssetLink::getThemedLocation(const std::string& /*name*/, const std::string& path,
                                         const std::string& themeName, const std::string& language) {
  const std::string theme = themeName.empty() ? GraphicTheme::Current() : themeName;
  const std::string lang = language.empty() ? CurrentLanguageName() : language;
  return theme + "/" + lang + "/" + path;
}

engine::Object* AssetLink::GetAssetOfKind(const std::type_info& kind, const std::string& name,
                                          const std::string& path, bool fallback, const std::string& themeName,
                                          const std::string& language) {
  // An unset link names no asset; its location would be a whole theme folder.
  if (path.empty()) return nullptr;
  const std::string location = getThemedLocation(name, path, themeName, language);
  engine::Object* found = nullptr;
  if (kind == typeid(engine::Sprite)) {
    // Loads the sprites at the location and keeps the first with a matching name. A location that
    // has sprites but none of that name counts as a miss and goes on to the fallbacks.
    for (engine::Sprite* sprite : engine::Resources::LoadAll<engine::Sprite>(location))
      if (sprite->name() == name) {
        found = sprite;
        break;
      }
  } else if (kind == typeid(engine::Texture)) {
    if (AnyFile(location, {".png", ".jpg", ".jpeg"})) found = engine::Resources::Load<engine::Texture>(location);
  } else if (kind == typeid(engine::AudioClip)) {
    if (AnyFile(location, {".wav", ".ogg"})) found = engine::Resources::Load<engine::AudioClip>(location);
  } else {
    engine::Debug::LogError("Unhandled type : " + KindName(kind));
  }
  if (found) return found;

  // This ends the recursion: both calls below pass the default theme, so each of them tries one
  // location and returns here, even though it passes fallback as true.
  if (!fallback || themeName == GraphicTheme::ThemeDefaultValue) return nullptr;
  // The empty language means the current one. For a link loaded under Meadow in Arabic this call
  // tries Boy/Arabic, and the last return tries the default language, such as Boy/English.
  if (engine::Object* inDefaultTheme =
          GetAssetOfKind(kind, name, path, true, GraphicTheme::ThemeDefaultValue, ""))
    return inDefaultTheme;
  const std::string defaultLanguage = DefaultLanguageName();
  if (language == defaultLanguage) return nullptr;
  return GetAssetOfKind(kind, name, path, true, GraphicTheme::ThemeDefaultValue, defaultLanguage);
}

// Passing false skips the fallbacks, so a clip missing under the current theme and language
// becomes silence, not the default language's speech.
engine::AudioClip* AudioClipLink::Load() const {
  engine::AudioClip* clip = AssetLink::Load<engine::AudioClip>(false);
  return clip ? clip : EmptyClip();
}

engine::AudioClip* AudioClipLink::EmptyClip() {
  static engine::Ref<engine::AudioClip> empty;
  if (!empty) {
    // One sample at 1024 per second lasts just under a millisecond. The flag set next exempts the
    // clip from the unloading of unused assets; should the reference still become empty, the next
    // call makes a new clip.
    engine::AudioClip* clip = engine::AudioClip::Create(kEmptyClipName, 1, 1, 1024, false);
    clip->setHideFlags(engine::HideFlags::DontUnloadUnusedAsset);
    empty = clip;
  }
  return empty.get();
}

// The derived links are records of their own so that a field says which kind it resolves;
// their members are the base's.
HIKAYA_REFLECT_RECORD(AssetLink) { kind.field("name", &AssetLink::name).field("path", &AssetLink::path); }
HIKAYA_REFLECT_RECORD(SpriteLink) {
  // The members are declared in the base, so even &SpriteLink::name has the type of a pointer to
  // an AssetLink member; the cast makes it one of SpriteLink. The two records below do the same.
  kind.field("name", static_cast<std::string SpriteLink::*>(&AssetLink::name))
      .field("path", static_cast<std::string SpriteLink::*>(&AssetLink::path));
}
HIKAYA_REFLECT_RECORD(TextureLink) {
  kind.field("name", static_cast<std::string TextureLink::*>(&AssetLink::name))
      .field("path", static_cast<std::string TextureLink::*>(&AssetLink::path));
}
HIKAYA_REFLECT_RECORD(AudioClipLink) {
  kind.field("name", static_cast<std::string AudioClipLink::*>(&AssetLink::name))
      .field("path", static_cast<std::string AudioClipLink::*>(&AssetLink::path));
}

}  // namespace hikaya
