/*
 * Signs the player in, exchanges the sign-in code for a cloud user, and moves the profile file to
 * and from cloud storage. SignIn leads through iSignInCallBack, CloudUserAuth and
 * CloudCredentialCallBack to DownloadProgress, so a completed sign-in goes on to a restore;
 * onGameCenterAuthDone joins that path at CloudUserAuth. The steps share the token, id and
 * modified flag in PlayerProfile and the user in app.currentUser, which must be set before a
 * transfer starts. Answers arrive later, so callbacks hold the controller through a Ref and cope
 * with it being gone.
 */
#include "src/cloud/cloud_account.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/services/services.h"
#include "src/app/app_controller.h"
#include "src/books/book_progress.h"
#include "src/books/player_profile.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

namespace fs = std::filesystem;

// Both halves are needed: SignOut leaves currentUser set, so the service is asked as well, and
// UploadProgress dereferences currentUser on the strength of this test.
bool SignedIn(const AppController& app) {
  return engine::Services::signIn().isAuthenticated() && app.currentUser.has_value();
}

// The error_code form does not throw for a file that is missing or cannot be deleted; a leftover
// landing file must not stop the caller.
void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Two copies of the program signing in at once must not write into one landing file: each
// download gets its own, so each is judged on its own bytes.
std::string UniqueLandingPath(const std::string& path) {
  static std::atomic<uint64_t> next{0};
  // The process id separates running copies and the counter separates downloads within one: the
  // second download of process 4242 ends in "-4242-2".
  return path + CloudAccount::kDownloadSuffix + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(++next);
}

// Builds a UTC time stamp of fixed width, so that sorting names as text also sorts them by time.
// KeepBeforeRestore depends on this to find the oldest copies.
std::string RestoreStamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // Keeps only the part below a second: 1234042 ms gives 42, which is padded to "042" so that text
  // order stays time order.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  char withMs[40];
  std::snprintf(withMs, sizeof withMs, "%s.%03d", stamp, int(ms));
  return withMs;
}

// Keeps the file a restore is about to replace as "<path>.before-restore-<UTC time>" and
// drops all but the newest kRestoreBackupsKept of them. Returns the copy's path, or empty
// (with `error`) when no copy could be made; then the restore does not go ahead.
std::string KeepBeforeRestore(const std::string& path, std::string& error) {
  const std::string prefix = fs::path(path).filename().string() + CloudAccount::kBeforeRestoreSuffix;
  // Another copy of the program may be restoring in the same millisecond: a name that is
  // taken by the time the copy is made gets the next number.
  const std::string base = path + CloudAccount::kBeforeRestoreSuffix + RestoreStamp();
  std::string copy = base;
  std::error_code ec;
  for (int n = 2;; ++n) {
    // Without an overwrite option copy_file refuses a name that exists, so testing and claiming
    // the name are one step. The names tried are base, base-2 and so on up to base-100; an error
    // other than a taken name ends the loop at once.
    if (fs::copy_file(path, copy, ec)) break;
    if (ec != std::errc::file_exists || n > 100) {
      error = ec ? ec.message() : "not copied";
      return {};
    }
    copy = base + "-" + std::to_string(n);
  }
  std::vector<fs::path> copies;
  // If the directory cannot be opened the loop sees no entries: nothing is pruned, and the copy
  // just made is still returned.
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path(), ec))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) copies.push_back(entry.path());
  std::sort(copies.begin(), copies.end());
  // Removes from the oldest end. With 7 copies and a limit of 5, i takes 0 and 1. The limit is
  // added to i rather than subtracted from the unsigned size, which would wrap around when there
  // are fewer copies than the limit.
  for (size_t i = 0; i + CloudAccount::kRestoreBackupsKept < copies.size(); ++i) {
    std::error_code ignored;
    fs::remove(copies[i], ignored);
  }
  return copy;
}

}  // namespace

// Sign-in ----------------------------------------------------------------------------------------

