#pragma once
// AppController: the application's process-wide singleton. It survives scene loads, holds
// the sound and music switches of the settings store, keeps the song text files under the
// persistent data folder, and on the first frame of the process configures the sign-in
// client and the cloud database and starts the sign-in.
//
//   if (auto* app = hikaya::AppController::Instance()) app->SignIn();
//   if (hikaya::AppController::EnableSound()) ...;
//
// Each main scene holds a controller, beside the player profile its start-up loads. The
// first one created stays for the whole process; one that a later scene brings removes
// its own object as soon as it is created, so `Instance` keeps answering the first one.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/services/cloud_auth.h"
#include "engine/services/cloud_database.h"
#include "engine/services/task.h"
#include "src/app/sound_player.h"

namespace hikaya {

class AppController : public engine::Behaviour {
 public:
  static constexpr const char* kEnableSoundKey = "EnableSound";
  static constexpr const char* kEnableMusicKey = "EnableMusic";
  static constexpr const char* kPortraitScene = "MainScene-Portrait";
  static constexpr const char* kLandscapeScene = "MainScene-Landscape";
  static constexpr const char* kSongsFolder = "Songs";
  static constexpr const char* kSongExtension = ".txt";
  // Longest song id: the file name ("<id>.txt") stays within the usual 255-byte limit.
  static constexpr size_t kMaxSongIdBytes = 200;

  // Process-wide events raised by the sign-in steps ------------------------------------------
  static engine::CallbackList<>& OnSignInCallBack();      // a sign-in attempt succeeded
  static engine::CallbackList<>& OnSignOutCallBack();     // after sign-out
  static engine::CallbackList<>& OnCloudAuthenticated();  // the cloud sign-in succeeded

  // The singleton ------------------------------------------------------------------------------
  // The registered controller; when there is none yet, the first active one of the loaded
  // scenes becomes it (and survives scene loads). None, with the error "No App Controller!",
  // when no scene has one.
  static AppController* Instance();
  // True once the first-frame start-up has run in this process.
  static bool AppStarted();

  // Sound switches ------------------------------------------------------------------------------
  // Read from the settings store once per process (default on); only the value 1 means on.
  // A setter writes through and saves the store, unless the cached value is already that.
  static bool EnableSound();
  static void setEnableSound(bool on);
  static bool EnableMusic();
  static void setEnableMusic(bool on);

  // The running layout -------------------------------------------------------------------------
  static bool Portrait();  // the active scene is "MainScene-Portrait"

  // Song texts -----------------------------------------------------------------------------------
  // "<persistent data folder>/Songs", created when missing.
  static std::string SaveDirectory();
  // Whether the id can name a song file: a plain file name, never a path. Empty text when it
  // can, otherwise why not.
  static std::string CheckSongId(const std::string& songId);
  // Writes the whole text as "<songId>.txt", replacing an earlier one (crash-safe). False,
  // with an error logged and nothing written, for a refused id or a failed write.
  static bool saveSong(const std::string& songJson, const std::string& songId);
  // The whole text of "<songId>.txt"; nothing, with an error logged, for a refused id or a
  // song that cannot be read (a missing one included).
  static std::optional<std::string> loadSong(const std::string& songId);
  // Ids of the saved songs (file names without ".txt"), in the order the folder lists them.
  static std::vector<std::string> getSongsList();

  // The book to open ------------------------------------------------------------------------------
  // Set by the command line's --reader: the reader scenes open this book (matched by its
  // resource name, its title or its resource folder) instead of the first of the catalogue.
  static void SetStartBook(const std::string& book);
  static const std::string& StartBook();

  // Sound effects (app_controller_sound.cpp) ----------------------------------------------------
  static constexpr const char* kSoundPlayerTemplate = "Templates/SFXPlayer";
  // The player of this scene; cloned from kSoundPlayerTemplate on the first sound asked for
  // while it is none (never made, or gone with its scene). It applies the sound switch.
  engine::Ref<SoundPlayer> audioPlayer;
  void playOneSound(engine::AudioClip* clip);
  static void PlayOneSound(engine::AudioClip* clip);  // through Instance(); nothing without one
  void stopSounds();
  static void StopSounds();

  // Cloud state ------------------------------------------------------------------------------------
  engine::DatabaseReference reference;          // root of the cloud database, from the start-up
  std::optional<engine::CloudUser> currentUser;  // the signed-in cloud user, once there is one

  // Sign-in -------------------------------------------------------------------------------------------
  // Asks the sign-in client to authenticate the local user (nothing when already signed in).
  void SignIn();
  engine::Task<bool> signInTask;  // the sign-in client's answer to the last SignIn
  // The sign-in client's answer: logs "SIGNIN True"/"SIGNIN False" and, on success, raises
  // OnSignInCallBack.
  void iSignInCallBack(bool success);

  // The cloud account's steps live in src/cloud, which is built on this library; it fills
  // these in at start-up. While SignIn's step is empty, SignIn works as above.
  struct CloudSteps {
    std::function<void(AppController&)> signIn, signOut, uploadProgress, downloadProgress, saveRatingsToCloudDB;
  };
  static CloudSteps& cloudSteps();
  void SignOut() { RunCloudStep(cloudSteps().signOut); }
  void UploadProgress() { RunCloudStep(cloudSteps().uploadProgress); }
  void DownloadProgress() { RunCloudStep(cloudSteps().downloadProgress); }
  void SaveRatingsToCloudDB() { RunCloudStep(cloudSteps().saveRatingsToCloudDB); }

  // Back to the state of a fresh process: no singleton, switches not read, start-up not run,
  // no start book. For tests, which run many "processes" in one.
  static void ResetProcessState();

 protected:
  void Awake() override;
  void Start() override;

 private:
  void RunStartUp();
  void RunCloudStep(const std::function<void(AppController&)>& step) {
    if (step) step(*this);
  }
};

}  // namespace hikaya
