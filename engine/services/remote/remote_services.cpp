/*
 * Signs an account in to the server in two steps, keeps the resulting session and installs the
 * clients that share it. RemoteSignInClient trades the account and pairing code for a server
 * authorisation code, and RemoteCloudAuth trades that code for a bearer token, which it puts into
 * RemoteSession. Requests sent through RemoteSession::Send get a new token when theirs is refused.
 * Sign-outs are counted, so that an answer arriving after one can be recognised as late.
 */
#include "engine/services/remote/remote_services.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/json.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/settings_store.h"
#include "engine/services/local/avatar_png.h"
#include "engine/services/local/local_task.h"
#include "engine/services/remote/remote_json.h"
#include "engine/services/remote/remote_request.h"

namespace engine {
namespace fs = std::filesystem;

// Session -------------------------------------------------------------------------------------

RemoteSession::RemoteSession(std::string baseUrl, std::chrono::milliseconds timeout)
    : baseUrl_(std::move(baseUrl)), timeout_(timeout) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

void RemoteSession::signIn(std::string token, CloudUser user) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
  user_ = std::move(user);
}

// The renewal account and code go as well, so a request refused after this cannot sign in again by
// itself. The raised count tells a renewal or sign-in still waiting for the server that its token
// is no longer wanted.
void RemoteSession::signOut() {
  std::lock_guard lock(mutex_);
  token_.clear();
  user_.reset();
  renewAccount_.clear();
  renewCode_.clear();
  ++signOuts_;
}

void RemoteSession::setRenewal(std::string account, std::string pairingCode) {
  std::lock_guard lock(mutex_);
  renewAccount_ = std::move(account);
  renewCode_ = std::move(pairingCode);
}

// Takes the request by value so that the bearer can be swapped for the second try. There is at
// most one such try, and its answer is returned as it is, even if it is another 401. A request
// without a bearer is never repeated.
HttpResponse RemoteSession::Send(RemoteRequest request) {
  HttpResponse response = request.Send();
  std::string fresh;
  if (response.status != 401 || request.bearer.empty() || !renew(request.bearer, fresh)) return response;
  request.bearer = fresh;
  return request.Send();
}

// Repeats both sign-in steps without the clients. renewing_ is held throughout, but mutex_ only
// around the fields, so token() and signOut() need not wait for the network. The lock order is
// renewing_, then mutex_; code that holds mutex_ must not call this.
bool RemoteSession::renew(const std::string& refused, std::string& fresh) {
  // If two requests sent with token A are refused together, the first renews it to B. The second
  // waits here, then finds B in token_ and uses it without signing in again.
  std::lock_guard one(renewing_);
  std::string account, code;
  uint64_t signOutsAtStart;
  {
    std::lock_guard lock(mutex_);
    // An empty token_ means signed out, and a renewal must not undo that.
    if (token_.empty() || renewAccount_.empty()) return false;
    if (token_ != refused) {  // renewed by another request meanwhile
      fresh = token_;
      return true;
    }
    account = renewAccount_;
    code = renewCode_;
    signOutsAtStart = signOuts_;
  }
  RemoteRequest signIn;
  signIn.method = "POST";
  signIn.url = baseUrl_ + "/v1/signin";
  signIn.timeout = timeout_;
  signIn.body = RemoteJson::Object({{"account", account}, {"pairingCode", code}});
  HttpResponse granted = signIn.Send();
  rapidjson::Document doc;
  std::string serverCode, token;
  if (!granted.ok() || !RemoteJson::Parse(granted.body, doc) ||
      !Json::Get(doc, "serverAuthCode", serverCode)) {
    Debug::LogWarning("SERVICES: the server's token ran out and signing in again failed: " +
                      (granted.ok() ? std::string("the answer is not understood") : granted.error));
    return false;
  }
  // The copy keeps the POST method and the timeout; only the address and the body differ.
  RemoteRequest redeem = signIn;
  redeem.url = baseUrl_ + "/v1/token";
  redeem.body = RemoteJson::Object({{"serverAuthCode", serverCode}});
  HttpResponse issued = redeem.Send();
  if (!issued.ok() || !RemoteJson::Parse(issued.body, doc) || !Json::Get(doc, "token", token) ||
      token.empty()) {
    Debug::LogWarning("SERVICES: the server's token ran out and a new one was refused: " +
                      (issued.ok() ? std::string("the answer is not understood") : issued.error));
    return false;
  }
  std::lock_guard lock(mutex_);
  // mutex_ was free during both requests, so signOut() may have run in between. With signOuts_ at
  // 2 at the start and 3 now, storing the token would sign the account back in.
  if (signOuts_ != signOutsAtStart) return false;  // signed out meanwhile: the new token is not kept
  token_ = std::move(token);
  fresh = token_;
  Debug::Log("SERVICES: the server's token ran out; signed in again");
  return true;
}

