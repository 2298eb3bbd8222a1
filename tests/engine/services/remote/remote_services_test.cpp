// The remote services against a real hikaya-server on a throwaway PostgreSQL: the sign-in
// stages, backup and restore of a profile across two data folders, ratings in the tree,
// and the faults a family's network brings (a server that stops answering, one that is
// gone, one that comes back).
#include "engine/services/remote/remote_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/settings_store.h"
#include "tests/server/support/server_process.h"
#include "tests/server/support/test_cluster.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::PairedAccount;
using testing_support::ServerProcess;
using testing_support::TestCluster;

// This has to stay well above kRequest: a test that expects a timeout waits up to 20 s for the
// client's own bound of 1.5 s to end the task.
constexpr std::chrono::milliseconds kWait{20000};    // a slow machine must not fail a test
constexpr std::chrono::milliseconds kRequest{1500};  // the clients' own bound on one request

// Gives each test a new database on the shared cluster, a server process of its own and one paired
// account, whose code is put in the environment where the sign-in client looks for it.
class RemoteServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Faults, the main-thread queue, the settings and the account name belong to the whole
    // process, so what an earlier test left there has to go before a client is built.
    LocalServices::faults().clear();
    MainThread::DiscardPending();
    SettingsStore::Get().DeleteAll();
    cluster_ = TestCluster::Shared();
    // Without a cluster the test is skipped with the reason, not failed. The skip returns from
    // SetUp and the body does not run, but TearDown still does, so it has to cope with clients
    // that were never made.
    if (!cluster_) GTEST_SKIP() << TestCluster::unavailableReason();
    std::string error;
    db_ = cluster_->NewDatabase(error);
    ASSERT_FALSE(db_.empty()) << error;
    server_ = std::make_unique<ServerProcess>(db_, (scratch_.path() / "server.log").string());
    ASSERT_TRUE(server_->Start(error)) << error;
    account_ = ServerProcess::AddAccount(db_, "Layla");
    ASSERT_FALSE(account_.pairingCode.empty());
    // The last argument makes setenv replace a code that is already in the environment of the test
    // run.
    setenv(RemoteSignInClient::kPairingCodeVariable, account_.pairingCode.c_str(), 1);
    LocalSignInClient::SetAccountName("Layla");
  }
  void TearDown() override {
    // The clients go while the server still runs: server_ is released only with the fixture
    // itself, after TearDown.
    tablet_.reset();
    school_.reset();
    unsetenv(RemoteSignInClient::kPairingCodeVariable);
    LocalSignInClient::SetAccountName("");
    MainThread::DiscardPending();
    SettingsStore::Get().DeleteAll();
  }

  // An empty url means the fixture's own server; a test passes another one to aim at a port where
  // nothing listens.
  std::unique_ptr<RemoteServices> Connect(const std::string& dataFolder, const std::string& url = {}) {
    return std::make_unique<RemoteServices>(url.empty() ? server_->url() : url, dataFolder, kRequest);
  }

  // Both stages, as the application runs them: the sign-in client's answer on the main
  // thread, then its server code redeemed by the cloud sign-in. Answers the cloud user.
  static std::optional<CloudUser> SignIn(RemoteServices& services) {
    services.signIn().Initialize({.requestServerAuthCode = true});
    bool answered = false, success = false;
    Task<bool> task = services.signIn().Authenticate([&](bool ok) {
      answered = true;
      success = ok;
    });
    // The end of the task does not mean that the callback has run. It waits in the main thread's
    // queue, and without the Drain below answered would stay false.
    if (!task.Wait(kWait)) return std::nullopt;
    MainThread::Drain();
    if (!answered || !success) return std::nullopt;
    Task<CloudUser> cloud = services.auth()->SignInWithCredentialAsync(
        Credential::FromGameServicesAuthCode(services.signIn().serverAuthCode()));
    // A refusal at either stage comes out as nullopt, so a test that expects a failed sign-in has
    // one thing to check and takes the reason from the log.
    if (!cloud.Wait(kWait) || !cloud.isSucceeded()) return std::nullopt;
    return cloud.result();
  }

  // Only names a path in the scratch folder; nothing is created here.
  std::string Data(const char* name) { return (scratch_.path() / name).string(); }

  // Declared first and so destroyed last: the server writes its log into this folder and has to be
  // gone before the folder is.
  testing_support::ScratchDir scratch_{"hikaya-remote-test"};
  // Not owned; null when no cluster is available, and SetUp then skips the test.
  TestCluster* cluster_ = nullptr;
  std::string db_;
  std::unique_ptr<ServerProcess> server_;
  PairedAccount account_;
  std::unique_ptr<RemoteServices> tablet_, school_;
};

