/*
 * Runs a server binary as a child process of the test program and steers it with signals. Start
 * forks, sends the child's output to the log file and polls /health until the server answers, dies
 * or runs out of time. pid_ carries the state between calls: above zero there is a child to signal
 * and reap, and Kill, Stop and a failed start set it back to -1. AddAccount needs no running
 * server; it runs the same binary once and reads the account from its printed lines.
 */
#include "tests/server/support/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/platform/file_io.h"
#include "engine/platform/http.h"
#include "tests/server/support/test_cluster.h"

namespace testing_support {

std::string ServerProcess::binary() { return HIKAYA_SERVER_BINARY; }

ServerProcess::ServerProcess(std::string conninfo, std::string logPath, std::vector<std::string> extraArgs)
    : conninfo_(std::move(conninfo)), logPath_(std::move(logPath)), extraArgs_(std::move(extraArgs)) {}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) Kill();
}

bool ServerProcess::Start(std::string& error) {
  if (port_ == 0) port_ = FreePort();  // a restart keeps the address the clients know
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    error = "cannot fork";
    return false;
  }
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal only covers a parent that dies after prctl. If it died between fork and
    // prctl, the child already has another parent and must leave by itself.
    if (getppid() != parent) _exit(1);
    // Appending keeps the output of earlier runs across a restart, so log() returns all of them
    // together.
    int fd = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    setenv("HIKAYA_DATABASE_URL", conninfo_.c_str(), 1);
    setenv("HIKAYA_ADMIN_TOKEN", kAdminToken, 1);
    std::vector<std::string> args = {binary(),    "serve", "--listen", "127.0.0.1:" + std::to_string(port_),
                                     "--threads", "4"};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here to execv.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // A server that dies early ends the wait at once. waitpid has reaped it here, so pid_ is
    // cleared and no later call signals a reused pid.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error = "hikaya-server exited at start:\n" + log();
      return false;
    }
    if (engine::Http::Get(url() + "/health", std::chrono::milliseconds(500)).ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  error = "hikaya-server did not answer /health within 30 s:\n" + log();
  Kill();
  return false;
}

void ServerProcess::Kill() {
  // The guard matters because kill with pid -1 would signal every process this user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool ServerProcess::Stop() {
  if (pid_ <= 0) return false;
  // A paused process would leave SIGTERM pending, so it is continued first and can shut down in
  // order.
  kill(pid_, SIGCONT);
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() > deadline) {
      Kill();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ServerProcess::Pause() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void ServerProcess::Resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

std::string ServerProcess::log() const { return engine::FileIO::ReadFile(logPath_).value_or(""); }

PairedAccount ServerProcess::AddAccount(const std::string& conninfo, const std::string& name,
                                        std::string* output) {
  // RunProgram passes its environment on; the connection string is set for the child only.
  std::string out;
  int code =
      RunProgram({"env", "HIKAYA_DATABASE_URL=" + conninfo, binary(), "add-account", name}, "", 60, &out);
  if (output) *output = out;
  PairedAccount account;
  if (code != 0) return account;
  // Returns the rest of the line after the label, or an empty string without the label. For "user
  // id 42\n" the label is at 0 and the newline at 10, so 10 - 0 - 8 = 2 characters are taken:
  // "42".
  auto field = [&](const std::string& label) {
    size_t at = out.find(label);
    if (at == std::string::npos) return std::string();
    size_t end = out.find('\n', at);
    return out.substr(at + label.size(),
                      end == std::string::npos ? std::string::npos : end - at - label.size());
  };
  account.name = field("account ");
  account.userId = field("user id ");
  account.pairingCode = field("pairing code ");
  return account;
}

}  // namespace testing_support
