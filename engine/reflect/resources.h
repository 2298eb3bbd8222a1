#pragma once
// The resource folder: assets loaded by path without extension, cached until unused.
//
//   Texture* cover = Resources::Load<Texture>("Books/en_1/0");     // Books/en_1/0.png
//   auto* books = Resources::Load<BooksCollection>("Books");       // Books.json, a data asset
//   SceneObject* sfx = Resources::Load<SceneObject>("SFXPlayer");  // SFXPlayer.json, a template
//   std::vector<Sprite*> stars = Resources::LoadAll<Sprite>("UI/Stars");
//
// Paths are relative to Paths::ResourcesPath(), use "/" and carry no extension. Paths that
// climb out of the folder ("..", absolute paths, backslashes) are refused: resource paths
// come from data files and must never reach files outside the resource folder.
//
// Loaders are registered per asset kind and file extension by the subsystem that owns the
// kind (textures and sprites by engine/render, audio clips by engine/audio), usually from a
// static initialiser:
//
//   static const bool registered = (Resources::RegisterLoader<Texture>(".png",
//       [](const std::string& file) -> std::vector<Object*> { ... }), true);
//
// A loader gets the absolute file path and returns the free-standing objects it created
// (Object::Create), usually one; a file that holds several (an image cut into sprites)
// returns them all. On failure it logs its own error and returns an empty list.
//
// This folder registers ".json" itself: a file with a "kind" is a data asset, a file with an
// "object" tree is a template, instantiated once, inactive, under the engine's template
// holder (see engine/reflect/README.md for the format). A JSON array is another subsystem's
// sidecar list, not an asset, and is passed over.
//
// Missing assets: Load returns null and logs one warning per path and kind
// ("Resources: no <Kind> at '<path>'"); it never stops the program. A file that exists but
// cannot be loaded gives its loader's error instead (a file that refers to itself while
// loading is one of those).
//
// Templates asked for a component kind (Load<BookPage>("Templates/Page"), or a data-file
// field typed Ref<BookPage>) give the template root's first component of that kind.
//
// Caching and unloading: every asset a loader returns is cached by its path until
// UnloadUnusedAssets(). An asset is in use while anything besides the cache holds a Ref to
// it (the use count of its liveness block); a template is in use while anything holds a Ref
// to any object or component inside it. A cached asset that only the cache refers to is
// destroyed by UnloadUnusedAssets, unless it carries HideFlags::DontUnloadUnusedAsset.
// Code that keeps an asset across frames therefore keeps a Ref<T>, as it should anyway.
// Objects that never came from a loader are not the cache's business and stay.
//
// Main thread only, like the engine's objects.

#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Resources {
 public:
  // Makes the objects of one file; absolute path in, created objects out.
  using Loader = std::function<std::vector<Object*>(const std::string& file)>;

  // Loading -----------------------------------------------------------------------------
  template <class T>
  static T* Load(const std::string& path) {
    return static_cast<T*>(LoadKind(typeid(T), path, &CastTo<T>));
  }
  // Every asset of kind T at `path`: the assets of the file named by `path` when there is
  // one, else of every file below the folder `path` (sub-folders included), ordered by
  // path. An empty result logs nothing.
  template <class T>
  static std::vector<T*> LoadAll(const std::string& path) {
    std::vector<T*> out;
    for (Object* o : LoadAllKind(typeid(T), path, &CastTo<T>)) out.push_back(static_cast<T*>(o));
    return out;
  }

  // Loaders -----------------------------------------------------------------------------
  // `extension` includes the dot (".png"). Several kinds may share an extension (a PNG is
  // a Texture and a Sprite); Load<T> tries the loaders whose kind is T or derives from T
  // (derivation as the reflection registry knows it), in registration order. Registering the same kind and
  // extension again replaces it.
  template <class K>
  static void RegisterLoader(const std::string& extension, Loader loader) {
    RegisterLoader(typeid(K), extension, std::move(loader));
  }

  // Cache -------------------------------------------------------------------------------
  // Destroys cached assets that nothing but the cache refers to (see above). Also what
  // Engine::UnloadUnusedAssets calls. Returns how many were destroyed.
  static int UnloadUnusedAssets();
  // True when this very object is in the cache.
  static bool IsCached(const Object* asset);
  // The resource path an asset was loaded from (for a component of a template's root, the
  // template's); empty when it did not come from a loader.
  static std::string PathOf(const Object* asset);
  // Forgets the whole cache and the warnings given, without destroying anything. A new
  // engine (after Shutdown and Init) starts with an empty cache by itself.
  static void ClearCache();

  // The absolute file for a resource path and extension, or empty when the path is unsafe.
  static std::string FilePath(const std::string& path, const std::string& extension);
  // A resource path is relative, "/"-separated, without "." or ".." parts or backslashes.
  static bool IsSafePath(const std::string& path);

  // Type-erased forms behind the templates ------------------------------------------------
  using Caster = const void* (*)(const Object*);  // non-null when the object is of the kind
  static Object* LoadKind(const std::type_info& kind, const std::string& path, Caster cast);
  static std::vector<Object*> LoadAllKind(const std::type_info& kind, const std::string& path, Caster cast);
  // A loader registered for Object may make objects of any kind (data files name their
  // kind inside); its results are kept when they are of the requested kind.
  static void RegisterLoader(const std::type_info& kind, const std::string& extension, Loader loader);

 private:
  template <class T>
  static const void* CastTo(const Object* o) {
    return dynamic_cast<const T*>(o);
  }
};

}  // namespace engine
