// The calls the sign-in and backup code makes, in its order, against the embedded services:
// a check that the pieces fit together, and an example for the code that uses them.
#include <gtest/gtest.h>

#include "engine/platform/application.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "tests/engine/services/services_fixture.h"

namespace engine {
namespace {

class OfflineFlow : public ServicesTest {};

TEST_F(OfflineFlow, SignInCloudSignInBackupRestoreAndRatings) {
  LogCapture log;
  LocalSignInClient::SetAccountName("Layla");
  SignInClient& client = services().signIn();
  client.Initialize(
      {.requestServerAuthCode = true, .forceRefreshServerAuthCode = false, .requestIdToken = true});
  client.setDebugLogging(false);
  client.Activate();
  services().database().setDatabaseUrl("https://hikaya.example/db");

  // Game-services sign-in: the callback comes on the main thread.
  bool signedIn = false;
  ASSERT_TRUE(client.Authenticate([&](bool ok) { signedIn = ok; }).Wait(kTaskTimeout));
  int frames = 0;
  while (client.serverAuthCode().empty() && frames < 10) {
    MainThread::Drain();  // what the engine does at the start of every frame
    ++frames;
  }
  ASSERT_TRUE(signedIn);
  EXPECT_GT(frames, 1);  // the code comes some frames after the callback
  EXPECT_EQ(client.userName(), "Layla");

  // Cloud sign-in with the code; its completion is brought to the main thread.
  std::optional<CloudUser> user;
  auto signInTask = services().auth()->SignInWithCredentialAsync(
      Credential::FromGameServicesAuthCode(client.serverAuthCode()));
  signInTask.ContinueWithOnMainThread([&](const Task<CloudUser>& t) {
    if (t.isSucceeded()) user = t.result();
  });
  Finish(signInTask);
  MainThread::Drain();
  ASSERT_TRUE(user.has_value());

  // Backup: the profile file goes up with its metadata...
  const std::string profilePath = (dir_.path() / (user->userId + ".json")).string();
  ASSERT_TRUE(FileIO::WriteFileAtomically(profilePath, "[{\"name\":\"Lion\",\"reviewStars\":4}]"));
  StorageMetadata meta;
  meta.contentType = "application/json";
  meta.customMetadata = {
      {"UserId", user->userId}, {"Name", user->displayName}, {"Platform", Application::platformName()}};
  auto upload = services().storage().PutFileAsync(user->userId + ".json", profilePath, meta);
  Finish(upload);
  ASSERT_TRUE(upload.isSucceeded()) << upload.error();

  // ...and restore brings exactly the cloud copy back over a changed local file.
  ASSERT_TRUE(FileIO::WriteFileAtomically(profilePath, "[]"));
  auto download = services().storage().GetFileAsync(user->userId + ".json", profilePath);
  Finish(download);
  ASSERT_TRUE(download.isSucceeded()) << download.error();
  EXPECT_EQ(FileIO::ReadFile(profilePath), "[{\"name\":\"Lion\",\"reviewStars\":4}]");
  EXPECT_EQ(download.result().customMetadata.at("Platform"), "Linux");

  // Ratings: written without waiting, read back here to check.
  DatabaseReference root = services().database().RootReference();
  root.Child("ratings").Child("Lion").Child(user->userId).Child("rating").SetValueAsync(int64_t(4));
  auto read = root.Child("ratings").Child("Lion").Child(user->userId).Child("rating").GetValueAsync();
  Finish(read);
  EXPECT_EQ(std::get<int64_t>(read.result().value), 4);

  // Sign-out on both sides.
  client.SignOut();
  services().auth()->SignOut();
  EXPECT_FALSE(client.isAuthenticated());
  EXPECT_FALSE(services().auth()->currentUser().has_value());
  EXPECT_TRUE(log.entries().empty());  // a quiet flow: nothing went wrong, nothing to say
}

}  // namespace
}  // namespace engine
