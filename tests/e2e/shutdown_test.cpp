// A running hikaya stopped by SIGINT, SIGTERM or SIGHUP (its terminal closed) shuts down
// cleanly: exit code 0 and the settings saved, as after a normal quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/platform/settings_store.h"
#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// Starts hikaya headless for a very long run whose script dumps after its first frame;
// returns once that dump line arrived, so the program is surely inside its frame loop.
pid_t StartRunning(const std::string& dataDir, const std::string& scriptPath, int& stdoutFd) {
  const std::string resources = std::string(HIKAYA_BINARY_DIR) + "/resources";
  return testing_support::StartHikayaUntilFirstDump(
      {"--headless", "--lang", "ar", "--resources", resources, "--data-dir", dataDir, "--script", scriptPath}, stdoutFd);
}

TEST(HikayaShutdown, ATerminationSignalSavesTheSettingsAndExitsCleanly) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    testing_support::ScratchDir dir;
    const std::string data = dir.path().string() + "/data";
    const std::string script = dir.path().string() + "/run.script";
    FILE* f = std::fopen(script.c_str(), "w");
    std::fputs("wait 1\ndump\nwait 100000\n", f);
    std::fclose(f);

    int fd = -1;
    pid_t pid = StartRunning(data, script, fd);
    ASSERT_GT(pid, 0);
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The language of the command line was only in memory until the clean exit saved it.
    engine::SettingsStore store;
    ASSERT_TRUE(store.Open(data + "/" + engine::SettingsStore::kFileName));
    EXPECT_EQ(store.GetInt("CurrentLanguage", -1), 1) << "signal " << signal;
  }
}

}  // namespace
