#pragma once
// Cloud authentication: a cloud user signed in with a credential from the game services.

#include <optional>
#include <string>

#include "engine/services/task.h"

namespace engine {

struct CloudUser {
  std::string userId;  // stable for an account
  std::string displayName;
  std::string photoUrl;     // empty when the user has none
  std::string email;        // empty when unknown
  std::string phoneNumber;  // empty when unknown
  std::string providerId;   // who vouched for the user ("playgames")
};

// What the cloud sign-in presents. The secret inside is never printed or logged; it
// leaves this object only through the authentication client.
class Credential {
 public:
  static Credential FromGameServicesAuthCode(std::string serverAuthCode) {
    return Credential("playgames", std::move(serverAuthCode));
  }
  const std::string& provider() const { return provider_; }
  bool empty() const { return secret_.empty(); }

 private:
  friend class CloudAuthAccess;
  Credential(std::string provider, std::string secret)
      : provider_(std::move(provider)), secret_(std::move(secret)) {}
  std::string provider_;
  std::string secret_;
};

// How an authentication client reads the secret of a credential.
class CloudAuthAccess {
 public:
  static const std::string& secret(const Credential& credential) { return credential.secret_; }
};

class CloudAuth {
 public:
  virtual ~CloudAuth() = default;
  // Ends faulted with the reason when the credential is refused.
  virtual Task<CloudUser> SignInWithCredentialAsync(const Credential& credential) = 0;
  virtual std::optional<CloudUser> currentUser() const = 0;
  virtual void SignOut() = 0;
};

}  // namespace engine
