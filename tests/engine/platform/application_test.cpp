/*
 * Checks the process-wide facts Application reports: the platform and its identifiers, a machine
 * id picked from a list of candidate files, and a quit request that behaves as a flag.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>

#include "engine/platform/file_io.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

TEST(Application, ReportsTheRunningPlatformFromSdl) {
  // Fixed to Linux, so the test fails when run on another platform.
  EXPECT_EQ(Application::platformName(), "Linux");
  EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
  EXPECT_FALSE(Application::isEditor());
}

TEST(Application, PlatformIdentifiersReadBackAsWritten) {
  for (auto p : {RuntimePlatform::LinuxPlayer, RuntimePlatform::WindowsPlayer, RuntimePlatform::OSXPlayer,
                 RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::Unknown})
    EXPECT_EQ(ParseRuntimePlatform(ToString(p)), p) << ToString(p);
  EXPECT_EQ(ParseRuntimePlatform("android"), RuntimePlatform::Unknown);  // identifiers are exact
  EXPECT_EQ(ParseRuntimePlatform("Linux"), RuntimePlatform::Unknown);    // SDL's name is not an identifier
}

TEST(Application, TheMachineIdIsTheFirstReadableNonEmptyLine) {
  testing_support::ScratchDir dir;
  // Writes one candidate file into the scratch directory and returns its path for the list.
  auto file = [&](const std::string& name, const std::string& text) {
    std::string path = (dir.path() / name).string();
    FileIO::WriteFileAtomically(path, text);
    return path;
  };
  const std::string missing = (dir.path() / "missing").string();
  const std::string empty = file("empty", "");
  const std::string blank = file("blank", "  \n");
  const std::string id = file("id", " 0123abcd\t\nsecond line\n");
  const std::string other = file("other", "ffff");
  // The list is tried in order: the missing, empty and blank files are passed over, then "
  // 0123abcd\t" is trimmed to "0123abcd". Neither the second line nor the file named other is
  // used.
  EXPECT_EQ(Application::ReadMachineId({missing, empty, blank, id, other}), "0123abcd");
  EXPECT_EQ(Application::ReadMachineId({missing, other}), "ffff");
  // With no usable file the result is an empty string.
  EXPECT_EQ(Application::ReadMachineId({missing, empty}), "");
}

TEST(Application, QuitIsARequestThatStaysUntilCleared) {
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  // A second request adds nothing, so one clear is enough.
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::quitRequested());
}

}  // namespace
}  // namespace engine