void CloudAccount::SignIn(AppController& app) {
  auto& client = engine::Services::signIn();
  if (client.isAuthenticated()) return;
  // The token of an earlier sign-in is dropped and the local profile loaded before the service is
  // asked, so neither step depends on its answer.
  PlayerProfile::setToken({});
  if (auto* profile = PlayerProfile::Instance())
    profile->LoadProfile();
  else
    engine::Debug::LogWarning("SIGNIN: the scene has no player profile to load", &app);
  // The answer may come after the controller has been destroyed; the Ref then yields null where a
  // captured reference would dangle.
  engine::Ref<AppController> self(&app);
  app.signInTask = client.Authenticate([self](bool success) {
    auto* controller = self.get();
    if (!controller) return;
    if (!controller->gameObject()->activeInHierarchy()) {
      engine::Debug::LogError("SIGNIN: the application controller is inactive; the sign-in is not continued");
      return;
    }
    controller->StartRoutine(iSignInCallBack(*controller, success));
  });
}

engine::Routine CloudAccount::iSignInCallBack(AppController& app, bool success) {
  engine::Debug::Log(success ? "SIGNIN True" : "SIGNIN False", &app);
  if (!success) co_return;
  PlayerProfile::setName(engine::Services::signIn().userName());
  if (AppController::OnSignInCallBack().count() > 0) AppController::OnSignInCallBack().Invoke();
  // Success can be reported before the server code is there, and CloudUserAuth builds its
  // credential from that code, so the routine stays suspended until the code is non-empty.
  co_await engine::WaitUntil{
      [] { return !UTILES::IsNullOrEmpty(engine::Services::signIn().serverAuthCode()); }};
  PlayerProfile::setToken(engine::Services::signIn().serverAuthCode());
  CloudUserAuth(app);
}

// Reads the token from PlayerProfile instead of taking it as a parameter, so callers must call
// setToken first. The result is handled on the main thread by CloudCredentialCallBack, unless the
// controller has gone by then.
void CloudAccount::CloudUserAuth(AppController& app) {
  engine::CloudAuth* auth = engine::Services::auth();
  if (!auth) {
    engine::Debug::LogError("SIGNIN: there is no cloud authentication to sign in to", &app);
    return;
  }
  const auto credential = engine::Credential::FromGameServicesAuthCode(PlayerProfile::Token());
  engine::Ref<AppController> self(&app);
  auth->SignInWithCredentialAsync(credential)
      .ContinueWithOnMainThread([self](const engine::Task<engine::CloudUser>& task) {
        if (auto* controller = self.get()) CloudCredentialCallBack(*controller, task);
      });
}

void CloudAccount::CloudCredentialCallBack(AppController& app, const engine::Task<engine::CloudUser>& task) {
  // Cancellation is tested first because a cancelled task has not succeeded either and would
  // otherwise be logged as an error.
  if (task.isCanceled()) {
    engine::Debug::LogError("SignInWithCredentialAsync was canceled.", &app);
    return;
  }
  if (!task.isSucceeded()) {
    engine::Debug::LogError("SignInWithCredentialAsync encountered an error: " + task.error(), &app);
    return;
  }
  const engine::CloudUser user = task.result();
  // The user and the id must both be in place before DownloadProgress: SignedIn tests currentUser,
  // and StorageObjectName is made from the id. Listeners of OnCloudAuthenticated run in between,
  // before the download is requested.
  app.currentUser = user;
  engine::Debug::Log("User signed in successfully: " + user.displayName + " (" + user.userId + ")", &app);
  PlayerProfile::setId(user.userId);
  PlayerProfile::setName(user.displayName);
  if (AppController::OnCloudAuthenticated().count() > 0) AppController::OnCloudAuthenticated().Invoke();
  DownloadProgress(app);
}

// Arrives with the token in hand, so it skips the wait in iSignInCallBack.
void CloudAccount::onGameCenterAuthDone(AppController& app, const std::string& token) {
  PlayerProfile::setToken(token);
  CloudUserAuth(app);
}

void CloudAccount::onGameCenterAuthError(const std::string& error) { engine::Debug::LogError(error); }

// Each service is signed out only if it is signed in or present, but listeners are told in every
// case. The local profile is not touched here.
void CloudAccount::SignOut(AppController& app) {
  engine::Debug::Log("SignOut", &app);
  auto& client = engine::Services::signIn();
  if (client.isAuthenticated()) client.SignOut();
  if (engine::CloudAuth* auth = engine::Services::auth()) auth->SignOut();
  if (AppController::OnSignOutCallBack().count() > 0) AppController::OnSignOutCallBack().Invoke();
}

