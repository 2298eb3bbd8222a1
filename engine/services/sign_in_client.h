#pragma once
// The game-services sign-in client: the local user's account, its picture, and the
// server authorisation code that the cloud sign-in exchanges for a cloud user.
//
// Everything here is called and answered on the main thread: Authenticate's callback is
// posted there, and the user's state changes in the same main-thread step, so a caller
// never sees "authenticated" without the user name. The server code and the picture
// follow a few frames later, as they do with real game services.

#include <functional>
#include <mutex>
#include <string>

#include "engine/services/task.h"

namespace engine {

struct SignInConfiguration {
  bool requestServerAuthCode = false;  // ask for a code the cloud sign-in can redeem
  bool forceRefreshServerAuthCode = false;
  bool requestIdToken = false;
  bool requestEmail = false;
};

class SignInClient {
 public:
  virtual ~SignInClient() = default;

  // Set-up ----------------------------------------------------------------------------------
  virtual void Initialize(const SignInConfiguration& configuration) = 0;
  virtual bool isInitialized() const = 0;
  virtual void setDebugLogging(bool enabled) = 0;
  // Makes this client the platform's social-account provider.
  virtual void Activate() = 0;
  virtual bool isActivated() const = 0;

  // The local user ----------------------------------------------------------------------------
  virtual bool isAuthenticated() const = 0;
  virtual std::string userId() const = 0;    // empty while not authenticated
  virtual std::string userName() const = 0;  // empty while not authenticated
  // PNG bytes of the user's picture; empty until it has arrived (and after sign-out).
  virtual std::string avatarPng() const = 0;

  // Signs the local user in. `onDone(success)` runs on the main thread, where the user's
  // state changes in the same step; a player who cancels, or a client with no account to
  // offer, answers false. The task ends on the worker as soon as the answer is known, with
  // the callback already queued for the next drain of the main thread. Silent sign-in never
  // shows anything to the player; the local client has nothing to show either way.
  virtual Task<bool> Authenticate(std::function<void(bool success)> onDone, bool silent = false) = 0;

  // Secrets for the cloud sign-in: never log them. Empty until available (or not asked for
  // in the configuration).
  virtual std::string serverAuthCode() const = 0;
  virtual std::string idToken() const = 0;

  virtual void SignOut() = 0;
};

// The set-up state every client keeps the same way: its configuration, whether it was
// initialised and activated, and whether a user is signed in. Guarded by `mutex_`, which
// the clients also take for their own state.
class SignInClientBase : public SignInClient {
 public:
  void Initialize(const SignInConfiguration& configuration) override {
    std::lock_guard lock(mutex_);
    configuration_ = configuration;
    initialized_ = true;
  }
  bool isInitialized() const override {
    std::lock_guard lock(mutex_);
    return initialized_;
  }
  void setDebugLogging(bool enabled) override {
    std::lock_guard lock(mutex_);
    debugLogging_ = enabled;
  }
  void Activate() override {
    std::lock_guard lock(mutex_);
    activated_ = true;
  }
  bool isActivated() const override {
    std::lock_guard lock(mutex_);
    return activated_;
  }
  bool isAuthenticated() const override {
    std::lock_guard lock(mutex_);
    return authenticated_;
  }

 protected:
  mutable std::mutex mutex_;
  SignInConfiguration configuration_;
  bool initialized_ = false;
  bool activated_ = false;
  bool debugLogging_ = false;
  bool authenticated_ = false;
};

}  // namespace engine
