#include "engine/reflect/resources.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/file_io.h"
#include "engine/platform/json.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/reflect/data_file.h"
#include "engine/reflect/registry.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct LoaderEntry {
  const std::type_info* kind;
  std::string extension;  // lower case, with the dot
  Resources::Loader load;
};

struct CacheEntry {
  std::string path;  // resource path, no extension
  std::string extension;
  const std::type_info* loaderKind;
  Ref<Object> asset;
};

struct State {
  std::vector<LoaderEntry> loaders;
  // By resource path; every entry of a path is one asset a loader made from its files.
  std::unordered_map<std::string, std::vector<CacheEntry>> cache;
  std::unordered_map<const Object*, std::string> pathOf;  // checked against the entry's handle
  std::set<std::string> warned;                           // "<kind>|<path>": one warning each
  std::set<std::string> loading;  // files being loaded right now (a file that refers to itself)
  Ref<SceneObject> engineHolder;  // the running engine's template holder, to notice restarts
};

State& state() {
  static State s;
  return s;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::string KindName(const std::type_info& kind) {
  if (const KindInfo* k = Registry::Find(kind)) return k->name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(kind.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : kind.name();
  if (name.rfind("engine::", 0) == 0) name = name.substr(8);
  return name;
}

bool Matches(const LoaderEntry& loader, const std::type_info& requested) {
  return *loader.kind == requested || requested == typeid(Object) || *loader.kind == typeid(Object) ||
         Registry::IsA(*loader.kind, requested);
}

// The cached assets of one file, or the freshly loaded ones (then cached).
// `failed` is set when the file exists but gave nothing: its loader has logged why, so it
// is not also reported missing.
std::vector<Object*> AssetsOf(const LoaderEntry& loader, const std::string& path, bool& failed) {
  auto& s = state();
  std::vector<Object*> out;
  auto sameFile = [&](const CacheEntry& e) {
    return e.extension == loader.extension && *e.loaderKind == *loader.kind;
  };
  auto& entries = s.cache[path];
  for (auto& e : entries)
    if (sameFile(e))
      if (Object* o = e.asset.get()) out.push_back(o);
  if (!out.empty()) return out;
  std::erase_if(entries, sameFile);
  const std::string file = Resources::FilePath(path, loader.extension);
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return out;
  if (!s.loading.insert(file).second) {
    Debug::LogError("Resources: '" + path + loader.extension + "' refers to itself while loading");
    failed = true;
    return out;
  }
  std::vector<Object*> made;
  try {
    made = loader.load(file);
  } catch (const std::exception& e) {
    Debug::LogError("Resources: loading '" + path + loader.extension + "' failed: " + e.what());
  } catch (...) {
    Debug::LogError("Resources: loading '" + path + loader.extension + "' failed");
  }
  state().loading.erase(file);
  for (Object* o : made)
    if (o) {
      // Looked up again: the loader may have loaded other assets meanwhile.
      state().cache[path].push_back({path, loader.extension, loader.kind, Ref<Object>(o)});
      state().pathOf[o] = path;
      out.push_back(o);
    }
  if (out.empty()) failed = true;
  return out;
}

// The asset itself when it is of the kind; for a template asked for a component kind, the
// template root's first component of that kind (a field typed Ref<BookPage> names a
// template by its path).
Object* Fit(Object* o, Resources::Caster cast) {
  if (cast(o)) return o;
  if (auto* so = dynamic_cast<SceneObject*>(o))
    for (auto& c : so->components())
      if (cast(c.get())) return c.get();
  return nullptr;
}

// Does anything besides the cache hold a handle to the asset? A template counts as used
// while anything refers to its root or to any object or component inside it (references
// between its own parts included: unloading a template too early would empty the fields
// that name it, keeping one too long only costs memory).
bool InUse(Object* asset) {
  auto held = [](const Object* o, long own) { return o->liveness().use_count() > own; };
  auto* root = dynamic_cast<SceneObject*>(asset);
  if (!root) return held(asset, 2);  // the object's own block and the cache's handle
  std::vector<const SceneObject*> stack{root};
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    if (held(o, o == root ? 2 : 1)) return true;
    for (auto& c : o->components())
      if (held(c.get(), 1)) return true;
    for (auto& child : o->children()) stack.push_back(child.get());
  }
  return false;
}

// A restarted engine (tests do it for every case) starts with an empty cache and warns
// about missing assets afresh.
void FollowEngine() {
  auto& s = state();
  SceneObject* holder = Engine::Get().templateHolder();
  if (s.engineHolder.get() == holder && holder) return;
  s.cache.clear();
  s.pathOf.clear();
  s.warned.clear();
  s.engineHolder = holder;
}

void WarnMissing(const std::type_info& kind, const std::string& path) {
  const std::string name = KindName(kind);
  if (state().warned.insert(name + "|" + path).second)
    Debug::LogWarning("Resources: no " + name + " at '" + path + "'");
}

// ".json" in the resource folder: data assets ("kind") and templates ("object"/"objects").
// Arrays are other subsystems' sidecar lists, not assets.
std::vector<Object*> LoadJson(const std::string& file) {
  std::string error;
  auto text = FileIO::ReadFile(file, &error);
  if (!text) {
    Debug::LogError("Resources: " + error);
    return {};
  }
  const std::string root = Paths::ResourcesPath();
  std::string source = file;
  if (source.rfind(root, 0) == 0)
    source = source.substr(root.size() + (root.empty() || root.back() == '/' ? 0 : 1));
  rapidjson::Document doc;
  if (!Json::Parse(*text, doc, source, &error)) {
    Debug::LogError("Resources: " + error);
    return {};
  }
  if (doc.IsArray()) return {};
  if (doc.IsObject() && doc.HasMember("kind")) {
    Object* asset = DataFile::LoadAsset(*text, source, fs::path(file).stem().string(), &error);
    if (!asset) {
      Debug::LogError("Resources: " + error);
      return {};
    }
    return {asset};
  }
  SceneObject* holder = Engine::Get().templateHolder();
  std::vector<SceneObject*> roots =
      DataFile::LoadObjects(*text, source, holder ? holder->transform() : nullptr, &error);
  if (roots.empty()) {
    if (!error.empty()) Debug::LogError("Resources: " + error);
    return {};
  }
  return std::vector<Object*>(roots.begin(), roots.end());
}

[[maybe_unused]] const bool g_jsonRegistered =
    (Resources::RegisterLoader(typeid(Object), ".json", &LoadJson), true);

}  // namespace