std::string RemoteSession::token() const {
  std::lock_guard lock(mutex_);
  return token_;
}

std::optional<CloudUser> RemoteSession::user() const {
  std::lock_guard lock(mutex_);
  return user_;
}

uint64_t RemoteSession::signOuts() const {
  std::lock_guard lock(mutex_);
  return signOuts_;
}

// Sign-in ---------------------------------------------------------------------------------------

namespace {
// What the worker hands to the continuations. A refusal, a missing account or an unreadable answer
// still ends the job successfully with `granted` false, so a faulted task stands for a failure of
// another kind.
struct Grant {
  bool granted = false;
  std::string account, userId, userName, serverCode, avatar;
};
}  // namespace

RemoteSignInClient::RemoteSignInClient(WorkerQueue& worker, ServiceFaults& faults, RemoteSession& session)
    : worker_(worker), faults_(faults), session_(session) {}

std::string RemoteSignInClient::userId() const {
  std::lock_guard lock(mutex_);
  return userId_;
}
std::string RemoteSignInClient::userName() const {
  std::lock_guard lock(mutex_);
  return userName_;
}
std::string RemoteSignInClient::avatarPng() const {
  std::lock_guard lock(mutex_);
  return avatar_;
}
// Stays empty even when signed in unless the configuration asks for a server authorisation code.
std::string RemoteSignInClient::serverAuthCode() const {
  std::lock_guard lock(mutex_);
  return serverCode_;
}
std::string RemoteSignInClient::idToken() const { return {}; }  // the server issues none

// The request runs on the worker, and its result is used twice: one continuation updates this
// client on the main thread and calls onDone, the other completes the returned task. The task
// tells whether the server granted the sign-in; onDone gets true only when this client is signed
// in at that moment.
Task<bool> RemoteSignInClient::Authenticate(std::function<void(bool success)> onDone, bool silent) {
  (void)silent;  // nothing is ever shown: the account and its code come from the start options
  TaskSource<bool> answer;
  uint64_t startedIn;
  bool debug;
  {
    std::lock_guard lock(mutex_);
    // Remembered so that the continuation can tell whether a sign-in or sign-out was completed
    // while the server was answering.
    startedIn = generation_;
    debug = debugLogging_;
    if (!initialized_) {
      Debug::LogError("SIGNIN: the sign-in client is used before Initialize");
      // mutex_ is still held here, so the callback is posted; called directly it would run under
      // the lock.
      MainThread::Post([onDone] {
        if (onDone) onDone(false);
      });
      answer.SetResult(false);
      return answer.task();
    }
  }
  // Read here, on the caller's thread: the environment is not for workers to read while
  // the main thread might change it.
  const char* variable = std::getenv(kPairingCodeVariable);
  const std::string pairingCode = variable ? variable : "";
  // The address and timeout are copied so that the worker's job needs no pointer to this client,
  // which may be gone before the job runs.
  const std::string url = session_.baseUrl() + "/v1/signin";
  const auto timeout = session_.timeout();

  Task<Grant> grant = RunOnWorker<Grant>(
      worker_, faults_, "signin.authenticate", [pairingCode, url, timeout](Grant& out, std::string&) {
        const std::string account = LocalSignInClient::accountName();
        if (account.empty()) return true;  // nobody to sign in: the same as a player who cancels
        if (pairingCode.empty()) {
          Debug::LogError(std::string("SIGNIN: no pairing code for the account \"") + account + "\"; set " +
                          kPairingCodeVariable + " to the code the server gave for it");
          return true;
        }
        RemoteRequest request;
        request.method = "POST";
        request.url = url;
        request.timeout = timeout;
        request.body = RemoteJson::Object({{"account", account}, {"pairingCode", pairingCode}});
        HttpResponse response = request.Send();
        if (!response.ok()) {
          Debug::LogError("SIGNIN: the server did not sign the account in: " + response.error);
          return true;
        }
        rapidjson::Document doc;
        if (!RemoteJson::Parse(response.body, doc) || !Json::Get(doc, "userId", out.userId) ||
            !Json::Get(doc, "displayName", out.userName) ||
            !Json::Get(doc, "serverAuthCode", out.serverCode)) {
          Debug::LogError("SIGNIN: the server's answer to the sign-in is not understood");
          return true;
        }
        out.avatar = AvatarPngFor(account);
        out.account = account;
        // Set last: fields filled before a failed parse do not count, because `granted` is still
        // false.
        out.granted = true;
        return true;
      });

  // The weak pointer expires with the client, and the check comes before any member is touched;
  // onDone is then not called. For the check to hold, the client has to be destroyed on the main
  // thread.
  grant.ContinueWithOnMainThread([this, alive = std::weak_ptr<int>(lifetime_), onDone, startedIn, debug,
                                  pairingCode](const Task<Grant>& done) {
    if (alive.expired()) return;
    bool success = false;
    if (done.isFaulted()) Debug::LogError("SIGNIN: sign-in failed: " + done.error());
    if (done.isSucceeded() && done.result().granted) {
      std::lock_guard lock(mutex_);
      // If the sign-in starts at generation 3 and SignOut makes it 4, the late grant matches
      // neither branch and is dropped. If two calls both start at 3, the first is taken over and
      // makes it 4; the second changes nothing and reports success, as the client is signed in.
      if (generation_ == startedIn && !authenticated_) {
        const Grant& g = done.result();
        authenticated_ = true;
        userId_ = g.userId;
        userName_ = g.userName;
        avatar_ = g.avatar;
        if (configuration_.requestServerAuthCode) serverCode_ = g.serverCode;
        // Handed over together with the sign-in, so the session can renew a token from the first
        // one on. This locks the session's mutex inside the client's; the session must therefore
        // never call back into this client under its lock.
        session_.setRenewal(g.account, pairingCode);
        ++generation_;
        success = true;
      } else if (authenticated_) {
        success = true;
      }
    }
    // userName() locks mutex_ itself, so this has to stay outside the block above.
    if (success && debug) Debug::Log("SIGNIN: signed in to the server as " + userName());
    if (onDone) onDone(success);
  });
  // Does not depend on the client's lifetime, so a caller waiting on the task gets an answer even
  // when the client is gone. A faulted grant becomes false here, not a faulted task.
  grant.ContinueWith([answer](const Task<Grant>& done) mutable {
    answer.SetResult(done.isSucceeded() && done.result().granted);
  });
  return answer.task();
}

