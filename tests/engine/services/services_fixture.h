#pragma once
// Embedded services on a scratch data folder, with a clean main-thread queue, no planned
// faults and no local account.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/platform/main_thread.h"
#include "engine/platform/settings_store.h"
#include "engine/services/local/local_services.h"
#include "tests/support/scratch_dir.h"

namespace engine {

// Generous: a worker that is merely slow on a loaded machine must not fail a test.
constexpr std::chrono::milliseconds kTaskTimeout{10000};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalServices::faults().clear();
    MainThread::DiscardPending();
    LocalSignInClient::SetAccountName("");
    SettingsStore::Get().DeleteAll();
    services_ = std::make_unique<LocalServices>(dir_.str());
  }
  void TearDown() override {
    services_.reset();
    LocalServices::faults().clear();
    MainThread::DiscardPending();
    LocalSignInClient::SetAccountName("");
    SettingsStore::Get().DeleteAll();
  }

  template <class T>
  static void Finish(const Task<T>& task) {
    ASSERT_TRUE(task.Wait(kTaskTimeout)) << "the task did not end";
  }

  LocalServices& services() { return *services_; }
  LocalSignInClient& signIn() { return services_->localSignIn(); }

  // Signs `account` in through the sign-in client and drains until its server code has
  // arrived; returns the code.
  std::string SignInWithCode(const std::string& account) {
    LocalSignInClient::SetAccountName(account);
    signIn().Initialize({.requestServerAuthCode = true, .requestIdToken = true});
    signIn().setArrivalDelays(1, 3);
    auto task = signIn().Authenticate(nullptr);
    EXPECT_TRUE(task.Wait(kTaskTimeout));
    for (int i = 0; i < 10 && signIn().serverAuthCode().empty(); ++i) MainThread::Drain();
    return signIn().serverAuthCode();
  }

  testing_support::ScratchDir dir_;
  std::unique_ptr<LocalServices> services_;
};

}  // namespace engine
