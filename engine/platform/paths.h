#pragma once
// Where the program finds its read-only resources and keeps its per-user data.
//
// Each folder is chosen, first match wins, from:
//   1. the command line (main calls SetResourcesOverride / SetDataDirOverride),
//   2. the environment (HIKAYA_RESOURCES, HIKAYA_DATA_DIR),
//   3. the defaults: resources of the installed binary ("<exe dir>/../share/hikaya/resources",
//      else "<exe dir>/../resources", else "<exe dir>/resources"), else the build tree's copy (where the content generator
//      writes the sample books); data under the XDG data home ($XDG_DATA_HOME when it is
//      absolute, else ~/.local/share) in "hikaya".
// Relative folders given on the command line or in the environment are made absolute
// against the working folder at the time of the call.
// Safe to call from any thread.

#include <string>

namespace engine {

class Paths {
 public:
  // Resolved folders ---------------------------------------------------------------------
  static std::string ResourcesPath();
  // Created on first use (and again if it has been removed meanwhile); a folder that
  // cannot be created is logged and returned all the same.
  static std::string PersistentDataPath();
  // Folder of the running executable, from /proc/self/exe; empty if unknown.
  static std::string ExecutableDir();
  // The resource folder of the build tree this library was built in.
  static std::string BuildTreeResources();

  // Command-line overrides (empty text clears one) ------------------------------------------
  static void SetResourcesOverride(const std::string& dir);
  static void SetDataDirOverride(const std::string& dir);

  // The resolution itself, free of process state, so every rule can be tested --------------
  struct Sources {
    std::string commandLine;  // --resources / --data-dir value
    std::string environment;  // HIKAYA_RESOURCES / HIKAYA_DATA_DIR value
    std::string executableDir;
    std::string buildTree;    // the build tree's resource folder; empty in an installed build
    std::string xdgDataHome;  // $XDG_DATA_HOME; ignored unless absolute, as XDG says
    std::string home;         // $HOME
  };
  static std::string ResolveResources(const Sources& sources);
  static std::string ResolveDataDir(const Sources& sources);
};

}  // namespace engine