// The generation rises even when nobody is signed in, which drops a sign-in still under way. The
// bearer token is not touched: it belongs to RemoteSession and is cleared by
// RemoteCloudAuth::SignOut.
void RemoteSignInClient::SignOut() {
  std::lock_guard lock(mutex_);
  authenticated_ = false;
  ++generation_;
  userId_.clear();
  userName_.clear();
  avatar_.clear();
  serverCode_.clear();
}

// Cloud authentication ------------------------------------------------------------------------------

RemoteCloudAuth::RemoteCloudAuth(WorkerQueue& worker, ServiceFaults& faults, RemoteSession& session)
    : worker_(worker), faults_(faults), session_(session) {}

Task<CloudUser> RemoteCloudAuth::SignInWithCredentialAsync(const Credential& credential) {
  // Read before the job is queued, so a sign-out while the job still waits for the worker is
  // noticed too.
  const uint64_t signOutsAtStart = session_.signOuts();
  const std::string provider = credential.provider();
  const std::string secret = CloudAuthAccess::secret(credential);
  const std::string url = session_.baseUrl() + "/v1/token";
  const auto timeout = session_.timeout();
  return RunOnWorker<CloudUser>(
      worker_, faults_, "auth.signIn",
      [this, provider, secret, url, timeout, signOutsAtStart](CloudUser& user, std::string& error) {
        if (provider != "playgames") {
          error = "credentials of the provider \"" + provider + "\" are not accepted";
          return false;
        }
        if (secret.empty()) {
          error = "the credential holds no server authorisation code";
          return false;
        }
        RemoteRequest request;
        request.method = "POST";
        request.url = url;
        request.timeout = timeout;
        request.body = RemoteJson::Object({{"serverAuthCode", secret}});
        HttpResponse response = request.Send();
        if (!response.ok()) {
          error = response.error;
          return false;
        }
        rapidjson::Document doc;
        std::string token;
        // Points into `doc`, so it may be used only while the document lives and is not parsed
        // again.
        const rapidjson::Value* who = nullptr;
        // An empty token is refused because the session takes an empty token to mean signed out.
        if (!RemoteJson::Parse(response.body, doc) || !Json::Get(doc, "token", token) ||
            !(who = Json::GetObject(doc, "user")) || !Json::Get(*who, "userId", user.userId) ||
            !Json::Get(*who, "displayName", user.displayName) || token.empty()) {
          error = "the server's answer to the cloud sign-in is not understood";
          return false;
        }
        user.providerId = "playgames";
        if (session_.signOuts() != signOutsAtStart) {
          error = "signed out while the sign-in was under way";
          return false;
        }
        // The user is copied, not moved, because it is also the result of the task.
        session_.signIn(std::move(token), user);
        return true;
      });
}

