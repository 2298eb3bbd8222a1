/*
 * Checks how the resource and data folders are chosen from an ordered set of sources: command
 * line, environment, executable folder, build tree, XDG data home and home folder. The Resolve
 * functions receive the sources as a value, so the tables can vary them without touching the
 * process. The last two tests use the real overrides and the environment, which are shared by the
 * whole process and have to be cleared afterwards.
 */
#include "engine/platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// A fake installation: <root>/bin holds the binary; which resource folders exist varies.
class PathsResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() / "bin");
    fs::create_directories(root() / "build" / "resources");
  }
  fs::path root() const { return dir_.path(); }
  // Expected paths are normalised, so they compare equal to results from which steps such as ".."
  // have been removed.
  std::string p(const fs::path& relative) const { return (root() / relative).lexically_normal().string(); }
  testing_support::ScratchDir dir_;
};

TEST_F(PathsResolution, ResourcesFollowTheOrderOfTheSources) {
  struct Case {
    const char* name;
    std::vector<const char*> folders;  // created before resolving
    Paths::Sources sources;            // paths relative to root, made absolute below
    const char* expected;
  };
  // "cli" and "env" are never created, so a folder named explicitly is taken without asking
  // whether it exists. The folders around the binary are passed over when missing, except in the
  // row where nothing is found, which still names bin/resources.
  const Case cases[] = {
      {"command line wins",
       {"resources", "bin/resources"},
       {"cli", "env", "bin", "build/resources", "", ""},
       "cli"},
      {"then the environment", {"resources"}, {"", "env", "bin", "build/resources", "", ""}, "env"},
      {"then the installed share folder",
       {"share/hikaya/resources", "resources", "bin/resources"},
       {"", "", "bin", "build/resources", "", ""},
       "share/hikaya/resources"},
      {"then beside the bin folder",
       {"resources", "bin/resources"},
       {"", "", "bin", "build/resources", "", ""},
       "resources"},
      {"then beside the binary",
       {"bin/resources"},
       {"", "", "bin", "build/resources", "", ""},
       "bin/resources"},
      {"then the build tree", {}, {"", "", "bin", "build/resources", "", ""}, "build/resources"},
      {"nothing found still names a folder", {}, {"", "", "bin", "", "", ""}, "bin/resources"},
      {"trailing slashes are dropped", {}, {"cli/", "", "bin", "", "", ""}, "cli"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Folders of earlier rows have to go: a leftover share/hikaya/resources would win in the rows
    // that follow it. build/resources stays for all rows.
    fs::remove_all(root() / "share");
    fs::remove_all(root() / "resources");
    fs::remove_all(root() / "bin" / "resources");
    for (const char* folder : c.folders) fs::create_directories(root() / folder);
    // Empty means that a source is not given. Joined to the root it would become the root folder
    // and count as given.
    auto abs = [&](const std::string& s) { return s.empty() ? s : (root() / s).string(); };
    Paths::Sources s{abs(c.sources.commandLine),
                     abs(c.sources.environment),
                     abs(c.sources.executableDir),
                     abs(c.sources.buildTree),
                     "",
                     ""};
    EXPECT_EQ(Paths::ResolveResources(s), p(c.expected));
  }
}

TEST(Paths, DataFolderFollowsTheOrderOfTheSources) {
  struct Case {
    const char* name;
    Paths::Sources sources;
    std::string expected;
  };
  // Results are compared as text, so /xdg and /home/u need not exist. "hikaya" is added below the
  // shared XDG and home locations but not to a folder that was named explicitly.
  const Case cases[] = {
      {"command line wins", {"/tmp/cli", "/tmp/env", "", "", "/xdg", "/home/u"}, "/tmp/cli"},
      {"then the environment", {"", "/tmp/env", "", "", "/xdg", "/home/u"}, "/tmp/env"},
      {"then an absolute XDG data home", {"", "", "", "", "/xdg", "/home/u"}, "/xdg/hikaya"},
      {"a relative XDG data home is ignored",
       {"", "", "", "", "xdg", "/home/u"},
       "/home/u/.local/share/hikaya"},
      {"then the home folder", {"", "", "", "", "", "/home/u"}, "/home/u/.local/share/hikaya"},
      {"dots are resolved", {"/tmp/a/../b/./c", "", "", "", "", ""}, "/tmp/b/c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Paths::ResolveDataDir(c.sources), c.expected);
  }
}

TEST(Paths, RelativeFoldersAreMadeAbsolute) {
  Paths::Sources s;
  s.commandLine = "relative/data";
  EXPECT_EQ(Paths::ResolveDataDir(s), (fs::current_path() / "relative/data").lexically_normal().string());
}

TEST(Paths, TheDataFolderIsCreatedOnFirstUseAndAgainAfterRemoval) {
  testing_support::ScratchDir dir;
  const fs::path data = dir.path() / "nested" / "data";
  Paths::SetDataDirOverride(data.string());
  EXPECT_EQ(Paths::PersistentDataPath(), data.string());
  EXPECT_TRUE(fs::is_directory(data));
  fs::remove_all(data);
  // Called for its side effect: the folder is looked for again on this call, not assumed to exist
  // because it was created once.
  Paths::PersistentDataPath();
  EXPECT_TRUE(fs::is_directory(data));
  // An empty string clears the override, which would otherwise last into later tests.
  Paths::SetDataDirOverride("");
}

TEST(Paths, TheEnvironmentIsReadWhenNoOverrideIsSet) {
  testing_support::ScratchDir dir;
  ::setenv("HIKAYA_RESOURCES", dir.str().c_str(), 1);
  EXPECT_EQ(Paths::ResourcesPath(), dir.str());
  // The variable is still set here, so this shows that the override goes before it.
  Paths::SetResourcesOverride((dir.path() / "cli").string());
  EXPECT_EQ(Paths::ResourcesPath(), (dir.path() / "cli").string());
  // The checks above are EXPECTs, which do not return on failure, so this cleanup and the unsetenv
  // are reached.
  Paths::SetResourcesOverride("");
  ::unsetenv("HIKAYA_RESOURCES");
}

}  // namespace
}  // namespace engine
