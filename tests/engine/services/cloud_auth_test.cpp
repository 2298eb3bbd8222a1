/*
 * Checks signing in to the cloud account with a server authorisation code. The fixture signs a
 * player in locally to get a code, the code is wrapped in a credential, and the task yields a
 * CloudUser or ends faulted or cancelled. A code is good for one successful sign-in. Planned
 * faults and gates are armed before the call they are meant for.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/log.h"
#include "tests/engine/services/services_fixture.h"

namespace engine {
namespace {

class CloudSignIn : public ServicesTest {
 protected:
  // Returns only when the task has ended, so callers can look at its outcome at once. Tests that
  // need a sign-in still in progress call the service directly.
  Task<CloudUser> SignInCloud(const std::string& code) {
    auto task = services().auth()->SignInWithCredentialAsync(Credential::FromGameServicesAuthCode(code));
    Finish(task);
    return task;
  }
};

TEST_F(CloudSignIn, TheServerCodeBecomesACloudUserWithAStableId) {
  // Capturing starts before the code is issued, so the search for secrets below covers that step
  // too.
  LogCapture log;
  const std::string code = SignInWithCode("Layla");
  auto task = SignInCloud(code);
  ASSERT_TRUE(task.isSucceeded()) << task.error();
  EXPECT_EQ(task.result().userId, LocalSignInClient::UserIdFor("Layla"));
  EXPECT_EQ(task.result().userId.size(), 28u);
  EXPECT_EQ(task.result().displayName, "Layla");
  EXPECT_EQ(task.result().providerId, "playgames");
  ASSERT_TRUE(services().auth()->currentUser().has_value());
  EXPECT_EQ(services().auth()->currentUser()->userId, task.result().userId);

  // Secrets stay out of the log, whatever was logged on the way.
  for (const auto& entry : log.entries()) {
    EXPECT_EQ(entry.message.find(code), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find(signIn().idToken()), std::string::npos) << entry.message;
  }
}

TEST_F(CloudSignIn, UserIdsAreTheSameForAnAccountAndDifferBetweenAccounts) {
  EXPECT_EQ(LocalSignInClient::UserIdFor("Layla"), LocalSignInClient::UserIdFor("Layla"));
  EXPECT_NE(LocalSignInClient::UserIdFor("Layla"), LocalSignInClient::UserIdFor("layla"));
  EXPECT_NE(LocalSignInClient::UserIdFor("Layla"), LocalSignInClient::UserIdFor("Omar"));
  EXPECT_EQ(LocalSignInClient::UserIdFor("Layla").find("Layla"), std::string::npos);
}

TEST_F(CloudSignIn, RefusedCredentialsFaultWithTheReason) {
  const std::string code = SignInWithCode("Layla");
  ASSERT_TRUE(SignInCloud(code).isSucceeded());
  // The successful sign-in above spent the code and left a user; without signing out, the checks
  // for no current user would fail.
  services().auth()->SignOut();
  const std::pair<std::string, std::string> cases[] = {
      {"", "the credential holds no server authorisation code"},
      {code, "the server authorisation code is not valid or was already used"},  // used once already
      {std::string(64, '0'), "the server authorisation code is not valid or was already used"},
  };
  for (const auto& [given, reason] : cases) {
    auto task = SignInCloud(given);
    EXPECT_TRUE(task.isFaulted());
    EXPECT_EQ(task.error(), reason);
    EXPECT_FALSE(services().auth()->currentUser().has_value());
  }
}

// Each planned fault hits one call and is then spent, so the same code fails, is cancelled, and at
// last succeeds.
TEST_F(CloudSignIn, PlannedFaultsEndTheTaskFaultedOrCancelled) {
  const std::string code = SignInWithCode("Layla");
  LocalServices::faults().failNext("auth.signIn", "backend unavailable");
  auto failed = SignInCloud(code);
  EXPECT_TRUE(failed.isFaulted());
  EXPECT_EQ(failed.error(), "backend unavailable");
  LocalServices::faults().cancelNext("auth.signIn", "cancelled by the player");
  auto cancelled = SignInCloud(code);
  EXPECT_TRUE(cancelled.isCanceled());
  EXPECT_EQ(cancelled.error(), "cancelled by the player");
  EXPECT_FALSE(services().auth()->currentUser().has_value());
  EXPECT_TRUE(SignInCloud(code).isSucceeded());  // a planned fault does not use up the code
}

TEST_F(CloudSignIn, CompletionsCanBeBroughtToTheMainThread) {
  const std::string code = SignInWithCode("Layla");
  // Armed before the call so that the worker stops inside the sign-in. Waiting until the gate is
  // reached means the first Drain runs while the task is surely unfinished.
  auto gate = LocalServices::faults().holdNext("auth.signIn");
  std::string seen;
  std::thread::id ranOn;
  auto task = services().auth()->SignInWithCredentialAsync(Credential::FromGameServicesAuthCode(code));
  // seen and ranOn are captured by reference, so the continuation has to run, in the last Drain,
  // before they go out of scope.
  task.ContinueWithOnMainThread([&](const Task<CloudUser>& t) {
    seen = t.result().displayName;
    ranOn = std::this_thread::get_id();
  });
  ASSERT_TRUE(gate->WaitUntilReached(kTaskTimeout));
  MainThread::Drain();
  EXPECT_EQ(seen, "");  // still held
  gate->Open();
  Finish(task);
  EXPECT_EQ(seen, "");  // ended on the worker; the continuation waits for the main thread
  MainThread::Drain();
  EXPECT_EQ(seen, "Layla");
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(CloudSignIn, ASignOutDuringTheSignInIsNotUndone) {
  const std::string code = SignInWithCode("Layla");
  auto gate = LocalServices::faults().holdNext("auth.signIn");
  auto task = services().auth()->SignInWithCredentialAsync(Credential::FromGameServicesAuthCode(code));
  // The sign-out has to fall while the request is held. Once the gate opens, the late answer must
  // not set a current user again, so the task faults instead.
  ASSERT_TRUE(gate->WaitUntilReached(kTaskTimeout));
  services().auth()->SignOut();
  gate->Open();
  Finish(task);
  EXPECT_TRUE(task.isFaulted());
  EXPECT_EQ(task.error(), "signed out while the sign-in was under way");
  EXPECT_FALSE(services().auth()->currentUser().has_value());
}

}  // namespace
}  // namespace engine
