#include "main/command_line.h"

#include <gtest/gtest.h>

namespace hikaya {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ReadsEveryOption) {
  auto c = ParseCommandLine({"--portrait", "--size", "600x900", "--lang", "ar", "--data-dir", "/d", "--resources",
                             "/r", "--account", "Maya", "--reader", "Counting Boats", "--headless", "--frames", "120",
                             "--script", "s.txt", "--screenshot", "out.png"});
  ASSERT_EQ(c.action, Action::Run) << c.error;
  EXPECT_EQ(c.orientation, Orientation::Portrait);
  EXPECT_EQ(c.screenWidth(), 600);
  EXPECT_EQ(c.screenHeight(), 900);
  EXPECT_EQ(c.language, "ar");
  EXPECT_EQ(c.dataDir, "/d");
  EXPECT_EQ(c.resources, "/r");
  EXPECT_EQ(c.account, "Maya");
  EXPECT_EQ(c.reader, "Counting Boats");
  EXPECT_TRUE(c.headless);
  EXPECT_EQ(c.frames, 120);
  EXPECT_EQ(c.script, "s.txt");
  EXPECT_EQ(c.screenshot, "out.png");
}

TEST(CommandLine, ScreenSizeDefaultsFollowTheOrientation) {
  EXPECT_EQ(ParseCommandLine({}).screenWidth(), 1280);
  EXPECT_EQ(ParseCommandLine({}).screenHeight(), 800);
  EXPECT_EQ(ParseCommandLine({"--portrait"}).screenWidth(), 800);
  EXPECT_EQ(ParseCommandLine({"--portrait"}).screenHeight(), 1280);
}

TEST(CommandLine, HelpVersionAndShape) {
  EXPECT_EQ(ParseCommandLine({"--help"}).action, Action::Help);
  EXPECT_EQ(ParseCommandLine({"--headless", "--version"}).action, Action::Version);
  auto shape = ParseCommandLine({"shape", "--codepoints"});
  EXPECT_EQ(shape.action, Action::Shape);
  EXPECT_TRUE(shape.codepoints);
  EXPECT_FALSE(ParseCommandLine({"shape"}).codepoints);
  EXPECT_TRUE(ParseCommandLine({"shape", "--label"}).label);
}

TEST(CommandLine, RefusesBadInput) {
  const std::vector<std::vector<std::string>> cases = {
      {"--fullscreen"},         {"--size"},          {"--size", "1280"},    {"--size", "0x800"},
      {"--size", "12a0x800"},   {"--lang", "fr"},    {"--frames", "-1"},    {"--frames", "ten"},
      {"--landscape", "--portrait"}, {"--data-dir"}, {"--reader", ""},      {"shape", "--bogus"},
      {"stray"},
  };
  for (const auto& args : cases) {
    auto c = ParseCommandLine(args);
    EXPECT_EQ(c.action, Action::Error) << args[0];
    EXPECT_FALSE(c.error.empty()) << args[0];
  }
}

}  // namespace
}  // namespace hikaya
