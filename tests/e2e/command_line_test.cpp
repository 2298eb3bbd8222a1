// The executable's command line, run as a user would.
#include <gtest/gtest.h>

#include "tests/e2e/hikaya_process.h"

namespace {

using testing_support::RunHikaya;

TEST(HikayaExecutable, PrintsHelpAndVersion) {
  auto help = RunHikaya({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: hikaya"), std::string::npos);
  auto version = RunHikaya({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("hikaya ", 0), 0u);
}

TEST(HikayaExecutable, UnknownOptionIsAUsageError) {
  auto r = RunHikaya({"--fullscreen"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("unknown option: --fullscreen"), std::string::npos);
  EXPECT_NE(r.err.find("usage: hikaya"), std::string::npos);
  EXPECT_TRUE(r.out.empty());
}

}  // namespace

namespace {

TEST(HikayaExecutable, ShapesStandardInputLineByLine) {
  // "لا" is one lam-alef ligature; a Latin line passes through unchanged.
  auto r = RunHikaya({"shape", "--codepoints"}, "\xD9\x84\xD8\xA7\nabc\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "U+FEFB\nU+0061 U+0062 U+0063\n");
}

}  // namespace
