// hikaya-server: the self-hosted cloud of Hikaya (accounts, profile backups, ratings) as
// an HTTP JSON service over PostgreSQL.
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "server/api.h"
#include "server/pg_pool.h"
#include "server/schema.h"
#include "server/secrets.h"
#include "server/server_config.h"
#include "server/server_log.h"

namespace {

using namespace hikaya_server;

const char* kUsage =
    "usage: hikaya-server serve [--listen HOST:PORT] [--threads N] [--token-lifetime SECONDS]\n"
    "       hikaya-server add-account NAME [--display-name TEXT]   prints the pairing code\n"
    "       hikaya-server migrate\n"
    "       hikaya-server --help\n"
    "environment: HIKAYA_DATABASE_URL  libpq connection string or URI (required)\n"
    "             HIKAYA_ADMIN_TOKEN   enables POST /admin/accounts and GET /admin/tree\n";

int usageError(const std::string& message) {
  std::fprintf(stderr, "hikaya-server: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Succeeds only when the whole text is a number within low to high. from_chars takes no leading
// space or plus sign, and the end-pointer test refuses leftovers, so "80x" and "" both fail. `out`
// may already hold the parsed value when the range test fails, so use it only after true.
bool parseNumber(const std::string& text, long& out, long low, long high) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size() && out >= low && out <= high;
}

// getenv answers null for an unset variable, which a std::string must not be built from. Unset and
// empty look the same to the caller.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Runs the service until it is stopped: database and schema first, then routes, then the port, so
// no request arrives before the tables are up to date. Answers 1 when a step fails and 0 once the
// listening loop has ended.
int serve(ServerConfig config) {
  PgPool pool(config.conninfo, size_t(config.threads));
  std::string error;
  if (!pool.Connect(error)) {
    ServerLog::Error("cannot connect to the database: " + error);
    return 1;
  }
  if (!Schema::Migrate(pool, error)) {
    ServerLog::Error("cannot bring the schema up to date: " + error);
    return 1;
  }

  httplib::Server server;
  const int threads = config.threads;
  // The library owns the pool this returns and deletes it. Its size is the one the database pool
  // was given above, which keeps request threads and connections equal in number.
  server.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
  // With the default object limit of 1048576 bytes this is 1398100 + 4 + 65536 = 1463640 bytes.
  server.set_payload_max_length(config.maxBodyBytes());
  server.set_read_timeout(std::chrono::seconds(10));
  server.set_write_timeout(std::chrono::seconds(10));
  // req.path comes without the query string, so values passed there stay out of the log.
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    ServerLog::Info(req.method + " " + req.path + " " + std::to_string(res.status));
  });
  if (config.adminToken.empty()) ServerLog::Info("no admin token set: the admin endpoints are off");
  Api api(pool, config);
  api.Register(server);

