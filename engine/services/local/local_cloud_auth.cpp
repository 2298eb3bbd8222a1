/*
 * Exchanges a one-time server code for a signed-in user and remembers that user until sign-out.
 * The exchange runs on the worker, while SignOut and currentUser act at once on the caller's
 * thread, so mutex_ guards the state they share. A count of sign-outs ties the two ends of a
 * sign-in together.
 */
#include "engine/services/local/local_services.h"
#include "engine/services/local/local_task.h"

namespace engine {

LocalCloudAuth::LocalCloudAuth(WorkerQueue& worker, ServiceFaults& faults, LocalAccountAuthority& authority)
    : worker_(worker), faults_(faults), authority_(authority) {}

Task<CloudUser> LocalCloudAuth::SignInWithCredentialAsync(const Credential& credential) {
  uint64_t signOutsAtStart;
  {
    // Read before queueing, so that a sign-out while the job still waits in the queue is noticed
    // too.
    std::lock_guard lock(mutex_);
    signOutsAtStart = signOuts_;
  }
  std::string provider = credential.provider();
  std::string secret = CloudAuthAccess::secret(credential);
  return RunOnWorker<CloudUser>(
      worker_, faults_, "auth.signIn",
      [this, provider, secret, signOutsAtStart](CloudUser& user, std::string& error) {
        if (provider != "playgames") {
          error = "credentials of the provider \"" + provider + "\" are not accepted";
          return false;
        }
        if (secret.empty()) {
          error = "the credential holds no server authorisation code";
          return false;
        }
        // Redeeming uses the code up, so a sign-in refused further down needs a new code for
        // another try.
        std::optional<std::string> account = authority_.Redeem(secret);
        if (!account) {
          // Nothing about the code itself goes into the message: it is a secret even when wrong.
          error = "the server authorisation code is not valid or was already used";
          return false;
        }
        user.userId = LocalSignInClient::UserIdFor(*account);
        user.displayName = *account;
        user.providerId = "playgames";
        std::lock_guard lock(mutex_);
        // If the count was 2 at the start and is 3 now, a sign-out came between and user_ stays
        // empty. Check and assignment share one lock, so no sign-out can slip in between them.
        if (signOuts_ != signOutsAtStart) {
          error = "signed out while the sign-in was under way";
          return false;
        }
        user_ = user;
        return true;
      });
}

std::optional<CloudUser> LocalCloudAuth::currentUser() const {
  std::lock_guard lock(mutex_);
  return user_;
}

void LocalCloudAuth::SignOut() {
  std::lock_guard lock(mutex_);
  user_.reset();
  ++signOuts_;
}

}  // namespace engine
