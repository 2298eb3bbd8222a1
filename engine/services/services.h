#pragma once
// The services the system reaches through the engine: sign-in, cloud authentication,
// cloud file storage, cloud realtime database, analytics and plain HTTP.
//
// One provider is installed at a time; until one is, the first call installs the
// embedded offline one (LocalServices) on the persistent data folder. Install and
// Shutdown belong to the main thread; the accessors may be called from any thread.

#include <memory>

#include "engine/services/analytics.h"
#include "engine/services/cloud_auth.h"
#include "engine/services/cloud_database.h"
#include "engine/services/cloud_storage.h"
#include "engine/services/http_client.h"
#include "engine/services/sign_in_client.h"

namespace engine {

class ServiceProvider {
 public:
  virtual ~ServiceProvider() = default;
  virtual SignInClient& signIn() = 0;
  virtual CloudAuth* auth() = 0;  // the default instance; null where there is none
  virtual CloudStorage& storage() = 0;
  virtual CloudDatabase& database() = 0;
  virtual Analytics& analytics() = 0;
  virtual HttpClient& http() = 0;
};

class Services {
 public:
  static SignInClient& signIn() { return provider().signIn(); }
  static CloudAuth* auth() { return provider().auth(); }
  static CloudStorage& storage() { return provider().storage(); }
  static CloudDatabase& database() { return provider().database(); }
  static Analytics& analytics() { return provider().analytics(); }
  static HttpClient& http() { return provider().http(); }

  static ServiceProvider& provider();
  // Replaces the provider; the old one is shut down (its pending tasks end first).
  static void Install(std::unique_ptr<ServiceProvider> provider);
  // Ends every service: pending tasks end cancelled, workers are joined.
  static void Shutdown();
};

}  // namespace engine