  // The HTTP library listens with a backlog of five: two hundred tablets connecting at once
  // would wait out TCP's retransmission (a second and more) or be refused. Listening again
  // on the bound socket raises the backlog.
  int listening = -1;
  // The callback runs inside bind_to_port, before the bind, so it has to be set first. It replaces
  // the library's default socket options, which is why SO_REUSEADDR is set by hand. When the host
  // resolves to several addresses each attempt overwrites `listening`, and the one that succeeds
  // is the last.
  server.set_socket_options([&listening](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = sock;
  });
  if (!server.bind_to_port(config.host, config.port)) {
    ServerLog::Error("cannot listen on " + config.host + ":" + std::to_string(config.port));
    return 1;
  }
  // Linux caps this figure at net.core.somaxconn, so the effective backlog can be lower.
  if (listening >= 0) listen(listening, 1024);
  // Termination signals are taken by a thread of their own, which stops the server: the
  // request threads finish what they are doing and the connections close cleanly.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // sigwait needs both signals blocked in every thread, which main arranges before any thread
  // exists. The signal set is copied into the thread, while the server is used by reference.
  std::thread stopper([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    ServerLog::Info(std::string("stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
    server.stop();
  });
  // A join would hang if the listening loop ended without a signal, because the thread would still
  // sit in sigwait.
  stopper.detach();
  ServerLog::Info("listening on " + config.host + ":" + std::to_string(config.port) + " with " +
                  std::to_string(config.threads) + " threads, schema version " +
                  std::to_string(Schema::LatestVersion()));
  // Blocks here until server.stop() is called from the stopper thread.
  server.listen_after_bind();
  ServerLog::Info("stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help that was asked for goes to standard output with status 0; a missing command gets the same
  // text on standard error with status 2.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  // Blocked before any thread starts, so every thread inherits the mask and only the
  // stopper receives them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // By default, writing to a connection the client has closed would kill the whole process.
  // Ignored, the signal leaves the write to fail with an error.
  signal(SIGPIPE, SIG_IGN);

  if (!Secrets::Init()) {
    std::fprintf(stderr, "hikaya-server: libsodium cannot start\n");
    return 1;
  }
  ServerConfig config;
  config.conninfo = env("HIKAYA_DATABASE_URL");
  config.adminToken = env("HIKAYA_ADMIN_TOKEN");
  const std::string command = args[0];
  std::string accountName, displayName;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the current option and moves `i` onto it, so the loop does not read
    // it again as an option. False when the option is the last argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    long n = 0;
    if (command == "serve" && a == "--listen") {
      size_t colon;
      // The last colon divides host from port, so the host may hold colons itself: "::1:9000"
      // gives "::1" and 9000. ":9000" is refused because its host is empty. `colon` is assigned
      // only after value() succeeds, so the order of these tests matters.
      if (!value(v) || (colon = v.rfind(':')) == std::string::npos || colon == 0 ||
          !parseNumber(v.substr(colon + 1), n, 1, 65535))
        return usageError("--listen needs HOST:PORT");
      config.host = v.substr(0, colon);
      config.port = int(n);
    } else if (command == "serve" && a == "--threads") {
      if (!value(v) || !parseNumber(v, n, 1, 256))
        return usageError("--threads needs a number from 1 to 256");
      config.threads = int(n);
    } else if (command == "serve" && a == "--token-lifetime") {
      if (!value(v) || !parseNumber(v, n, 1, 30L * 24 * 3600))
        return usageError("--token-lifetime needs seconds, at most 30 days");
      config.tokenLifetime = std::chrono::seconds(n);
    } else if (command == "add-account" && a == "--display-name") {
      if (!value(displayName)) return usageError("--display-name needs a text");
    } else if (command == "add-account" && accountName.empty() && a.rfind("--", 0) != 0) {
      // The first argument without leading dashes is the name; a second one falls through to the
      // error below.
      accountName = a;
    } else {
      return usageError("unknown option for " + command + ": " + a);
    }
  }
  if (command != "serve" && command != "add-account" && command != "migrate")
    return usageError("unknown command: " + command);
  if (config.conninfo.empty()) return usageError("HIKAYA_DATABASE_URL is not set");

  if (command == "serve") return serve(config);

  // Only the one-shot commands get here, and they work in sequence, so one connection is enough.
  // Both migrate first, which lets add-account work on a new database.
  PgPool pool(config.conninfo, 1);
  std::string error;
  if (!pool.Connect(error) || !Schema::Migrate(pool, error)) {
    std::fprintf(stderr, "hikaya-server: %s\n", error.c_str());
    return 1;
  }
  if (command == "migrate") {
    std::printf("schema version %d\n", Schema::LatestVersion());
    return 0;
  }
  if (accountName.empty()) return usageError("add-account needs a NAME");
  int status = 0;
  auto account = Api::CreateAccount(pool, accountName, displayName, error, status);
  if (!account) {
    std::fprintf(stderr, "hikaya-server: %s\n", error.c_str());
    return 1;
  }
  // The one place the pairing code is shown: for the person who hands it to the family.
  std::printf("account %s\nuser id %s\npairing code %s\n", account->name.c_str(), account->userId.c_str(),
              account->pairingCode.c_str());
  return 0;
}