// The two clients share the account and the server but no folder, so the profile that the second
// one reads can only have come through the server.
TEST_F(RemoteServicesTest, AProfileBackedUpAtHomeIsRestoredAtSchool) {
  tablet_ = Connect(Data("home"));
  auto user = SignIn(*tablet_);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->userId, account_.userId);
  EXPECT_EQ(user->displayName, "Layla");
  EXPECT_EQ(tablet_->signIn().userName(), "Layla");
  EXPECT_FALSE(tablet_->signIn().avatarPng().empty());
  EXPECT_EQ(tablet_->auth()->currentUser()->userId, account_.userId);

  const std::string object = account_.userId + ".json";
  const std::string profile = R"([{"name":"The Park","pageCount":24,"currentPage":10,"readPageCount":12,)"
                              R"("language":"English","reviewStars":4}])";
  StorageMetadata given;
  given.contentType = "application/json";
  given.customMetadata = {{"UserId", user->userId}, {"Name", user->displayName}, {"Platform", "Linux"}};
  Task<StorageMetadata> put = tablet_->storage().PutBytesAsync(object, profile, given);
  ASSERT_TRUE(put.Wait(kWait));
  ASSERT_TRUE(put.isSucceeded()) << put.error();
  EXPECT_EQ(put.result().sizeBytes, int64_t(profile.size()));
  EXPECT_EQ(put.result().customMetadata, given.customMetadata);

  // The school tablet: another data folder, the same account, a longer stale file.
  school_ = Connect(Data("school"));
  ASSERT_TRUE(SignIn(*school_));
  const std::string local = Data("school") + "/" + object;
  // 500 spaces are longer than the profile. A download that only wrote over the start of the file
  // would leave spaces at the end and fail the comparison below.
  ASSERT_TRUE(FileIO::WriteFileAtomically(local, std::string(500, ' ')));
  Task<StorageMetadata> got = school_->storage().GetFileAsync(object, local);
  ASSERT_TRUE(got.Wait(kWait));
  ASSERT_TRUE(got.isSucceeded()) << got.error();
  EXPECT_EQ(FileIO::ReadFile(local), profile);
  EXPECT_EQ(got.result().contentType, "application/json");
  EXPECT_EQ(got.result().customMetadata, given.customMetadata);

  Task<StorageMetadata> about = school_->storage().GetMetadataAsync(object);
  ASSERT_TRUE(about.Wait(kWait));
  // The hash that the second client is told equals the one the first got for its upload, so both
  // speak of the same stored content.
  EXPECT_EQ(about.result().md5Hash, put.result().md5Hash);
  Task<std::string> missing = school_->storage().GetBytesAsync(account_.userId + ".old.json");
  ASSERT_TRUE(missing.Wait(kWait));
  // The remote client's error starts with the status of the answer; the embedded storage reports a
  // missing object in the same words without the number.
  EXPECT_EQ(missing.error(), "404: object \"" + account_.userId + ".old.json\" does not exist");
}

TEST_F(RemoteServicesTest, RatingsReachTheTreeUnderTheirPathsAndOnlyThere) {
  tablet_ = Connect(Data("home"));
  ASSERT_TRUE(SignIn(*tablet_));
  DatabaseReference root = tablet_->database().RootReference();
  // The middle key is UTF-8 outside ASCII, so this also checks that such a key survives the way to
  // the server and back.
  DatabaseReference mine = root.Child("ratings")
                               .Child("\xd8\xa7\xd9\x84\xd8\xad\xd8\xaf\xd9\x8a\xd9\x82\xd8\xa9")
                               .Child(account_.userId);
  Task<> set = mine.Child("rating").SetValueAsync(int64_t(4));
  ASSERT_TRUE(set.Wait(kWait));
  ASSERT_TRUE(set.isSucceeded()) << set.error();
  // Reads one level above the value that was written: the snapshot's key is the user id, and the
  // rating is found as its child.
  Task<DataSnapshot> read = mine.GetValueAsync();
  ASSERT_TRUE(read.Wait(kWait));
  ASSERT_TRUE(read.isSucceeded()) << read.error();
  EXPECT_TRUE(read.result().exists);
  EXPECT_EQ(read.result().key, account_.userId);
  ASSERT_NE(read.result().Child("rating"), nullptr);
  EXPECT_EQ(read.result().Child("rating")->value, DatabaseValue(int64_t(4)));

  // The third part of this path is a user id other than the account's own, and for that the server
  // refuses the write.
  Task<> other = root.ChildPath("ratings/The Park/someone-else/rating").SetValueAsync(int64_t(1));
  ASSERT_TRUE(other.Wait(kWait));
  EXPECT_EQ(other.error(), "403: this account may not write at \"ratings/The Park/someone-else/rating\"");
  Task<> removed = mine.Child("rating").RemoveValueAsync();
  ASSERT_TRUE(removed.Wait(kWait));
  // The rating was the only child of this node. Once it is removed the node itself no longer
  // exists, so nothing empty is left in the tree.
  Task<DataSnapshot> gone = mine.GetValueAsync();
  ASSERT_TRUE(gone.Wait(kWait));
  EXPECT_FALSE(gone.result().exists);
}

