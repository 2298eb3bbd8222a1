#pragma once
// A hikaya-server child process on a database of the test cluster, its log in a file the
// tests read back. It dies with the test program (a parent-death signal), so nothing is
// left listening after a crash.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct PairedAccount {
  std::string name, userId, pairingCode;
};

class ServerProcess {
 public:
  static constexpr const char* kAdminToken = "test-admin-token-7f3e";

  ServerProcess(std::string conninfo, std::string logPath, std::vector<std::string> extraArgs = {});
  ~ServerProcess();  // killed if still running

  // Starts it and waits, bounded, until /health answers; false with the log's tail.
  bool Start(std::string& error);
  void Kill();    // SIGKILL: a crash
  bool Stop();    // SIGTERM and a bounded wait; true when it exited with 0
  void Pause();   // SIGSTOP: connections open, nothing answered
  void Resume();  // SIGCONT
  bool running() const { return pid_ > 0; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string log() const;  // everything it wrote

  // `hikaya-server add-account NAME` on the same database; empty name when it failed.
  static PairedAccount AddAccount(const std::string& conninfo, const std::string& name,
                                  std::string* output = nullptr);
  static std::string binary();

 private:
  std::string conninfo_, logPath_;
  std::vector<std::string> extraArgs_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace testing_support
