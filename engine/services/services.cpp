#include "engine/services/services.h"

#include <mutex>

#include "engine/platform/paths.h"
#include "engine/services/local/local_services.h"

namespace engine {

namespace {
std::mutex& providerMutex() {
  static std::mutex m;
  return m;
}
std::unique_ptr<ServiceProvider>& current() {
  static std::unique_ptr<ServiceProvider> p;
  return p;
}
}  // namespace

ServiceProvider& Services::provider() {
  std::lock_guard lock(providerMutex());
  if (!current()) current() = std::make_unique<LocalServices>(Paths::PersistentDataPath());
  return *current();
}

void Services::Install(std::unique_ptr<ServiceProvider> provider) {
  std::unique_ptr<ServiceProvider> old;
  {
    std::lock_guard lock(providerMutex());
    old = std::move(current());
    current() = std::move(provider);
  }
  // destroyed outside the lock: its workers may still ask for the provider while ending
}

void Services::Shutdown() { Install(nullptr); }

}  // namespace engine