TEST_F(RemoteServicesTest, ARefusedOrImpossibleSignInAnswersFalseWithItsReason) {
  struct Case {
    const char* account;
    const char* code;  // null: no pairing code in the environment
    // A line the log has to contain. When it is empty the log is not checked at all, which is less
    // than asking for silence.
    std::string logged;
  };
  const Case cases[] = {
      {"Layla", "AAAA-BBBB-CCCC-DDDD",
       "SIGNIN: the server did not sign the account in: 401: the account name or the pairing code is not "
       "right"},
      {"Layla", nullptr,
       "SIGNIN: no pairing code for the account \"Layla\"; set HIKAYA_PAIRING_CODE to the code the server "
       "gave for it"},
      {"", "AAAA-BBBB-CCCC-DDDD", ""},  // no account: the same as a player who cancels
  };
  for (const Case& c : cases) {
    if (c.code)
      setenv(RemoteSignInClient::kPairingCodeVariable, c.code, 1);
    else
      unsetenv(RemoteSignInClient::kPairingCodeVariable);
    LocalSignInClient::SetAccountName(c.account);
    LogCapture log;
    // Built after the code and the account name are set, so each case starts with a client that
    // has seen neither of the earlier ones. The assignment destroys the previous client only once
    // the new one exists.
    tablet_ = Connect(Data("home"));
    EXPECT_FALSE(SignIn(*tablet_)) << c.logged;
    EXPECT_FALSE(tablet_->signIn().isAuthenticated());
    if (!c.logged.empty()) {
      EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
  }
}

TEST_F(RemoteServicesTest, ATokenThatRunsOutIsRenewedWithoutThePlayerButNotForARemovedAccount) {
  tablet_ = Connect(Data("home"));
  ASSERT_TRUE(SignIn(*tablet_));
  std::string error;
  // Moves the end of every token one second into the past, so the next request meets an expired
  // token without the test having to wait for one.
  ASSERT_TRUE(cluster_->Exec(db_, "UPDATE tokens SET expires = now() - interval '1 second'", &error))
      << error;
  LogCapture log;
  // One call from the test's side: the client meets the refusal, signs in again and still brings
  // the upload to success.
  Task<StorageMetadata> put = tablet_->storage().PutBytesAsync(account_.userId + ".json", "[]", {});
  ASSERT_TRUE(put.Wait(kWait));
  EXPECT_TRUE(put.isSucceeded()) << put.error();
  EXPECT_TRUE(log.contains("SERVICES: the server's token ran out; signed in again"));
  std::string live;
  ASSERT_TRUE(cluster_->Exec(db_, "SELECT count(*) FROM tokens WHERE expires > now()", &error, &live))
      << error;
  // Exactly one token is valid now, the renewed one; the count comes back from the query as text.
  EXPECT_EQ(live, "1");

  // An account the school removed: the refusal comes through as it is, nothing is retried forever.
  ASSERT_TRUE(cluster_->Exec(db_, "DELETE FROM accounts", &error)) << error;
  Task<> set = tablet_->database()
                   .RootReference()
                   .ChildPath("users/" + account_.userId + "/n")
                   .SetValueAsync(int64_t(1));
  ASSERT_TRUE(set.Wait(kWait));
  // The caller gets the refusal of the write itself, while the reason why the renewal failed goes
  // to the log.
  EXPECT_EQ(set.error(), "401: the token is not valid; sign in again");
  EXPECT_TRUE(
      log.contains("SERVICES: the server's token ran out and signing in again failed: 401: the account name "
                   "or the pairing code is not right"));
}

TEST_F(RemoteServicesTest, WithoutASignInEveryCallFailsAtOnce) {
  tablet_ = Connect(Data("home"));
  Task<StorageMetadata> put = tablet_->storage().PutBytesAsync("x.json", "[]", {});
  Task<> set = tablet_->database().RootReference().ChildPath("ratings/a/b/rating").SetValueAsync(int64_t(1));
  // There is no Wait before these checks: without a sign-in the tasks have to be faulted already
  // when the calls return.
  EXPECT_EQ(put.error(), "not signed in to the server");
  EXPECT_EQ(set.error(), "not signed in to the server");
}

TEST_F(RemoteServicesTest, AServerThatStopsAnsweringTimesOutAndTheNextUploadSucceeds) {
  tablet_ = Connect(Data("home"));
  ASSERT_TRUE(SignIn(*tablet_));
  const std::string object = account_.userId + ".json";
  const std::string local = Data("home") + "/" + object;
  ASSERT_TRUE(FileIO::WriteFileAtomically(local, "[]"));

  // Stopped mid-flight: the connection opens, no answer ever comes.
  server_->Pause();
  Task<StorageMetadata> stuck = tablet_->storage().PutFileAsync(object, local, {});
  ASSERT_TRUE(stuck.Wait(kWait)) << "the upload did not end although the client has a timeout";
  EXPECT_TRUE(stuck.isFaulted());
  // rfind from position 0 asks whether the error starts with this text; the details after the
  // colon are left open.
  EXPECT_EQ(stuck.error().rfind("no answer from the server: ", 0), 0u) << stuck.error();
  EXPECT_EQ(FileIO::ReadFile(local), "[]");

  // Killed and started again: the token lives in the database, not in the process.
  server_->Kill();
  std::string error;
  ASSERT_TRUE(server_->Start(error)) << error;
  // The same client, with no new sign-in and the address it was built with, so the restarted
  // server has to be found at the old address and accept the old token.
  Task<StorageMetadata> again = tablet_->storage().PutFileAsync(object, local, {});
  ASSERT_TRUE(again.Wait(kWait));
  EXPECT_TRUE(again.isSucceeded()) << again.error();
  EXPECT_EQ(FileIO::ReadFile(local), "[]");
}

TEST_F(RemoteServicesTest, WithNoServerAtAllTheSignInFailsWithinItsTimeout) {
  // A port that was just found free, so the connection has no listener to reach, unlike the paused
  // server, which accepts it and stays silent.
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(testing_support::FreePort());
  tablet_ = Connect(Data("home"), nowhere);
  LogCapture log;
  EXPECT_FALSE(SignIn(*tablet_));
  EXPECT_TRUE(
      log.containsText("SIGNIN: the server did not sign the account in: no answer from the server: "));
}

TEST_F(RemoteServicesTest, NoSecretReachesALogLineOrAFileOfTheDataFolder) {
  // Capturing starts before the client exists and debug logging is on, so the talkative parts of
  // the sign-in are searched as well.
  LogCapture log;
  tablet_ = Connect(Data("home"));
  tablet_->signIn().setDebugLogging(true);
  ASSERT_TRUE(SignIn(*tablet_));
  const std::string code = tablet_->signIn().serverAuthCode();
  Task<StorageMetadata> put = tablet_->storage().PutBytesAsync(account_.userId + ".json", "[]", {});
  ASSERT_TRUE(put.Wait(kWait));
  tablet_->auth()->SignOut();
  // The client is destroyed before the search, so what it logs or writes while closing is
  // included.
  tablet_.reset();
  for (const auto& entry : log.entries()) {
    // An empty secret would be found at position 0 of every message, so a code that never arrived
    // would fail here and not pass unnoticed.
    for (const std::string& secret : {code, account_.pairingCode}) {
      EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
    }
  }
  std::error_code ec;
  // With the error code, a folder that does not exist gives an empty loop and not an exception.
  for (const auto& file : fs::recursive_directory_iterator(Data("home"), ec)) {
    if (!file.is_regular_file()) continue;
    const std::string text = FileIO::ReadFile(file.path().string()).value_or("");
    EXPECT_EQ(text.find(code), std::string::npos) << file.path();
    EXPECT_EQ(text.find(account_.pairingCode), std::string::npos) << file.path();
  }
}

}  // namespace
}  // namespace engine
