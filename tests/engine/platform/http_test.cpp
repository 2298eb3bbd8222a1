/*
 * Runs Http::Get against real sockets on the loopback interface, so no outside network is needed.
 * A LoopbackServer thread accepts one client, records its request and sends a canned answer or
 * stays silent, and the table test compares status, body and error text. Refused connections and
 * non-web addresses are tried without a server. Since finish() joins a thread that may be blocked
 * in accept, a client has to connect before a server goes out of scope.
 */
#include "engine/platform/http.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace engine {
namespace {

// A one-connection HTTP server on 127.0.0.1 and a port the system picks. It answers the
// first request with `answer`, or, when `answer` is empty, holds the connection open
// without a word until the client gives up.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::string answer) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads the chosen number back in
    // network byte order.
    addr.sin_port = 0;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening begins before the constructor returns, so a client that connects at once waits in
    // the queue even if the thread has not reached accept.
    EXPECT_EQ(::listen(listener_, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses the listener and the answer straight away.
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() { finish(); }
  // Waits until the server has answered and hung up; returns the request it read.
  const std::string& finish() {
    // The join also makes request_ readable without a lock, as the thread has finished writing it.
    // The joinable check and the -1 below let the destructor repeat this call after a test has
    // made it.
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    return request_;
  }
  std::string url(const std::string& path = "/probe") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void serve() {
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    char buf[4096];
    // TCP may deliver the request in pieces, so the blank line that ends the headers is searched
    // for in all the text gathered so far. A GET has no body to wait for.
    while (request_.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      request_.append(buf, size_t(n));
    }
    // MSG_NOSIGNAL turns a send to a client that has already hung up into an error return; a
    // SIGPIPE would end the whole test program.
    if (!answer_.empty()) {
      ::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    } else {
      while (::recv(client, buf, sizeof buf, 0) > 0) {
      }  // until the client hangs up
    }
    ::close(client);
  }

  std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  // Written by the server thread and read by the test only through finish().
  std::string request_;
  std::thread thread_;
};

// Takes the code and reason together, such as "404 Not Found", and derives Content-Length from the
// body so the two agree.
std::string Answer(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

struct Case {
  const char* name;
  std::string answer;  // empty: the server stays silent
  std::chrono::milliseconds timeout;
  size_t maxBytes;
  // 0 when no status line arrived, as in the timeout row.
  int status;
  std::string body;
  std::string errorStart;  // empty: success expected
};

TEST(Http, GetAgainstALoopbackServer) {
  using std::chrono::milliseconds;
  // The two cap rows show that the limit is inclusive: 63 bytes against 63 succeed, while 64 fail
  // with status 200 kept and the body empty. The 404 row keeps its body beside the error.
  const Case cases[] = {
      {"ok with a body", Answer("200 OK", "ip4 ok"), milliseconds(5000), Http::kMaxBodyBytes, 200, "ip4 ok",
       ""},
      {"empty body", Answer("204 No Content", ""), milliseconds(5000), Http::kMaxBodyBytes, 204, "", ""},
      {"status 404 is an error", Answer("404 Not Found", "nope"), milliseconds(5000), Http::kMaxBodyBytes,
       404, "nope", "HTTP status 404"},
      {"body over the cap", Answer("200 OK", std::string(64, 'x')), milliseconds(5000), 63, 200, "",
       "answer larger than 63 bytes"},
      {"body exactly at the cap", Answer("200 OK", std::string(63, 'x')), milliseconds(5000), 63, 200,
       std::string(63, 'x'), ""},
      {"no answer before the timeout", "", milliseconds(200), Http::kMaxBodyBytes, 0, "",
       "Operation timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse r;
    {
      LoopbackServer server(c.answer);
      r = Http::Get(server.url("/Marlowtide/ip4_test.jsp"), c.timeout, c.maxBytes);
      // rfind from position 0 is a starts-with test. For the silent server, finish() returns once
      // the client has closed its end after the timeout.
      EXPECT_EQ(server.finish().rfind("GET /Marlowtide/ip4_test.jsp HTTP/1.1\r\n", 0), 0u);
    }
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.ok(), c.errorStart.empty());
    // For success rows this compares two empty strings, so the ok() check above is the one that
    // counts there.
    EXPECT_EQ(r.error.substr(0, c.errorStart.size()), c.errorStart) << r.error;
  }
}

TEST(Http, ARefusedConnectionIsAnErrorWithoutStatus) {
  // Bind a port and close it again: nothing listens there afterwards.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);

  HttpResponse r = Http::Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.status, 0);
  // Leaving out the first letter matches both "Connect" and "connect".
  EXPECT_NE(r.error.find("onnect"), std::string::npos) << r.error;
}

TEST(Http, OnlyWebAddressesAreFetched) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://x/", "/etc/passwd", ""}) {
    HttpResponse r = Http::Get(url);
    // The whole message is compared, so a failed transfer with an error of its own would not pass
    // as a refusal.
    EXPECT_EQ(r.error, "only http:// and https:// addresses are fetched") << url;
    EXPECT_TRUE(r.body.empty());
  }
}

}  // namespace
}  // namespace engine
