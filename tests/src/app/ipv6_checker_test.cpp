/*
 * Checks how the IPv6 checker decides between online, IPv6-only and offline, using two small HTTP
 * servers on the loopback addresses in place of the real hosts. The IPv4 probe goes first, and the
 * IPv6 one is sent only if that fails. Requests run on other threads while the test steps frames,
 * so tests wait for a condition and not for a fixed number of frames. The checker's hosts and
 * results are static and are reset around each test.
 */
#include "src/app/ipv6_checker.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "tests/support/engine_test.h"

namespace {

using hikaya::IPv6Checker;

// A one-thread HTTP server on a loopback address that answers every request with one
// status and counts the requests for each path.
class ProbeServer {
 public:
  // The port in the zeroed address is 0, so the system picks a free one at bind and getsockname
  // reads it back for the URL. Two servers can therefore run at once without agreeing on ports.
  ProbeServer(bool ipv6, int status) : status_(status) {
    fd_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (ipv6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_loopback;
      ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      socklen_t n = sizeof a;
      getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
      url_ = "http://[::1]:" + std::to_string(ntohs(a.sin6_port));
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      socklen_t n = sizeof a;
      getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
      url_ = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    }
    // A machine without IPv6 loopback fails at bind; the result is kept in ok_ for the test to
    // check, as a constructor has no return value.
    ok_ = ok_ && listen(fd_, 8) == 0;
    thread_ = std::thread([this] { serve(); });
  }
  ~ProbeServer() {
    // The thread has to be joined before the socket is closed, or it could still be polling a
    // descriptor that is gone.
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  bool ok() const { return ok_; }
  const std::string& url() const { return url_; }
  int requests() const { return requests_; }
  const std::string& lastPath() const { return lastPath_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms limit brings the loop back to stop_ regularly; an endless wait would leave the
      // destructor stuck in join.
      if (poll(&p, 1, 20) <= 0) continue;
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      char buffer[2048];
      // One byte is held back for the terminating zero written below.
      const ssize_t n = recv(client, buffer, sizeof buffer - 1, 0);
      if (n > 0) {
        buffer[n] = 0;
        const std::string request(buffer);
        // For "GET /Marlowtide/ip4_test.jsp HTTP/1.1" the path starts at 4 and the next space is
        // at 28, so 24 characters are taken.
        const size_t start = request.find(' ') + 1;
        lastPath_ = request.substr(start, request.find(' ', start) - start);
      }
      const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                                 " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      // MSG_NOSIGNAL makes a client that has already hung up a failed send, not a SIGPIPE that
      // ends the test program.
      send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      close(client);
      // Counted after lastPath_ is stored: that string has no lock, and the atomic counter is what
      // makes it visible to a test that has seen the new count.
      ++requests_;
    }
  }
  int fd_ = -1;
  int status_;
  bool ok_ = false;
  std::string url_;
  std::string lastPath_;
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class IPv6CheckerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    IPv6Checker::ResetProcessState();
  }
  void TearDown() override {
    EngineTest::TearDown();
    IPv6Checker::ResetProcessState();
  }
  // Steps frames while the requests run on their threads, until `done` or ten seconds.
  static bool StepUntil(const std::function<bool()>& done) {
    // The deadline uses real time, since the requests take real time whatever the engine's clock
    // says.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Servers answering the two probes with these statuses, and a checker pointed at them.
  void StartChecker(int v4Status, int v6Status) {
    v4 = std::make_unique<ProbeServer>(false, v4Status);
    v6 = std::make_unique<ProbeServer>(true, v6Status);
    ASSERT_TRUE(v4->ok() && v6->ok());
    // The hosts are set through references to static strings, and this must come before the
    // checker is created and starts probing.
    IPv6Checker::IPv4Host() = v4->url();
    IPv6Checker::IPv6Host() = v6->url();
    engine::SceneObject::Create("Probe")->AddComponent<IPv6Checker>();
  }
  std::unique_ptr<ProbeServer> v4, v6;
};

TEST_F(IPv6CheckerTest, AnIPv4AnswerIsOneRequestAndMeansNotIPv6Only) {
  engine::LogCapture log;
  StartChecker(200, 200);
  ASSERT_TRUE(StepUntil([] { return IPv6Checker::IsOnline; }));
  EXPECT_FALSE(IPv6Checker::IsIP6Only);
  EXPECT_EQ(v4->requests(), 1);
  EXPECT_EQ(v4->lastPath(), "/Marlowtide/ip4_test.jsp");
  EXPECT_EQ(v6->requests(), 0);
  EXPECT_TRUE(log.contains("Is not IPv6 only"));
}

TEST_F(IPv6CheckerTest, OnlyAnIPv6AnswerIsTwoRequestsAndMeansIPv6Only) {
  engine::LogCapture log;
  // A 503 is an answer at the HTTP level but counts as a failed probe, so the checker goes on to
  // IPv6.
  StartChecker(503, 200);
  ASSERT_TRUE(StepUntil([] { return IPv6Checker::IsOnline; }));
  EXPECT_TRUE(IPv6Checker::IsIP6Only);
  EXPECT_EQ(v4->requests(), 1);
  EXPECT_EQ(v6->requests(), 1);
  EXPECT_EQ(v6->lastPath(), "/Marlowtide/ip6_test.jsp");
  EXPECT_TRUE(log.contains("Is IPv6 only"));
}

TEST_F(IPv6CheckerTest, WithNoAnswerItStaysOfflineAndTriesAgainEveryThreeSeconds) {
  StartChecker(500, 500);
  // The IPv6 request is the last of a round, so its arrival shows that both probes of the first
  // round went out.
  ASSERT_TRUE(StepUntil([this] { return v6->requests() == 1; }));
  Steps(170);  // under three seconds of the manual clock
  EXPECT_EQ(v4->requests(), 1);
  ASSERT_TRUE(StepUntil([this] { return v4->requests() == 2; }));
  EXPECT_FALSE(IPv6Checker::IsOnline);
}

}  // namespace
