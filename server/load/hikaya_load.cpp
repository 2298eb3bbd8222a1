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

// Gives an empty string when the body does not parse, is not an object or has no text under the
// key, so a refused reply yields an empty code or token, not an exception.
std::string member(const std::string& body, const char* key) {
  rapidjson::Document doc;
  doc.Parse(body.c_str());
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember(key) || !doc[key].IsString()) return {};
  return doc[key].GetString();
}

// The colon after the host belongs to the prefix: a URL without a port is refused, and so is a
// host name that merely begins with localhost.
bool local(const std::string& url) {
  return url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("http://localhost:", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> servers;
  int readers = 200, rounds = 10;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option given last, without its value, reads as empty: --servers then adds an empty
    // address, which local() refuses, and --readers or --rounds parses as 0 and is clamped to 1.
    std::string v = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--servers") {
      // For "a,b" the comma is at 1, so "a" is added and the search resumes at 2, where no comma
      // is left: "b" is added and the loop ends. Repeating the option adds to the list.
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
      std::fprintf(stderr, "hikaya-load: %s is not a local address; the load stays on this machine\n",
                   s.c_str());
      return 2;
    }

  // Accounts first, untimed: making one hashes its code, which is the admin's cost.
  std::vector<Reader> all(static_cast<size_t>(readers));
  // A taken name is refused, so the clock value keeps this run's names apart from those that other
  // runs left in the database.
  const std::string stamp = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
  for (int i = 0; i < readers; ++i) {
    Reader& r = all[size_t(i)];
    // With two servers, readers 0, 2, 4 use the first and 1, 3, 5 the second; a reader stays with
    // its server for all its requests.
    r.server = servers[size_t(i) % servers.size()];
    r.name = "reader-" + stamp + "-" + std::to_string(i);
    httplib::Client c(r.server);
    c.set_bearer_token_auth(admin);
    auto res = c.Post("/admin/accounts", R"({"name":")" + r.name + R"("})", "application/json");
    if (!res || res->status != 201) {
      std::fprintf(stderr, "hikaya-load: cannot make account %d: %s\n", i,
                   res ? res->body.c_str() : "no answer");
      return 1;
    }
    r.pairingCode = member(res->body, "pairingCode");
    r.userId = member(res->body, "userId");
  }

  // Guards latencies and byKind, which a thread adds to in one go at its end. failures changes
  // during the requests and is atomic instead.
  std::mutex mutex;
  std::vector<double> latencies;  // milliseconds, every request
  // The order must match the kind numbers passed to timed(), which also index byKind.
  const char* kKinds[] = {"sign-in", "token", "upload", "rating"};
  std::vector<double> byKind[4];
  std::atomic<int> failures{0};
  const std::string profile =
      R"({"contentType":"application/json","customMetadata":{"Platform":"Linux"},"contentBase64":")"
      R"(W3sibmFtZSI6IlRoZSBQYXJrIiwicGFnZUNvdW50IjoyNCwiY3VycmVudFBhZ2UiOjEwLCJyZWFkUGFnZUNvdW50IjoxMiwibGFuZ3VhZ2UiOiJFbmdsaXNoIiwicmV2aWV3U3RhcnMiOjR9XQ=="})";
  auto run = [&](const Reader& r, int index) {
    // A new connection per request, as the app makes them: a kept-alive connection would
    // hold one of the server's threads for each idle reader.
    httplib::Client c(r.server);
    c.set_connection_timeout(10);
    c.set_read_timeout(30);
    std::vector<double> mine, mineByKind[4];
    // Records the time of a request whether or not it succeeds; no answer, or a status of 300 and
    // above, counts as a failure.
    auto timed = [&](int kind, auto call) {
      auto start = Clock::now();
      auto res = call();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      mine.push_back(ms);
      mineByKind[kind].push_back(ms);
      if (!res || res->status >= 300) {
        // The value before the increment is compared, so the first five failures across all
        // threads are printed and later ones only counted.
        if (failures++ < 5)
          std::fprintf(stderr, "hikaya-load: %s\n",
                       res ? (std::to_string(res->status) + " " + res->body).c_str()
                           : httplib::to_string(res.error()).c_str());
      }
      return res;
    };
    auto signin = timed(0, [&] {
      return c.Post("/v1/signin",
                    R"({"account":")" + r.name + R"(","pairingCode":")" + r.pairingCode + R"("})",
                    "application/json");
    });
    if (!signin) return;
    auto token = timed(1, [&] {
      return c.Post("/v1/token", R"({"serverAuthCode":")" + member(signin->body, "serverAuthCode") + R"("})",
                    "application/json");
    });
    if (!token) return;
    c.set_bearer_token_auth(member(token->body, "token"));
    for (int round = 0; round < rounds; ++round) {
      timed(2, [&] { return c.Put("/v1/storage/" + r.userId + ".json", profile, "application/json"); });
      // Reader 10 writes to Book-10, Book-11, then Book-0, so readers meet on the same books,
      // while the user id in the path gives each its own leaf. The rating runs from 1 to 5 and
      // starts again at round 5.
      const std::string book = "Book-" + std::to_string((index + round) % 12);
      timed(3, [&] {
        return c.Put("/v1/tree/ratings/" + book + "/" + r.userId + "/rating",
                     R"({"value":)" + std::to_string(1 + round % 5) + "}", "application/json");
      });
    }
    // Merging after the last request keeps any wait for the lock out of the measured latencies.
    std::lock_guard lock(mutex);
    latencies.insert(latencies.end(), mine.begin(), mine.end());
    for (int k = 0; k < 4; ++k) byKind[k].insert(byKind[k].end(), mineByKind[k].begin(), mineByKind[k].end());
  };

  const auto start = Clock::now();
  std::vector<std::thread> threads;
  // std::thread copies its arguments unless given a reference wrapper. The references stay valid
  // because the vector is not resized and outlives the joins below.
  for (int i = 0; i < readers; ++i) threads.emplace_back(run, std::cref(all[size_t(i)]), i);
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  // Sorts the caller's vector in place and picks by index: for 10 values, p = 0.5 takes index 5
  // and 0.99 takes index 9. The cap keeps p = 1 inside the vector.
  auto pctOf = [](std::vector<double>& v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
  };
  auto pct = [&](double p) { return pctOf(latencies, p); };
  std::printf("readers %d, servers %zu, requests %zu, failures %d, %.2f s\n", readers, servers.size(),
              latencies.size(), failures.load(), seconds);
  // The maximum must be read after the pct calls: they leave latencies sorted, which makes back()
  // the largest value.
  const double p50 = pct(0.50), p99 = pct(0.99), worst = latencies.empty() ? 0.0 : latencies.back();
  std::printf("throughput %.0f requests/s, latency p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
              double(latencies.size()) / seconds, p50, p99, worst);
  for (int k = 0; k < 4; ++k)
    std::printf("  %-8s %5zu requests, p50 %.1f ms, p99 %.1f ms\n", kKinds[k], byKind[k].size(),
                pctOf(byKind[k], 0.5), pctOf(byKind[k], 0.99));
  return failures.load() == 0 ? 0 : 1;
}
