/*
 * Checks that an HTTP request that cannot succeed ends its task faulted with a readable reason,
 * whether the connection, the address scheme or a planned fault is the cause.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/engine/services/services_fixture.h"

namespace engine {
namespace {

class HttpOnAWorker : public ServicesTest {};

TEST_F(HttpOnAWorker, ErrorsEndTheTaskFaulted) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  // sin_port stays 0, so bind picks a free port and getsockname reads back which one.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);  // nothing listens there now

  auto refused = services().http().GetAsync("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) +
                                            "/Marlowtide/ip4_test.jsp");
  auto scheme = services().http().GetAsync("file:///etc/passwd");
  LocalServices::faults().failNext("http.get", "network unreachable");
  auto planned = services().http().GetAsync("http://127.0.0.1:1/");
  // Only the last request is waited for; the checks on the two before it need them to have ended
  // by then.
  Finish(planned);
  EXPECT_TRUE(refused.isFaulted());
  EXPECT_FALSE(refused.error().empty());
  EXPECT_EQ(scheme.error(), "only http:// and https:// addresses are fetched");
  EXPECT_EQ(planned.error(), "network unreachable");
}

}  // namespace
}  // namespace engine