// Backup and restore ---------------------------------------------------------------------------------

std::string CloudAccount::StorageObjectName() { return ProfileFile::FileName(PlayerProfile::Id()); }

// Optional details are written only when they have a value, so a missing key means the user has
// none.
engine::StorageMetadata CloudAccount::UploadMetadata(const engine::CloudUser& user) {
  engine::StorageMetadata metadata;
  metadata.contentType = kContentType;
  auto& items = metadata.customMetadata;
  items["UserId"] = user.userId;
  items["Name"] = user.displayName;
  if (!user.photoUrl.empty()) items["PhotoUrl"] = user.photoUrl;
  if (!user.phoneNumber.empty()) items["PhoneNumber"] = user.phoneNumber;
  if (!user.email.empty()) items["Email"] = user.email;
  items["Platform"] = engine::Application::platformName();
  return metadata;
}

void CloudAccount::UploadProgress(AppController& app) {
  PlayerProfile* profile = PlayerProfile::Instance();
  if (!profile) {
    engine::Debug::LogWarning("UPLOAD: the scene has no player profile to save", &app);
    return;
  }
  // Saved before the sign-in test, so progress reaches the disk for a signed-out player too. The
  // result is judged only later, when an upload is really due.
  const bool saved = profile->SaveProfile();
  if (!SignedIn(app)) {
    engine::Debug::Log("User not signed in", &app);
    return;
  }
  // The flag stands for changes not yet backed up. In this code a finished upload clears it, and a
  // restore that meets an empty cloud copy sets it.
  if (!PlayerProfile::Modified()) {
    engine::Debug::Log("No change in profile", &app);
    return;
  }
  // The file on disk is older than the list: sending it would mark the change as backed up.
  if (!saved) {
    engine::Debug::LogError("Uploading issue the profile file could not be written", &app);
    return;
  }
  const std::string name = StorageObjectName();
  std::string error;
  // An id that names no file and a failed read both leave bytes empty, so one branch reports
  // either; the read error is used only when there was a name.
  auto bytes = name.empty() ? std::nullopt : engine::FileIO::ReadFile(profile->filePath(), &error);
  if (!bytes) {
    engine::Debug::LogError(
        "Uploading issue " + (name.empty() ? std::string("the player id names no file") : error), &app);
    return;
  }
  // Taken before the send and compared when it ends. If it was 12 here and is 13 in the callback,
  // the flag stays set and the next UploadProgress sends the newer file.
  const uint64_t changes = PlayerProfile::ChangeCount();
  engine::Ref<AppController> self(&app);
  engine::Services::storage()
      .PutBytesAsync(name, std::move(*bytes), UploadMetadata(*app.currentUser))
      .ContinueWithOnMainThread([self, changes](const engine::Task<engine::StorageMetadata>& task) {
        if (!task.isSucceeded()) {
          engine::Debug::LogError("Uploading issue " + task.error(), self.get());
          return;
        }
        engine::Debug::Log("Finished uploading...", self.get());
        // A change made while the upload ran is not in the cloud yet.
        if (PlayerProfile::ChangeCount() == changes) PlayerProfile::setModified(false);
      });
}

