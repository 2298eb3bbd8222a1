#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {
namespace fs = std::filesystem;
using testing_support::DifferingPixels;
using testing_support::LoadPng;

struct Outcome {
  int exitCode = -1;
  std::string out;  // standard output and standard error together
};

// Runs a command (no shell) in `cwd` with its output in a file, so a long cpack log can
// never fill a pipe.
Outcome RunCommand(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& log) {
  Outcome result;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    FILE* f = std::fopen(log.c_str(), "w");
    if (!f) _exit(126);
    dup2(fileno(f), 1);
    dup2(fileno(f), 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  result.out = text.str();
  return result;
}

// One package for the whole suite: making it is the slow part.
class UnpackedPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new testing_support::ScratchDir("hikaya-package");
    const fs::path dir = scratch_->path();
    // The binaries under test must not find the build tree's resources by way of the
    // environment: only the package's own layout.
    unsetenv("HIKAYA_RESOURCES");
    Outcome made =
        RunCommand({HIKAYA_CPACK, "-G", "DEB", "--config",
                    std::string(HIKAYA_BINARY_DIR) + "/CPackConfig.cmake", "-B", (dir / "out").string()},
                   dir, dir / "cpack.log");
    cpackLog_ = new std::string(made.out);
    // The reader's package is hikaya_<version>_<arch>.deb, the server's hikaya-server_...
    for (const auto& entry : fs::directory_iterator(dir / "out", ignored_)) {
      if (entry.path().extension() != ".deb") continue;
      const std::string name = entry.path().filename().string();
      if (name.rfind("hikaya_", 0) == 0) deb_ = new fs::path(entry.path());
      if (name.rfind("hikaya-server_", 0) == 0) serverDeb_ = new fs::path(entry.path());
    }
    if (deb_) RunCommand({"dpkg-deb", "-x", deb_->string(), Root().string()}, dir, dir / "unpack.log");
    if (serverDeb_)
      RunCommand({"dpkg-deb", "-x", serverDeb_->string(), ServerRoot().string()}, dir,
                 dir / "unpack-server.log");
  }
  static void TearDownTestSuite() {
    delete scratch_;
    delete cpackLog_;
    delete deb_;
    delete serverDeb_;
  }
  void SetUp() override { ASSERT_TRUE(deb_) << "no .deb made:\n" << *cpackLog_; }

  static fs::path Dir() { return scratch_->path(); }
  static fs::path Root() { return scratch_->path() / "root"; }
  static fs::path ServerRoot() { return scratch_->path() / "server-root"; }
  static std::string Field(const std::string& name) { return Field(*deb_, name); }
  static std::string Field(const fs::path& deb, const std::string& name) {
    Outcome f = RunCommand({"dpkg-deb", "-f", deb.string(), name}, Dir(), Dir() / "field.log");
    std::string value = f.out;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  static inline testing_support::ScratchDir* scratch_ = nullptr;
  static inline std::string* cpackLog_ = nullptr;
  static inline fs::path* deb_ = nullptr;
  static inline fs::path* serverDeb_ = nullptr;
  static inline std::error_code ignored_;
};

TEST_F(UnpackedPackage, HoldsTheProgramItsLibrariesResourcesAndDesktopFiles) {
  const char* files[] = {
      "usr/bin/hikaya",
      "usr/lib/hikaya/libengine_core.so",
      "usr/share/hikaya/resources/Books.json",
      "usr/share/hikaya/resources/Scenes",
      "usr/share/hikaya/resources/Fonts/NotoNaskhArabic-Regular.ttf",
      "usr/share/hikaya/resources/english/series1/RedKite/1_Page_00.png",
      "usr/share/applications/org.hikaya.Hikaya.desktop",
      "usr/share/icons/hicolor/scalable/apps/hikaya.svg",
      "usr/share/metainfo/org.hikaya.Hikaya.metainfo.xml",
  };
  for (const char* file : files) EXPECT_TRUE(fs::exists(Root() / file)) << file;
  // The build's own stamp is no resource.
  EXPECT_FALSE(fs::exists(Root() / "usr/share/hikaya/resources/.generated"));
  // A family's tablet gets no server.
  EXPECT_FALSE(fs::exists(Root() / "usr/bin/hikaya-server"));

  EXPECT_EQ(Field("Package"), "hikaya");
  EXPECT_EQ(Field("Version"), HIKAYA_VERSION);
  // Worked out from the binaries: without it the package would install on a machine that
  // cannot run it.
  EXPECT_NE(Field("Depends").find("libsdl2"), std::string::npos) << Field("Depends");

  std::ifstream metainfo(Root() / "usr/share/metainfo/org.hikaya.Hikaya.metainfo.xml");
  std::stringstream text;
  text << metainfo.rdbuf();
  EXPECT_NE(text.str().find("<release version=\"" HIKAYA_VERSION "\""), std::string::npos) << text.str();
}

TEST_F(UnpackedPackage, VersionNamesThePackagesVersion) {
  Outcome v = RunCommand({(Root() / "usr/bin/hikaya").string(), "--version"}, Dir(), Dir() / "version.log");
  EXPECT_EQ(v.exitCode, 0) << v.out;
  EXPECT_EQ(v.out, "hikaya " + Field("Version") + "\n");
}

