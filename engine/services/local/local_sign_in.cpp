/*
 * Signs a player in with an account name taken from the command line or the settings. Authenticate
 * reads and checks the name on the worker, then a main-thread step marks the client signed in and
 * hands out the avatar, server code and token through deliverLater. mutex_ guards the client's
 * state, and session_ goes up at each sign-in and sign-out, so results that belong to an earlier
 * session are dropped. Initialize has to come before Authenticate.
 */
#include "engine/platform/crypto.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/settings_store.h"
#include "engine/services/local/avatar_png.h"
#include "engine/services/local/local_services.h"
#include "engine/services/local/local_task.h"

namespace engine {

std::string LocalRandomHex(size_t bytes);  // local_services.cpp

namespace {
std::mutex& accountMutex() {
  static std::mutex m;
  return m;
}
std::string& commandLineAccount() {
  static std::string name;
  return name;
}

struct Grant {
  bool granted = false;
  std::string account;
  std::string avatar;
};
}  // namespace

void LocalSignInClient::SetAccountName(const std::string& name) {
  std::lock_guard lock(accountMutex());
  commandLineAccount() = name;
}

std::string LocalSignInClient::accountName() {
  {
    std::lock_guard lock(accountMutex());
    // A name from the command line wins over the stored setting; setting it to empty text brings
    // the stored one back.
    if (!commandLineAccount().empty()) return commandLineAccount();
  }
  return SettingsStore::Get().GetString(kAccountKey);
}

std::string LocalSignInClient::CheckAccountName(const std::string& name) {
  if (name.empty()) return "the account name is empty";
  if (name.size() > 64) return "the account name is longer than 64 bytes";
  // The bytes are read as unsigned so that UTF-8 passes: "é" is 195 and 169, which a signed char
  // would turn negative and so below 32.
  for (unsigned char c : name)
    if (c < 32 || c == 127) return "the account name holds a control character";
  if (name.front() == ' ' || name.back() == ' ') return "the account name starts or ends with a space";
  return {};
}

std::string LocalSignInClient::UserIdFor(const std::string& account) {
  // The digest has 32 hex digits and the first 28 are kept. The id depends on the name alone, so
  // an account keeps its id across runs.
  return Md5::HexDigest("hikaya local account\n" + account).substr(0, 28);
}

LocalSignInClient::LocalSignInClient(WorkerQueue& worker, ServiceFaults& faults,
                                     LocalAccountAuthority& authority)
    : worker_(worker), faults_(faults), authority_(authority) {}

std::string LocalSignInClient::userId() const {
  std::lock_guard lock(mutex_);
  return authenticated_ ? UserIdFor(account_) : std::string();
}

std::string LocalSignInClient::userName() const {
  std::lock_guard lock(mutex_);
  return authenticated_ ? account_ : std::string();
}

std::string LocalSignInClient::avatarPng() const {
  std::lock_guard lock(mutex_);
  return avatar_;
}

std::string LocalSignInClient::serverAuthCode() const {
  std::lock_guard lock(mutex_);
  return serverCode_;
}

std::string LocalSignInClient::idToken() const {
  std::lock_guard lock(mutex_);
  return idToken_;
}

void LocalSignInClient::setArrivalDelays(int avatarDrains, int serverCodeDrains) {
  std::lock_guard lock(mutex_);
  avatarDrains_ = avatarDrains;
  serverCodeDrains_ = serverCodeDrains;
}

// Passes through the main-thread queue `drains` times before delivering: 2 posts twice, 0 delivers
// within the call. `deliver` runs with mutex_ held, so it writes the fields directly and must not
// call the getters, and callers must not hold the lock.
void LocalSignInClient::deliverLater(int drains, uint64_t session, std::function<void()> deliver) {
  if (drains <= 0) {
    std::lock_guard lock(mutex_);
    if (session_ == session) deliver();
    return;
  }
  MainThread::Post(
      [this, alive = std::weak_ptr<int>(lifetime_), drains, session, deliver = std::move(deliver)] {
        // `alive` is tested before `this` is touched, because the client may be gone by the time
        // the queue gets here.
        if (!alive.expired()) deliverLater(drains - 1, session, deliver);
      });
}

Task<bool> LocalSignInClient::Authenticate(std::function<void(bool success)> onDone, bool silent) {
  (void)silent;  // the local account has no dialog to show or to skip
  TaskSource<bool> answer;
  uint64_t startedIn;
  bool debug;
  {
    std::lock_guard lock(mutex_);
    startedIn = session_;
    debug = debugLogging_;
    if (!initialized_) {
      Debug::LogError("SIGNIN: the sign-in client is used before Initialize");
      // Even this early refusal reaches onDone through the queue, never from inside the call.
      MainThread::Post([onDone] {
        if (onDone) onDone(false);
      });
      answer.SetResult(false);
      return answer.task();
    }
  }

  Task<Grant> grant =
      RunOnWorker<Grant>(worker_, faults_, "signin.authenticate", [](Grant& out, std::string&) {
        out.account = accountName();
        // Returning true with `granted` still false ends the task as a success without a sign-in,
        // so no failure is logged for it.
        if (out.account.empty()) return true;  // nobody to sign in: the same as a player who cancels
        std::string problem = CheckAccountName(out.account);
        if (!problem.empty()) {
          Debug::LogError("SIGNIN: cannot sign in with the local account: " + problem);
          return true;
        }
        out.avatar = AvatarPngFor(out.account);
        out.granted = true;
        return true;
      });

  grant.ContinueWithOnMainThread(
      [this, alive = std::weak_ptr<int>(lifetime_), onDone, startedIn, debug](const Task<Grant>& done) {
        if (alive.expired()) return;
        bool success = false;
        if (done.isFaulted())
          Debug::LogError("SIGNIN: sign-in failed: " + done.error());
        else if (done.isCanceled() && debug)
          Debug::Log("SIGNIN: sign-in cancelled: " + done.error());
        if (done.isSucceeded() && done.result().granted) {
          std::lock_guard lock(mutex_);
          // A sign-out while the sign-in was under way wins: the player asked for it last.
          if (session_ == startedIn && !authenticated_) {
            // If startedIn is 4 and SignOut has made session_ 5, this branch is skipped and
            // success stays false. Otherwise the sign-in itself moves session_ to 5, and the
            // deliveries below carry that number.
            authenticated_ = true;
            account_ = done.result().account;
            ++session_;
            success = true;
          } else if (authenticated_) {
            // Another Authenticate finished first; the player is signed in, so this one reports
            // success too.
            success = true;
          }
        }
        if (success) {
          uint64_t session;
          int avatarDrains, codeDrains;
          bool wantCode, wantToken;
          {
            std::lock_guard lock(mutex_);
            session = session_;
            avatarDrains = avatarDrains_;
            codeDrains = serverCodeDrains_;
            wantCode = configuration_.requestServerAuthCode;
            wantToken = configuration_.requestIdToken;
          }
          std::string avatar = done.result().avatar, account = done.result().account;
          // With a delay of 0 the avatar is in place before onDone runs below.
          deliverLater(avatarDrains, session, [this, avatar] { avatar_ = avatar; });
          if (wantCode || wantToken)
            deliverLater(codeDrains, session, [this, account, wantCode, wantToken] {
              if (wantCode) serverCode_ = authority_.Issue(account);
              if (wantToken) idToken_ = LocalRandomHex(32);
            });
          if (debug) Debug::Log("SIGNIN: signed in as " + account);
        }
        if (onDone) onDone(success);
      });
  // Registered after the main-thread step, so by the time a caller sees the task end,
  // that step is already queued: one drain of the main thread then finishes the sign-in.
  grant.ContinueWith([answer](const Task<Grant>& done) mutable {
    // A refused name, a fault and a cancellation all end as false; the caller's task itself is
    // never faulted.
    answer.SetResult(done.isSucceeded() && done.result().granted);
  });
  return answer.task();
}

void LocalSignInClient::SignOut() {
  std::lock_guard lock(mutex_);
  // Revoke needs the name, so it comes before account_ is cleared.
  if (authenticated_) authority_.Revoke(account_);
  authenticated_ = false;
  // Counted up even when nobody is signed in, which is how a sign-in still under way gets dropped.
  ++session_;
  account_.clear();
  avatar_.clear();
  serverCode_.clear();
  idToken_.clear();
}

}  // namespace engine