void CloudAccount::DownloadProgress(AppController& app) {
  if (!SignedIn(app)) {
    engine::Debug::Log("User not signed in", &app);
    return;
  }
  PlayerProfile* profile = PlayerProfile::Instance();
  if (!profile) {
    engine::Debug::LogWarning("DOWNLOAD: the scene has no player profile to restore", &app);
    return;
  }
  // Fixed now and captured by the callback: another profile may be current by the time the
  // download ends, and the copy must still go to the file it was requested for.
  const std::string path = profile->filePath();
  const std::string name = StorageObjectName();
  if (path.empty() || name.empty()) {
    engine::Debug::LogError("DOWNLOAD: the player id names no profile file to restore into", &app);
    return;
  }
  // Landing files of copies killed mid-download would otherwise pile up.
  engine::FileIO::RemoveStaleTemporaries(path, std::string(kDownloadSuffix) + "-");
  // The download lands beside the profile, not on it, so a broken or partial transfer never
  // touches local progress. Every exit of the callback that does not rename this file removes it.
  const std::string landing = UniqueLandingPath(path);
  engine::Ref<AppController> self(&app);
  engine::Services::storage()
      .GetFileAsync(name, landing)
      .ContinueWithOnMainThread([self, path, landing,
                                 name](const engine::Task<engine::StorageMetadata>& task) {
        if (!task.isSucceeded()) {
          // An account that never backed up has no copy: the normal first sign-in, not a fault
          // a parent reading the log should chase. Both storages word a missing object so.
          if (task.error().find("does not exist") != std::string::npos)
            engine::Debug::Log("DOWNLOAD: no cloud copy of this profile yet (" + task.error() +
                                   "); the local profile is kept",
                               self.get());
          else
            engine::Debug::LogError(task.error(), self.get());
          RemoveQuietly(landing);
          return;
        }
        engine::Debug::Log("File downloaded. Path " + path, self.get());
        std::string error;
        auto text = engine::FileIO::ReadFile(landing, &error);
        std::optional<std::vector<BookProgress>> cloud;
        // A failed read leaves text empty and a failed parse leaves cloud empty, so the test below
        // covers both, with the reason in error.
        if (text) cloud = ProfileFile::Read(*text, &error);
        if (!cloud) {
          engine::Debug::LogError("DOWNLOAD: the cloud copy " + name + " is not a profile (" + error +
                                      "); the local profile is kept",
                                  self.get());
          RemoveQuietly(landing);
          return;
        }
        // A cloud copy with no records ([] or null: an account that never saved, or a
        // failed backup) would wipe a child's progress without a word.
        PlayerProfile* current = PlayerProfile::Instance();
        // True only while the scene's profile still uses the file being restored. Otherwise its
        // records and its modified flag belong to something else and must be left out.
        const bool here = current && current->filePath() == path;
        std::error_code ec;
        const bool localExists = fs::exists(path, ec);
        std::optional<std::vector<BookProgress>> local;
        if (localExists)
          if (auto bytes = engine::FileIO::ReadFile(path)) local = ProfileFile::Read(*bytes);
        // Records in memory count as well as those on disk, since they may not be saved yet. With
        // 0 cloud records and 12 local ones the restore stops below; with none on either side it
        // goes on. A local file that cannot be parsed counts as having none, but is still copied
        // aside before it is replaced.
        const bool localHasRecords = (local && !local->empty()) || (here && !current->bookProgress.empty());
        if (cloud->empty() && localHasRecords) {
          engine::Debug::LogWarning("DOWNLOAD: the cloud copy " + name +
                                        " holds no records; the local profile is kept and will be backed up",
                                    self.get());
          RemoveQuietly(landing);
          // Without this the next UploadProgress could stop at its Modified test and leave the
          // cloud copy empty.
          if (here) PlayerProfile::setModified(true);
          return;
        }
        // With no local file there is nothing to keep, and the restore goes straight to the
        // rename.
        if (localExists) {
          std::string why;
          const std::string kept = KeepBeforeRestore(path, why);
          if (kept.empty()) {
            engine::Debug::LogError(
                "DOWNLOAD: cannot keep a copy of " + path + " (" + why + "); the local profile is kept",
                self.get());
            RemoveQuietly(landing);
            return;
          }
          engine::Debug::Log("DOWNLOAD: the local profile replaced by the cloud copy is kept as " + kept,
                             self.get());
        }
        // The landing file was flushed before it was complete, so renaming it over the
        // profile swaps the whole file at once.
        fs::rename(landing, path, ec);
        // A failed rename leaves the old profile in place, so only the landing file has to be
        // cleared away.
        if (ec) {
          engine::Debug::LogError("DOWNLOAD: cannot replace " + path + ": " + ec.message(), self.get());
          RemoveQuietly(landing);
          return;
        }
        current = PlayerProfile::Instance();
        // Replacing the file does not change the records in memory, so they are reloaded, but only
        // if the profile now in the scene uses this path.
        if (current && current->filePath() == path) current->LoadProfile();
      });
}

// Ratings go under the controller's own database reference when it is valid, otherwise under the
// database root. No sign-in test is made here.
void CloudAccount::SaveRatingsToCloudDB(AppController& app) {
  PlayerProfile* profile = PlayerProfile::Instance();
  if (!profile) return;
  profile->UploadRatings(app.reference.valid() ? app.reference
                                               : engine::Services::database().RootReference());
}

}  // namespace hikaya
