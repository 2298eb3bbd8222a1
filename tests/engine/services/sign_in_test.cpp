/*
 * Takes the local sign-in client through whole sign-ins: whose account is used, when the state
 * changes, what arrives later and how failures are answered. A sign-in has two halves: its task
 * ends away from the main thread, and the new state and the callback follow when the main thread
 * drains its queue. The tests therefore wait for the task first and drain afterwards, with further
 * drains for the picture and the server code. Faults and gates planned through
 * LocalServices::faults() act on the next matching task and have to be set before it starts.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "tests/engine/services/services_fixture.h"

namespace engine {
namespace {

class SignIn : public ServicesTest {
 protected:
  // Runs one sign-in to its callback; returns what the callback said (or "no callback").
  std::string Authenticate() {
    std::string answer = "no callback";
    auto task = signIn().Authenticate([&](bool ok) { answer = ok ? "true" : "false"; });
    EXPECT_TRUE(task.Wait(kTaskTimeout));
    // The callback captures answer by reference and runs inside this drain, while the variable
    // still exists.
    MainThread::Drain();
    return answer;
  }
};

TEST_F(SignIn, WhoSignsInDependsOnTheCommandLineThenTheSettingsStore) {
  struct Case {
    const char* name;
    std::string commandLine, stored;
    std::string answer, user;
  };
  const Case cases[] = {
      {"no account is a player who cancelled", "", "", "false", ""},
      {"the command line names the account", "Layla", "", "true", "Layla"},
      {"the settings store names it otherwise", "", "Omar", "true", "Omar"},
      {"the command line wins", "Layla", "Omar", "true", "Layla"},
      {"Arabic names are fine", "\xd9\x84\xd9\x8a\xd9\x84\xd9\x89", "", "true",
       "\xd9\x84\xd9\x8a\xd9\x84\xd9\x89"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts signed out and writes both sources, empty ones too, so no name from the
    // case before can answer for this one.
    signIn().SignOut();
    LocalSignInClient::SetAccountName(c.commandLine);
    SettingsStore::Get().SetString(LocalSignInClient::kAccountKey, c.stored);
    signIn().Initialize({});
    EXPECT_EQ(Authenticate(), c.answer);
    EXPECT_EQ(signIn().isAuthenticated(), c.answer == "true");
    EXPECT_EQ(signIn().userName(), c.user);
    // The user id follows from the account name alone, so the test can compute the expected one.
    EXPECT_EQ(signIn().userId(), c.user.empty() ? "" : LocalSignInClient::UserIdFor(c.user));
  }
}

TEST_F(SignIn, UnusableAccountNamesAreRefusedWithAReason) {
  // 65 bytes is one more than the longest name that is accepted.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(65, 'a'), "the account name is longer than 64 bytes"},
      {"tab\there", "the account name holds a control character"},
      {" padded", "the account name starts or ends with a space"},
  };
  // One Initialize serves all the cases: the account name is looked up at Authenticate, so a name
  // set after Initialize is the one used.
  signIn().Initialize({});
  for (const auto& [name, reason] : cases) {
    // A new capture for each name, since the comparison below asks for exactly one error and would
    // also see those of earlier cases.
    LogCapture log;
    LocalSignInClient::SetAccountName(name);
    EXPECT_EQ(Authenticate(), "false");
    EXPECT_EQ(log.messages(LogLevel::Error),
              std::vector<std::string>{"SIGNIN: cannot sign in with the local account: " + reason});
  }
}

TEST_F(SignIn, TheStateChangesOnTheMainThreadTogetherWithTheCallback) {
  LocalSignInClient::SetAccountName("Layla");
  signIn().Initialize({});
  bool answered = false;
  auto task = signIn().Authenticate([&](bool ok) {
    answered = ok;
    EXPECT_TRUE(signIn().isAuthenticated());  // already true inside the callback
    EXPECT_EQ(signIn().userName(), "Layla");
  });
  ASSERT_TRUE(task.Wait(kTaskTimeout));
  // The task already knows the answer here, although the client still reports nobody signed in.
  EXPECT_TRUE(task.result());
  EXPECT_FALSE(signIn().isAuthenticated());  // not before the main thread has run
  MainThread::Drain();
  EXPECT_TRUE(answered);
}

TEST_F(SignIn, ThePictureAndTheServerCodeArriveSomeDrainsLater) {
  LocalSignInClient::SetAccountName("Layla");
  signIn().Initialize({.requestServerAuthCode = true, .requestIdToken = true});
  // The delays count from the drain that runs the callback: 1 puts the picture at drain 2, and 3
  // puts the code at drain 4. The fifth drain shows that both stay.
  signIn().setArrivalDelays(1, 3);
  ASSERT_TRUE(signIn().Authenticate(nullptr).Wait(kTaskTimeout));

  std::vector<std::pair<bool, bool>> seen;  // (picture, code) after each drain
  for (int i = 0; i < 5; ++i) {
    MainThread::Drain();
    seen.push_back({!signIn().avatarPng().empty(), !signIn().serverAuthCode().empty()});
  }
  // Drain 1 runs the callback; the picture comes one drain after it and the code three.
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{
                      {false, false}, {true, false}, {true, false}, {true, true}, {true, true}}));
  EXPECT_EQ(signIn().serverAuthCode().size(), 64u);
  EXPECT_EQ(signIn().idToken().size(), 64u);
}

TEST_F(SignIn, NoCodeOrTokenUnlessTheConfigurationAsksForThem) {
  LocalSignInClient::SetAccountName("Layla");
  signIn().Initialize({});
  // With no delay, a code or token that was going to come would be there within the three drains
  // below, so their absence means something.
  signIn().setArrivalDelays(0, 0);
  EXPECT_EQ(Authenticate(), "true");
  for (int i = 0; i < 3; ++i) MainThread::Drain();
  EXPECT_EQ(signIn().serverAuthCode(), "");
  EXPECT_EQ(signIn().idToken(), "");
}

TEST_F(SignIn, ThePictureIsAPngOfTheAccountsOwn) {
  LocalSignInClient::SetAccountName("Layla");
  signIn().Initialize({});
  signIn().setArrivalDelays(0, 0);
  EXPECT_EQ(Authenticate(), "true");
  const std::string png = signIn().avatarPng();
  // SDL reads straight from the string's memory without copying it, so png has to live until the
  // picture is loaded. The surface has pixels of its own, and the stream can be closed before it
  // is looked at.
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), int(png.size()));
  SDL_Surface* surface = IMG_LoadPNG_RW(rw);
  SDL_RWclose(rw);
  ASSERT_NE(surface, nullptr) << IMG_GetError();
  EXPECT_EQ(surface->w, 48);
  EXPECT_EQ(surface->h, 48);
  SDL_FreeSurface(surface);
}

TEST_F(SignIn, SigningOutForgetsTheUserAndItsSecrets) {
  // Kept aside because the client forgets its code at the sign-out, and the test wants to try it
  // afterwards.
  const std::string code = SignInWithCode("Layla");
  ASSERT_FALSE(code.empty());
  signIn().SignOut();
  EXPECT_FALSE(signIn().isAuthenticated());
  EXPECT_EQ(signIn().userName(), "");
  EXPECT_EQ(signIn().avatarPng(), "");
  EXPECT_EQ(signIn().serverAuthCode(), "");
  // The code issued before the sign-out no longer signs anyone in to the cloud.
  auto task = services().auth()->SignInWithCredentialAsync(Credential::FromGameServicesAuthCode(code));
  Finish(task);
  EXPECT_TRUE(task.isFaulted());
}

TEST_F(SignIn, ASignOutDuringASignInWins) {
  LocalSignInClient::SetAccountName("Layla");
  signIn().Initialize({.requestServerAuthCode = true});
  auto gate = LocalServices::faults().holdNext("signin.authenticate");
  std::string answer = "no callback";
  auto task = signIn().Authenticate([&](bool ok) { answer = ok ? "true" : "false"; });
  // Without this wait the sign-out could come before the worker has begun; now it falls in the
  // middle of the sign-in for certain.
  ASSERT_TRUE(gate->WaitUntilReached(kTaskTimeout));
  signIn().SignOut();
  gate->Open();
  Finish(task);
  // Several drains, so that a code still on its way would have time to show up.
  for (int i = 0; i < 5; ++i) MainThread::Drain();
  EXPECT_EQ(answer, "false");
  EXPECT_FALSE(signIn().isAuthenticated());
  EXPECT_EQ(signIn().serverAuthCode(), "");
}

TEST_F(SignIn, FailuresAndCancellationsAnswerFalse) {
  LocalSignInClient::SetAccountName("Layla");
  signIn().Initialize({});
  {
    LogCapture log;
    LocalServices::faults().failNext("signin.authenticate", "no network");
    EXPECT_EQ(Authenticate(), "false");
    EXPECT_TRUE(log.contains("SIGNIN: sign-in failed: no network"));
  }
  // A cancelled task gives the callback the same false as a failed one.
  LocalServices::faults().cancelNext("signin.authenticate");
  EXPECT_EQ(Authenticate(), "false");
  EXPECT_FALSE(signIn().isAuthenticated());
  EXPECT_EQ(Authenticate(), "true");  // a plan applies to the next task only
}

TEST_F(SignIn, UsingTheClientBeforeInitializeIsReported) {
  // With a usable account name set, the missing Initialize is the only reason left for the
  // refusal.
  LocalSignInClient::SetAccountName("Layla");
  LogCapture log;
  EXPECT_EQ(Authenticate(), "false");
  EXPECT_TRUE(log.contains("SIGNIN: the sign-in client is used before Initialize"));
}

TEST_F(SignIn, CallbacksAfterTheServicesAreGoneAreDropped) {
  LocalSignInClient::SetAccountName("Layla");
  signIn().Initialize({});
  bool called = false;
  ASSERT_TRUE(signIn().Authenticate([&](bool) { called = true; }).Wait(kTaskTimeout));
  // The task has ended but its callback is still queued, so the client is destroyed between the
  // two.
  services_.reset();
  MainThread::Drain();  // must not touch the destroyed client
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace engine