bool Resources::IsSafePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string Resources::FilePath(const std::string& path, const std::string& extension) {
  if (!IsSafePath(path)) return {};
  return (fs::path(Paths::ResourcesPath()) / (path + extension)).string();
}

void Resources::RegisterLoader(const std::type_info& kind, const std::string& extension, Loader loader) {
  auto& loaders = state().loaders;
  const std::string ext = Lower(extension);
  for (auto& l : loaders)
    if (*l.kind == kind && l.extension == ext) {
      l.load = std::move(loader);
      return;
    }
  loaders.push_back({&kind, ext, std::move(loader)});
}

Object* Resources::LoadKind(const std::type_info& kind, const std::string& path, Caster cast) {
  if (!IsSafePath(path)) {
    Debug::LogWarning("Resources: refused the path '" + path + "': it must stay inside the resource folder");
    return nullptr;
  }
  if (!Engine::IsRunning()) {
    Debug::LogError("Resources: '" + path + "' cannot be loaded before Engine::Init");
    return nullptr;
  }
  FollowEngine();
  // Copy: a loader may register another loader or load other assets meanwhile.
  const std::vector<LoaderEntry> loaders = state().loaders;
  bool failed = false;
  for (const LoaderEntry& loader : loaders) {
    if (!Matches(loader, kind)) continue;
    for (Object* o : AssetsOf(loader, path, failed))
      if (Object* fit = Fit(o, cast)) return fit;
  }
  if (!failed) WarnMissing(kind, path);
  return nullptr;
}