TEST_F(UnpackedPackage, LoadsItsOwnLibrariesNotTheBuildTrees) {
  Outcome ldd = RunCommand({"ldd", (Root() / "usr/bin/hikaya").string()}, Dir(), Dir() / "ldd.log");
  ASSERT_EQ(ldd.exitCode, 0) << ldd.out;
  std::istringstream lines(ldd.out);
  int ours = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("libengine_") == std::string::npos && line.find("libhikaya_") == std::string::npos)
      continue;
    ++ours;
    EXPECT_NE(line.find("=> " + Root().string() + "/"), std::string::npos) << line;
    EXPECT_EQ(line.find(HIKAYA_BINARY_DIR), std::string::npos) << line;
  }
  EXPECT_GT(ours, 0) << ldd.out;
}

TEST_F(UnpackedPackage, StartedHeadlessDrawsTheCategoryPageFromItsOwnResources) {
  const fs::path data = Dir() / "data";
  const fs::path shot = Dir() / "x.png";
  Outcome run = RunCommand({(Root() / "usr/bin/hikaya").string(), "--headless", "--frames", "120",
                            "--screenshot", shot.string(), "--data-dir", data.string()},
                           Dir(), Dir() / "run.log");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // The same command from the build tree draws the picture to match.
  const fs::path reference = Dir() / "reference.png";
  testing_support::ProcessResult built =
      testing_support::RunHikaya({"--headless", "--frames", "120", "--screenshot", reference.string(),
                                  "--data-dir", (Dir() / "data2").string()});
  ASSERT_EQ(built.exitCode, 0) << built.err;

  auto got = LoadPng(shot.string()), want = LoadPng(reference.string());
  ASSERT_EQ(got.w, 1280);
  ASSERT_EQ(got.h, 800);
  // A package missing its resources would not start at all; one with other resources than
  // the build's would draw another page.
  EXPECT_EQ(DifferingPixels(got, want, 8), 0u);
}

TEST_F(UnpackedPackage, ServerHasAPackageOfItsOwnWithItsExampleServiceAndSetup) {
#ifndef HIKAYA_SERVER_PACKAGED
  GTEST_SKIP() << "hikaya-server is not built here (its libraries are missing)";
#endif
  ASSERT_TRUE(serverDeb_) << "no hikaya-server .deb made:\n" << *cpackLog_;
  const fs::path examples = ServerRoot() / "usr/share/doc/hikaya-server/examples";
  for (const fs::path& file :
       {ServerRoot() / "usr/bin/hikaya-server", ServerRoot() / "usr/share/doc/hikaya-server/README.md",
        examples / "hikaya-server.service", examples / "environment.example"})
    EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(ServerRoot() / "usr/bin/hikaya")) << "the reader is a package of its own";
  EXPECT_FALSE(fs::exists(ServerRoot() / "usr/share/hikaya")) << "the reader is a package of its own";

  EXPECT_EQ(Field(*serverDeb_, "Package"), "hikaya-server");
  EXPECT_EQ(Field(*serverDeb_, "Version"), HIKAYA_VERSION);
  const std::string depends = Field(*serverDeb_, "Depends");
  EXPECT_NE(depends.find("libpq"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libsodium"), std::string::npos) << depends;
  EXPECT_EQ(depends.find("libsdl2"), std::string::npos) << depends;
  // Each package says what it is in its summary, the first line of its description.
  auto summary = [](const std::string& description) { return description.substr(0, description.find('\n')); };
  EXPECT_NE(summary(Field(*serverDeb_, "Description")), summary(Field("Description")));

  // The example service starts the program where the package puts it, with the settings
  // file the setup tells the operator to write.
  std::ifstream unitFile(examples / "hikaya-server.service");
  std::string execStart, environmentFile;
  for (std::string line; std::getline(unitFile, line);) {
    if (line.rfind("ExecStart=", 0) == 0) execStart = line.substr(10, line.find(' ') - 10);
    if (line.rfind("EnvironmentFile=", 0) == 0) environmentFile = line.substr(16);
  }
  ASSERT_FALSE(execStart.empty());
  EXPECT_TRUE(fs::exists(ServerRoot() / fs::path(execStart).relative_path())) << execStart;
  std::ifstream readme(ServerRoot() / "usr/share/doc/hikaya-server/README.md");
  std::stringstream setup;
  setup << readme.rdbuf();
  ASSERT_FALSE(environmentFile.empty());
  EXPECT_NE(setup.str().find(environmentFile), std::string::npos) << environmentFile;

  // The unpacked program runs: it finds every library it needs on this machine.
  Outcome help =
      RunCommand({(ServerRoot() / "usr/bin/hikaya-server").string(), "--help"}, Dir(), Dir() / "server.log");
  EXPECT_EQ(help.exitCode, 0) << help.out;
  EXPECT_NE(help.out.find("usage: hikaya-server serve"), std::string::npos) << help.out;
}

}  // namespace
