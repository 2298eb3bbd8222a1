#include "engine/platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "engine/platform/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct PathState {
  std::mutex mutex;
  std::string resourcesOverride;
  std::string dataOverride;
};

PathState& state() {
  static PathState s;
  return s;
}

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string homeDir() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

std::string normal(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  std::string out = (ec ? p : absolute).lexically_normal().string();
  // "dir/" and "dir" are the same folder; keep one spelling so paths compare equal.
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool isDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

Paths::Sources sourcesFor(const std::string& commandLine, const char* envName) {
  Paths::Sources s;
  s.commandLine = commandLine;
  s.environment = env(envName);
  s.executableDir = Paths::ExecutableDir();
  s.buildTree = Paths::BuildTreeResources();
  s.xdgDataHome = env("XDG_DATA_HOME");
  s.home = homeDir();
  return s;
}

}  // namespace

std::string Paths::ResolveResources(const Sources& sources) {
  if (!sources.commandLine.empty()) return normal(sources.commandLine);
  if (!sources.environment.empty()) return normal(sources.environment);
  // An installed binary sits in <prefix>/bin with the resources in <prefix>/share/hikaya, or
  // one level up, or right beside it; a binary in the build tree (main/hikaya) finds the
  // build tree's copy one level up as well. Tests, deeper in the tree, fall back to the
  // build tree's copy.
  if (!sources.executableDir.empty()) {
    fs::path exe(sources.executableDir);
    if (isDir(exe / ".." / "share" / "hikaya" / "resources"))
      return normal(exe / ".." / "share" / "hikaya" / "resources");
    if (isDir(exe / ".." / "resources")) return normal(exe / ".." / "resources");
    if (isDir(exe / "resources")) return normal(exe / "resources");
  }
  if (!sources.buildTree.empty() && isDir(sources.buildTree)) return normal(sources.buildTree);
  // Nothing found: still an answer, so that every asset loads as none with a clear path in
  // the error instead of the program stopping.
  fs::path exe = sources.executableDir.empty() ? fs::path(".") : fs::path(sources.executableDir);
  return normal(exe / "resources");
}

std::string Paths::ResolveDataDir(const Sources& sources) {
  if (!sources.commandLine.empty()) return normal(sources.commandLine);
  if (!sources.environment.empty()) return normal(sources.environment);
  fs::path base;
  if (!sources.xdgDataHome.empty() && fs::path(sources.xdgDataHome).is_absolute())
    base = sources.xdgDataHome;
  else if (!sources.home.empty())
    base = fs::path(sources.home) / ".local" / "share";
  else
    base = fs::temp_directory_path();  // no home at all (a bare container): still somewhere writable
  return normal(base / "hikaya");
}

std::string Paths::BuildTreeResources() {
#ifdef HIKAYA_BUILD_RESOURCES
  return HIKAYA_BUILD_RESOURCES;
#else
  return {};
#endif
}

std::string Paths::ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

void Paths::SetResourcesOverride(const std::string& dir) {
  std::lock_guard lock(state().mutex);
  state().resourcesOverride = dir;
}

void Paths::SetDataDirOverride(const std::string& dir) {
  std::lock_guard lock(state().mutex);
  state().dataOverride = dir;
}

std::string Paths::ResourcesPath() {
  std::string commandLine;
  {
    std::lock_guard lock(state().mutex);
    commandLine = state().resourcesOverride;
  }
  return ResolveResources(sourcesFor(commandLine, "HIKAYA_RESOURCES"));
}

std::string Paths::PersistentDataPath() {
  std::string commandLine;
  {
    std::lock_guard lock(state().mutex);
    commandLine = state().dataOverride;
  }
  std::string dir = ResolveDataDir(sourcesFor(commandLine, "HIKAYA_DATA_DIR"));
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) Debug::LogError("PATHS: cannot create the data folder " + dir + ": " + ec.message());
  }
  return dir;
}

}  // namespace engine