std::optional<CloudUser> RemoteCloudAuth::currentUser() const { return session_.user(); }

void RemoteCloudAuth::SignOut() {
  // The token is copied before the session forgets it, as the revocation below still needs it. The
  // local sign-out comes first and does not depend on the server.
  const std::string token = session_.token();
  session_.signOut();
  if (token.empty()) return;
  // Revoked in the background; if the server is out of reach the token simply expires.
  RemoteRequest request;
  request.method = "POST";
  request.url = session_.baseUrl() + "/v1/signout";
  request.bearer = token;
  // A body that is not empty makes Send add the JSON content type.
  request.body = "{}";
  request.timeout = session_.timeout();
  worker_.Post([request](bool stopping) {
    // Sent directly, not through session_.Send: if the old token were refused after a new sign-in,
    // the session would repeat this request with the new token and revoke that one. A queue that
    // is stopping skips the request.
    if (!stopping) request.Send();
  });
}

// The provider -------------------------------------------------------------------------------------------

std::string RemoteServices::CheckServerUrl(const std::string& url) {
  const bool http = url.rfind("http://", 0) == 0, https = url.rfind("https://", 0) == 0;
  if (!http && !https) return "the server address must start with http:// or https://";
  const size_t hostStart = http ? 7 : 8;
  if (url.size() <= hostStart || url[hostStart] == '/') return "the server address names no host";
  // Unsigned, so that UTF-8 bytes above 127 are not negative and do not count as control
  // characters.
  for (unsigned char c : url)
    if (c <= 32 || c == 127) return "the server address holds a space or a control character";
  // Routes such as "/v1/signin" are appended to the address; after a "?" or "#" they would no
  // longer be part of the path.
  if (url.find('?') != std::string::npos || url.find('#') != std::string::npos)
    return "the server address may not hold a query or a fragment";
  // The address is written to the log when the services are installed, and a password in it would
  // appear there.
  if (url.find('@') != std::string::npos) return "the server address may not carry a user name or password";
  return {};
}

// The option is stored first and the address then read back and checked, so one given now and one
// kept from an earlier start take the same path. An address that fails the check stays stored but
// is not used.
void RemoteServices::ApplyServerOption(const std::string& option, const std::string& dataFolder) {
  SettingsStore& settings = SettingsStore::Get();
  if (option == "local") {
    settings.DeleteKey(kServerUrlKey);
    settings.Save();
  } else if (!option.empty()) {
    settings.SetString(kServerUrlKey, option);
    settings.Save();
  }
  const std::string url = settings.GetString(kServerUrlKey);
  if (url.empty()) return;  // the embedded services install themselves on first use
  if (std::string why = CheckServerUrl(url); !why.empty()) {
    Debug::LogError("SERVICES: the stored server address is not used (" + why + "); working offline");
    return;
  }
  Debug::Log("SERVICES: using hikaya-server at " + url);
  Services::Install(std::make_unique<RemoteServices>(url, dataFolder));
}

RemoteServices::RemoteServices(std::string serverUrl, const std::string& dataFolder,
                               std::chrono::milliseconds timeout)
    : session_(std::move(serverUrl), timeout),
      signIn_(signInWorker_, LocalServices::faults(), session_),
      auth_(authWorker_, LocalServices::faults(), session_),
      storage_(storageWorker_, LocalServices::faults(), session_),
      database_(databaseWorker_, LocalServices::faults(), session_),
      analytics_(analyticsWorker_, LocalServices::faults(),
                 (fs::path(dataFolder) / "analytics.log").string()),
      http_(httpWorker_, LocalServices::faults()) {
  database_.setDatabaseUrl(session_.baseUrl());
}

// The workers must stop in this body. They are declared before the session and the clients, so
// they are destroyed after them, and a job still running then would use a client or session that
// no longer exists.
RemoteServices::~RemoteServices() {
  LocalServices::faults().clear();
  for (WorkerQueue* w :
       {&signInWorker_, &authWorker_, &storageWorker_, &databaseWorker_, &analyticsWorker_, &httpWorker_})
    w->Stop();
}

}  // namespace engine
