#include "engine/platform/application.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Application, ReportsTheRunningPlatformFromSdl) {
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

TEST(Application, QuitIsARequestThatStaysUntilCleared) {
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::quitRequested());
}

}  // namespace
}  // namespace engine
