#pragma once
// Asset links: a themed asset named by a name and a path below the theme and language
// folders of the resource folder, "<theme>/<language>/<path>", resolved when it is needed.
//
//   SpriteLink star{"StarOn", "UI/StarOn"};
//   image->setSprite(star.Load());   // Meadow/Arabic/UI/StarOn, else Boy/Arabic/..., else Boy/English/...
//
// Sprites and textures fall back to the default theme "Boy" in the current language, then
// in the default language; a clip is looked up under the current theme and language only
// and comes out as the silent "EmptyAudioClip" when it is missing there. A sprite is the
// first one named `name` among the sprites stored at the location (an image without a
// sidecar list is one sprite named like its file). A missing asset is none, without a
// log line: themes need not carry every picture.

#include <string>
#include <typeinfo>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace hikaya {

struct AssetLink {
  std::string name;  // picks a sprite by name
  std::string path;  // below "<theme>/<language>/"

  // themeName (empty: the current theme) / language (empty: the current language) / path.
  static std::string getThemedLocation(const std::string& name, const std::string& path,
                                       const std::string& themeName, const std::string& language);

  // The asset of kind T at the themed location, with the fallbacks when `fallback` is set.
  // Kinds other than sprite, texture and audio clip log "Unhandled type : <kind>" and give none.
  template <class T>
  static T* GetAsset(const std::string& name, const std::string& path, bool fallback,
                     const std::string& themeName, const std::string& language) {
    return dynamic_cast<T*>(GetAssetOfKind(typeid(T), name, path, fallback, themeName, language));
  }
  // GetAsset with this link, under the current theme and language.
  template <class T>
  T* Load(bool fallback) const {
    return GetAsset<T>(name, path, fallback, "", "");
  }

  // Same name and same path.
  friend bool operator==(const AssetLink& a, const AssetLink& b) { return a.name == b.name && a.path == b.path; }
  // The same link, or two links that exist and are equal; none equals only none.
  static bool Equals(const AssetLink* a, const AssetLink* b) { return a == b || (a && b && *a == *b); }

  static engine::Object* GetAssetOfKind(const std::type_info& kind, const std::string& name,
                                        const std::string& path, bool fallback, const std::string& themeName,
                                        const std::string& language);
};

struct SpriteLink : AssetLink {
  engine::Sprite* Load() const { return AssetLink::Load<engine::Sprite>(true); }
};

struct TextureLink : AssetLink {
  engine::Texture* Load() const { return AssetLink::Load<engine::Texture>(true); }
};

struct AudioClipLink : AssetLink {
  static constexpr const char* kEmptyClipName = "EmptyAudioClip";
  // Never none: the silent clip when nothing is found.
  engine::AudioClip* Load() const;
  // The silent clip (1 sample, 1 channel, 1024 per second), made on first use and kept.
  static engine::AudioClip* EmptyClip();
};

}  // namespace hikaya
