/*
 * Sets up a throwaway PostgreSQL cluster that the whole test program shares, and runs outside
 * programs with a time limit. Shared makes one attempt: start finds the server programs, runs
 * initdb in a temporary folder, starts the server through pgCtl and forks a watcher. After that
 * NewDatabase hands out connection strings and Exec runs SQL over libpq. Shutdown goes through the
 * watcher's pipe: closing its write end, by the destructor or by the death of the process, makes
 * the watcher stop the server and delete the folder.
 */
#include "tests/server/support/test_cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace testing_support {

namespace fs = std::filesystem;

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The socket is
// closed before returning, so the port is not reserved and should be used soon. Returns 0 on
// failure.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(s);
  return port;
}

// Returns the program's exit code, with stdout and stderr joined in output. -1 means no pipe or
// fork, death by a signal, or a timeout; 127 can mean that exec failed.
int RunProgram(const std::vector<std::string>& argv, const std::string& runAs, int timeoutSeconds,
               std::string* output) {
  std::vector<std::string> full;
  if (!runAs.empty()) full = {"runuser", "-u", runAs, "--"};
  full.insert(full.end(), argv.begin(), argv.end());
  int out[2];
  if (pipe(out) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The child leads its own process group, so that kill(-pid) at the timeout also reaches the
    // processes it started, such as the program behind runuser.
    setpgid(0, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (auto& a : full) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  // With a non-blocking pipe the read loop returns once the pipe is empty, and the deadline gets
  // checked. The outer loop ends on the child's exit, not on end of file, because a background
  // process may inherit the pipe and hold it open.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  std::string text;
  int status = 0;
  bool ended = false;
  while (!ended) {
    pollfd p{out[0], POLLIN, 0};
    poll(&p, 1, 100);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended && std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      close(out[0]);
      if (output) *output = text + "\n(timed out after " + std::to_string(timeoutSeconds) + " s)";
      return -1;
    }
  }
  // Picks up what the child wrote between the last read and its exit.
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  close(out[0]);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

std::string findBinDir() {
  auto has = [](const fs::path& dir) { return fs::exists(dir / "initdb") && fs::exists(dir / "pg_ctl"); };
  std::string out;
  if (RunProgram({"pg_config", "--bindir"}, "", 10, &out) == 0) {
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    if (has(out)) return out;
  }
  // Debian keeps the server programs out of PATH, one folder per major version.
  std::string best;
  // With an error_code a missing folder gives an empty loop instead of an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (has(entry.path() / "bin") && (best.empty() || entry.path().string() > best))
      best = (entry.path() / "bin").string();
  if (!best.empty()) return best;
  if (const char* path = std::getenv("PATH"))
    for (std::string_view rest = path; !rest.empty();) {
      // For "/usr/bin:/bin" the first round tries "/usr/bin" and drops 9 characters; the second
      // finds no colon, takes all of "/bin" and stops.
      size_t colon = rest.find(':');
      fs::path dir(std::string(rest.substr(0, colon)));
      if (has(dir)) return dir.string();
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  return {};
}

std::string& reason() {
  static std::string r;
  return r;
}

}  // namespace

const std::string& TestCluster::unavailableReason() { return reason(); }

// A failed attempt is remembered: later calls return null without trying again, and the cause
// stays in unavailableReason. The static pointer destroys the cluster at normal program exit.
TestCluster* TestCluster::Shared() {
  static std::unique_ptr<TestCluster> shared;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::unique_ptr<TestCluster> cluster(new TestCluster);
    std::string error;
    if (cluster->start(error))
      shared = std::move(cluster);
    else
      reason() = "PostgreSQL cannot start here: " + error;
  }
  return shared.get();
}

// pg_ctl waits up to 30 s for the action, less than the 60 s of RunProgram, so it can report its
// own timeout before it is killed. The port and socket folder are passed on the command line, so a
// restart has to repeat them.
bool TestCluster::pgCtl(const std::string& action, std::string& error) {
  std::vector<std::string> args = {binDir_ + "/pg_ctl", "-D", folder_ + "/data", "-w", "-t", "30"};
  if (action == "start" || action == "restart") {
    args.insert(args.end(), {"-l", folder_ + "/postgres.log", "-o",
                             "-p " + std::to_string(port_) + " -k " + folder_ +
                                 " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300"});
  }
  // Only stop and restart take a shutdown mode; fast disconnects clients instead of waiting for
  // them to leave.
  if (action != "start") args.insert(args.end(), {"-m", "fast"});
  args.push_back(action);
  std::string out;
  if (RunProgram(args, runAs_, 60, &out) == 0) return true;
  error = "pg_ctl " + action + " failed: " + out;
  return false;
}

bool TestCluster::start(std::string& error) {
  binDir_ = findBinDir();
  if (binDir_.empty()) {
    error = "no initdb and pg_ctl (install postgresql; scripts/install-deps does)";
    return false;
  }
  char templ[] = "/tmp/hikaya-pg-XXXXXX";
  if (!mkdtemp(templ)) {
    error = "cannot make a temporary folder";
    return false;
  }
  folder_ = templ;
  // PostgreSQL refuses to run as root. mkdtemp makes the folder accessible to its owner only, so
  // it must change hands before initdb runs as the other user.
  if (geteuid() == 0) {
    passwd* pw = getpwnam("postgres");
    if (!pw) {
      error = "running as root and there is no \"postgres\" user to run PostgreSQL as";
      return false;
    }
    runAs_ = "postgres";
    if (chown(folder_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      error = "cannot hand the temporary folder to the postgres user";
      return false;
    }
  }
  port_ = FreePort();
  std::string out;
  if (RunProgram({binDir_ + "/initdb", "-D", folder_ + "/data", "-U", "postgres", "--auth=trust", "-E",
                  "UTF8", "--no-locale", "--no-sync"},
                 runAs_, 120, &out) != 0) {
    error = "initdb failed: " + out;
    return false;
  }
  if (!pgCtl("start", error)) return false;

  // The watcher outlives a crashed test program: when the pipe's last writer (this
  // process) is gone, it stops the cluster and removes the folder.
  int p[2];
  if (pipe(p) == 0) {
    pid_t watcher = fork();
    if (watcher == 0) {
      // The watcher must drop its own copy of the write end, or its read would never see end of
      // file.
      close(p[1]);
      // In a session of its own the watcher is not hit by a Ctrl-C in the terminal of the tests.
      setsid();
      char c;
      while (read(p[0], &c, 1) > 0) {
      }
      std::string ignored;
      pgCtl("stop", ignored);
      std::error_code ec;
      fs::remove_all(folder_, ec);
      // _exit skips the exit handlers and static destructors copied from the test program by fork.
      _exit(0);
    }
    close(p[0]);
    fcntl(p[1], F_SETFD, FD_CLOEXEC);  // children of the tests must not keep it open
    watcherPipe_ = p[1];
  }
  return true;
}

// The watcher removes the folder last, so its disappearance shows that the cleanup is through. The
// wait is at most 300 rounds of 100 ms, about 30 s.
TestCluster::~TestCluster() {
  if (watcherPipe_ >= 0) {
    close(watcherPipe_);  // the watcher stops the cluster
    // Wait, bounded, so the next test program finds the machine as it was.
    for (int i = 0; i < 300 && fs::exists(folder_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string TestCluster::conninfo() const {
  return "host=127.0.0.1 port=" + std::to_string(port_) + " user=postgres dbname=postgres connect_timeout=5";
}

// Process id and counter keep names apart: process 4321 with the counter at 2 gives
// hikaya_test_4321_2. Returns an empty string with error set when the database cannot be created.
std::string TestCluster::NewDatabase(std::string& error) {
  const std::string name = "hikaya_test_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  if (!Exec(conninfo(), "CREATE DATABASE " + name, &error)) return {};
  return "host=127.0.0.1 port=" + std::to_string(port_) + " user=postgres dbname=" + name +
         " connect_timeout=5";
}

// Each call opens and closes its own connection, so session settings and temporary tables do not
// last to the next one. firstValue is left untouched when there are no rows, and an SQL NULL
// arrives as an empty string.
bool TestCluster::Exec(const std::string& info, const std::string& sql, std::string* error,
                       std::string* firstValue) {
  PGconn* c = PQconnectdb(info.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    if (error) *error = PQerrorMessage(c);
    // libpq wants PQfinish even after a failed connection, and the message must be copied before
    // it.
    PQfinish(c);
    return false;
  }
  PGresult* r = PQexec(c, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok && error) *error = PQresultErrorMessage(r);
  if (ok && firstValue && PQntuples(r) > 0 && PQnfields(r) > 0) *firstValue = PQgetvalue(r, 0, 0);
  PQclear(r);
  PQfinish(c);
  return ok;
}

// Port and data folder stay the same, so connection strings already handed out remain valid, but
// open connections are cut.
bool TestCluster::Restart(std::string& error) { return pgCtl("restart", error); }

}  // namespace testing_support
