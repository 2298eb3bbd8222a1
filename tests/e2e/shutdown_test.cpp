// A running hikaya stopped by SIGINT, SIGTERM or SIGHUP (its terminal closed) shuts down
// cleanly: exit code 0 and the settings saved, as after a normal quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/platform/settings_store.h"
#include "tests/support/scratch_dir.h"

namespace {

// Starts hikaya headless for a very long run whose script dumps after its first frame;
// returns once that dump line arrived, so the program is surely inside its frame loop.
pid_t StartRunning(const std::string& dataDir, const std::string& scriptPath, int& stdoutFd) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const std::string binary = std::string(HIKAYA_BINARY_DIR) + "/main/hikaya";
  const std::string resources = std::string(HIKAYA_BINARY_DIR) + "/resources";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(binary.c_str(), binary.c_str(), "--headless", "--lang", "ar", "--resources", resources.c_str(),
          "--data-dir", dataDir.c_str(), "--script", scriptPath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  stdoutFd = out[0];
  std::string seen;
  char c;
  while (seen.find("{\"scene\"") == std::string::npos && read(stdoutFd, &c, 1) == 1) seen += c;
  return pid;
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
