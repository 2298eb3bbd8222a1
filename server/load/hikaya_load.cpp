// hikaya-load: simulated readers against hikaya-server instances that share a database.
// Each reader is an account made through the admin endpoint beforehand; then, timed, it
// signs in (pairing code, server code, token) and repeats: upload its profile, write a
// rating. Readers take the servers in turn, so every instance serves every kind of
// request. Local use only: it refuses addresses other than 127.0.0.1 and localhost.
//
//   HIKAYA_ADMIN_TOKEN=... hikaya-load --servers http://127.0.0.1:8750,http://127.0.0.1:8751
//                                     [--readers 200] [--rounds 10]
#include <httplib.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Reader {
  std::string server, name, pairingCode, userId;
};

std::string member(const std::string& body, const char* key) {
  rapidjson::Document doc;
  doc.Parse(body.c_str());
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember(key) || !doc[key].IsString()) return {};
  return doc[key].GetString();
}

std::string escape(const std::string& s) {
  std::string out;
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

bool local(const std::string& url) {
  return url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("http://localhost:", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> servers;
  int readers = 200, rounds = 10;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string v = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--servers") {
      for (size_t start = 0; start <= v.size();) {
        size_t comma = v.find(',', start);
        servers.push_back(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      ++i;
    } else if (a == "--readers") {
      readers = std::clamp(std::atoi(v.c_str()), 1, 1000);
      ++i;
    } else if (a == "--rounds") {
      rounds = std::clamp(std::atoi(v.c_str()), 1, 1000);
      ++i;
    } else {
      std::fprintf(stderr, "usage: hikaya-load --servers URL[,URL...] [--readers N] [--rounds N]\n");
      return 2;
    }
  }
  const char* admin = std::getenv("HIKAYA_ADMIN_TOKEN");
  if (servers.empty() || !admin) {
    std::fprintf(stderr, "hikaya-load: needs --servers and HIKAYA_ADMIN_TOKEN\n");
    return 2;
  }
  for (const auto& s : servers)
    if (!local(s)) {
      std::fprintf(stderr, "hikaya-load: %s is not a local address; the load stays on this machine\n", s.c_str());
      return 2;
    }

  // Accounts first, untimed: making one hashes its code, which is the admin's cost.
  std::vector<Reader> all(static_cast<size_t>(readers));
  const std::string stamp = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
  for (int i = 0; i < readers; ++i) {
    Reader& r = all[size_t(i)];
    r.server = servers[size_t(i) % servers.size()];
    r.name = "reader-" + stamp + "-" + std::to_string(i);
    httplib::Client c(r.server);
    c.set_bearer_token_auth(admin);
    auto res = c.Post("/admin/accounts", R"({"name":")" + r.name + R"("})", "application/json");
    if (!res || res->status != 201) {
      std::fprintf(stderr, "hikaya-load: cannot make account %d: %s\n", i, res ? res->body.c_str() : "no answer");
      return 1;
    }
    r.pairingCode = member(res->body, "pairingCode");
    r.userId = member(res->body, "userId");
  }

  std::mutex mutex;
  std::vector<double> latencies;  // milliseconds, every request
  std::atomic<int> failures{0};
  const std::string profile =
      R"({"contentType":"application/json","customMetadata":{"Platform":"Linux"},"contentBase64":")"
      R"(W3sibmFtZSI6IlRoZSBQYXJrIiwicGFnZUNvdW50IjoyNCwiY3VycmVudFBhZ2UiOjEwLCJyZWFkUGFnZUNvdW50IjoxMiwibGFuZ3VhZ2UiOiJFbmdsaXNoIiwicmV2aWV3U3RhcnMiOjR9XQ=="})";
  auto run = [&](const Reader& r, int index) {
    httplib::Client c(r.server);
    c.set_keep_alive(true);
    c.set_connection_timeout(10);
    c.set_read_timeout(30);
    std::vector<double> mine;
    auto timed = [&](auto call) {
      auto start = Clock::now();
      auto res = call();
      mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (!res || res->status >= 300) ++failures;
      return res;
    };
    auto signin = timed([&] {
      return c.Post("/v1/signin", R"({"account":")" + r.name + R"(","pairingCode":")" + r.pairingCode + R"("})",
                    "application/json");
    });
    if (!signin) return;
    auto token = timed([&] {
      return c.Post("/v1/token", R"({"serverAuthCode":")" + member(signin->body, "serverAuthCode") + R"("})",
                    "application/json");
    });
    if (!token) return;
    c.set_bearer_token_auth(member(token->body, "token"));
    for (int round = 0; round < rounds; ++round) {
      timed([&] { return c.Put("/v1/storage/" + r.userId + ".json", profile, "application/json"); });
      const std::string book = "Book " + std::to_string((index + round) % 12);
      timed([&] {
        return c.Put("/v1/tree/ratings/" + escape(book) + "/" + r.userId + "/rating",
                     R"({"value":)" + std::to_string(1 + round % 5) + "}", "application/json");
      });
    }
    std::lock_guard lock(mutex);
    latencies.insert(latencies.end(), mine.begin(), mine.end());
  };

  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < readers; ++i) threads.emplace_back(run, std::cref(all[size_t(i)]), i);
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double p) {
    if (latencies.empty()) return 0.0;
    return latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))];
  };
  std::printf("readers %d, servers %zu, requests %zu, failures %d, %.2f s\n", readers, servers.size(),
              latencies.size(), failures.load(), seconds);
  std::printf("throughput %.0f requests/s, latency p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
              double(latencies.size()) / seconds, pct(0.50), pct(0.99), latencies.empty() ? 0.0 : latencies.back());
  return failures.load() == 0 ? 0 : 1;
}
