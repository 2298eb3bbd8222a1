#pragma once
// CloudAccount: the optional, two-stage sign-in and the profile's cloud backup, run on the
// application controller's state.
//
//   CloudAccount::SignIn(app);           // game services, then the cloud with its server code
//   CloudAccount::UploadProgress(app);   // save the profile file; back it up when changed
//   CloudAccount::SignOut(app);          // the player becomes "Guest"
//
// The sign-in client answers on the main thread; the cloud clients complete on their own
// threads, so every completion here is posted to the main thread before it touches the
// settings store, the profile or a widget. Completions hold handles, not pointers: a
// controller or profile that went away meanwhile is simply skipped.
//
// The backup object is named like the local profile file (the same escape of the player
// id). A downloaded copy replaces the local file only once it has been read as a valid
// profile; anything else is logged and the local file stays as it was. A cloud copy with
// no records does not replace a local file that has some (the local one is backed up at
// the next upload instead), and the file a restore replaces is kept beside it.

#include <string>

#include "engine/routine/routine.h"
#include "engine/services/cloud_auth.h"
#include "engine/services/cloud_storage.h"
#include "engine/services/task.h"

namespace hikaya {

class AppController;

class CloudAccount {
 public:
  CloudAccount() = delete;

  static constexpr const char* kContentType = "application/json";
  // A download lands in "<profile file>.download-<pid>-<n>", its own file, before it is
  // checked.
  static constexpr const char* kDownloadSuffix = ".download";
  // A restore keeps the local file it replaces as "<profile file>.before-restore-<UTC time>",
  // the newest three of them.
  static constexpr const char* kBeforeRestoreSuffix = ".before-restore-";
  static constexpr size_t kRestoreBackupsKept = 3;

  // Sign-in -------------------------------------------------------------------------------------
  // Nothing when the local user is signed in already; otherwise forgets the token, loads the
  // profile of the current id and asks the sign-in client to authenticate.
  static void SignIn(AppController& app);
  // The sign-in client's answer, run as a routine on the controller: logs "SIGNIN True" or
  // "SIGNIN False"; on success takes the user name, raises OnSignInCallBack, waits for the
  // server code and starts the cloud sign-in with it.
  static engine::Routine iSignInCallBack(AppController& app, bool success);
  // Signs in to the cloud with PlayerProfile::Token as a game-services server code.
  static void CloudUserAuth(AppController& app);
  // The cloud sign-in's completion (main thread): the cloud user id becomes the player id,
  // its display name the player name, then the cloud copy of the profile is restored.
  static void CloudCredentialCallBack(AppController& app, const engine::Task<engine::CloudUser>& task);
  // Entry points for a platform sign-in component that reports a token itself.
  static void onGameCenterAuthDone(AppController& app, const std::string& token);
  static void onGameCenterAuthError(const std::string& error);
  // Logs "SignOut", signs both clients out and raises OnSignOutCallBack.
  static void SignOut(AppController& app);

  // Backup and restore ------------------------------------------------------------------------
  static void UploadProgress(AppController& app);
  static void DownloadProgress(AppController& app);
  // The rating upload on the controller's database root.
  static void SaveRatingsToCloudDB(AppController& app);

  // The storage object of the current player: the profile file's name.
  static std::string StorageObjectName();
  // What an upload sends besides the bytes: content type and the user's items, the optional
  // ones only when they are known.
  static engine::StorageMetadata UploadMetadata(const engine::CloudUser& user);
};

}  // namespace hikaya