std::vector<Object*> Resources::LoadAllKind(const std::type_info& kind, const std::string& path,
                                            Caster cast) {
  std::vector<Object*> out;
  if (!path.empty() && !IsSafePath(path)) {
    Debug::LogWarning("Resources: refused the path '" + path + "': it must stay inside the resource folder");
    return out;
  }
  if (!Engine::IsRunning()) return out;
  FollowEngine();
  const std::vector<LoaderEntry> loaders = state().loaders;
  auto take = [&](const LoaderEntry& loader, const std::string& resourcePath) {
    bool failed = false;
    for (Object* o : AssetsOf(loader, resourcePath, failed))
      if (Object* fit = Fit(o, cast); fit && std::find(out.begin(), out.end(), fit) == out.end())
        out.push_back(fit);
  };
  // A path that names a file: that file's assets.
  std::error_code ec;
  bool named = false;
  if (!path.empty())
    for (const LoaderEntry& loader : loaders)
      if (Matches(loader, kind) && fs::is_regular_file(FilePath(path, loader.extension), ec)) {
        named = true;
        take(loader, path);
      }
  if (named) return out;
  // Else a folder: every file below it, by path.
  const fs::path root = fs::path(Paths::ResourcesPath());
  const fs::path folder = path.empty() ? root : root / path;
  if (!fs::is_directory(folder, ec)) return out;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string ext = Lower(file.extension().string());
    fs::path relative = fs::relative(file, root, ec);
    if (ec) continue;
    relative.replace_extension();
    const std::string resourcePath = relative.generic_string();
    if (!IsSafePath(resourcePath)) continue;
    for (const LoaderEntry& loader : loaders)
      if (loader.extension == ext && Matches(loader, kind)) take(loader, resourcePath);
  }
  return out;
}

int Resources::UnloadUnusedAssets() {
  auto& s = state();
  int destroyed = 0;
  // Unloading a sprite can leave its texture unused: repeat until nothing more goes.
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<Object*> unused;
    for (auto it = s.cache.begin(); it != s.cache.end();) {
      std::erase_if(it->second, [](const CacheEntry& e) { return !e.asset; });
      for (auto& e : it->second) {
        Object* o = e.asset.get();
        if (hasFlag(o->hideFlags(), HideFlags::DontUnloadUnusedAsset)) continue;
        if (!InUse(o)) unused.push_back(o);
      }
      it = it->second.empty() ? s.cache.erase(it) : std::next(it);
    }
    for (Object* o : unused) {
      if (auto p = s.pathOf.find(o); p != s.pathOf.end()) {
        if (auto c = s.cache.find(p->second); c != s.cache.end())
          std::erase_if(c->second, [&](const CacheEntry& e) { return e.asset.get() == o; });
        s.pathOf.erase(p);
      }
      Object::DestroyImmediate(o);
      ++destroyed;
      changed = true;
    }
  }
  // Entries of assets destroyed by other means go too.
  std::erase_if(s.pathOf, [&](const auto& entry) {
    auto c = s.cache.find(entry.second);
    if (c == s.cache.end()) return true;
    for (auto& e : c->second)
      if (e.asset.get() == entry.first) return false;
    return true;
  });
  return destroyed;
}

namespace {
std::string ExactPath(const Object* asset) {
  auto& s = state();
  auto p = s.pathOf.find(asset);
  if (p == s.pathOf.end()) return {};
  // The address may belong to a newer object than the one cached: the handle tells.
  if (auto c = s.cache.find(p->second); c != s.cache.end())
    for (auto& e : c->second)
      if (e.asset.get() == asset) return p->second;
  return {};
}
}  // namespace

bool Resources::IsCached(const Object* asset) { return asset && !ExactPath(asset).empty(); }

std::string Resources::PathOf(const Object* asset) {
  if (!asset) return {};
  std::string path = ExactPath(asset);
  // A component of a template's root stands for its template.
  if (auto* c = dynamic_cast<const Component*>(asset); path.empty() && c && c->gameObject())
    path = ExactPath(c->gameObject());
  return path;
}

void Resources::ClearCache() {
  state().cache.clear();
  state().pathOf.clear();
  state().engineHolder.reset();
  state().warned.clear();
}

}  // namespace engine
