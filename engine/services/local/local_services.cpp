/*
 * Wires the embedded services together and issues the one-time codes that link sign-in to
 * authentication. LocalServices gives a service its own worker and a path under the data folder,
 * and passes the same fault plans to them all. Codes live only in memory, so they do not survive a
 * restart.
 */
#include "engine/services/local/local_services.h"

#include <openssl/rand.h>

#include <filesystem>

#include "engine/platform/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Codes and tokens must not be guessable: they are what proves a sign-in.
std::string randomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  // An empty result stands for failure, so callers must test for it; Issue refuses to hand out
  // such a code.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(bytes)) != 1) return {};
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    // A byte becomes two digits, high half first: 0xa7 gives "a7", so 32 bytes give 64 digits.
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}
}  // namespace

std::string LocalAccountAuthority::Issue(const std::string& account) {
  std::string code = randomHex(32);
  if (code.empty()) {
    Debug::LogError("SIGNIN: no random source for a server code");
    return {};
  }
  std::lock_guard lock(mutex_);
  codes_[code] = account;
  return code;
}

std::optional<std::string> LocalAccountAuthority::Redeem(const std::string& code) {
  // Lookup and removal happen under one lock, so of two callers with the same code only one gets
  // the account.
  std::lock_guard lock(mutex_);
  auto it = codes_.find(code);
  if (it == codes_.end()) return std::nullopt;
  std::string account = it->second;
  codes_.erase(it);
  return account;
}

void LocalAccountAuthority::Revoke(const std::string& account) {
  std::lock_guard lock(mutex_);
  for (auto it = codes_.begin(); it != codes_.end();)
    it = it->second == account ? codes_.erase(it) : std::next(it);
}

ServiceFaults& LocalServices::faults() {
  static ServiceFaults* f = new ServiceFaults;  // never destroyed: workers may consult it at exit
  return *f;
}

// Sign-in and authentication share authority_, so a code issued through one can be redeemed
// through the other.
LocalServices::LocalServices(const std::string& dataFolder)
    : signIn_(signInWorker_, faults(), authority_),
      auth_(authWorker_, faults(), authority_),
      storage_(storageWorker_, faults(), (fs::path(dataFolder) / "cloud" / "storage").string()),
      database_(databaseWorker_, faults(), (fs::path(dataFolder) / "cloud" / "database.db").string()),
      analytics_(analyticsWorker_, faults(), (fs::path(dataFolder) / "analytics.log").string()),
      http_(httpWorker_, faults()) {}

LocalServices::~LocalServices() {
  // A task held at a gate would keep its worker from ever joining.
  faults().clear();
  // Queued work holds plain pointers to the services, so the workers are stopped here, before the
  // members are destroyed and the database closes its handle.
  for (WorkerQueue* w :
       {&signInWorker_, &authWorker_, &storageWorker_, &databaseWorker_, &analyticsWorker_, &httpWorker_})
    w->Stop();
}

std::string LocalRandomHex(size_t bytes) { return randomHex(bytes); }

}  // namespace engine
