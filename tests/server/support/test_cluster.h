#pragma once
// A throwaway PostgreSQL cluster: initdb into a fresh folder, started on a free port of
// 127.0.0.1 (its socket in that folder, nothing else listening), stopped and removed at
// the end. PostgreSQL refuses to run as root, so a root test run starts it as the
// "postgres" user. A watcher process stops it even when the test program dies.

#include <string>
#include <vector>

namespace testing_support {

class TestCluster {
 public:
  // One cluster per test program, started on first use; null when PostgreSQL cannot start
  // here, with the reason in unavailableReason() (the suites skip with it).
  static TestCluster* Shared();
  static const std::string& unavailableReason();

  ~TestCluster();
  int port() const { return port_; }
  // libpq connection string of the superuser's database.
  std::string conninfo() const;
  // A fresh database for one test, so tests never see each other's rows.
  std::string NewDatabase(std::string& error);
  // Runs SQL on a database of this cluster; false with the message on failure. `firstValue`
  // receives the first column of the first row, if any.
  bool Exec(const std::string& conninfo, const std::string& sql, std::string* error = nullptr,
            std::string* firstValue = nullptr);
  // A fast restart ("pg_ctl restart -m fast"): every connection is cut.
  bool Restart(std::string& error);

 private:
  TestCluster() = default;
  bool start(std::string& error);
  bool pgCtl(const std::string& action, std::string& error);
  std::string folder_, binDir_, runAs_;
  int port_ = 0;
  int databases_ = 0;
  int watcherPipe_ = -1;
};

// Runs a program with arguments, as `runAs` when not empty; bounded by `timeoutSeconds`.
// Returns the exit code (-1 when it could not run or timed out), output in `output`.
int RunProgram(const std::vector<std::string>& argv, const std::string& runAs, int timeoutSeconds,
               std::string* output = nullptr);

// A TCP port of 127.0.0.1 that was free a moment ago.
int FreePort();

}  // namespace testing_support
