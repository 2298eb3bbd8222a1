#pragma once
// PlayerProfile: the scene singleton that remembers the reader — the player id and name in
// the settings store, the reading progress and star ratings of every book in the profile
// file "<data folder>/<id>.json", and the ratings not yet sent to the cloud database.
//
//   auto* profile = hikaya::PlayerProfile::Instance();
//   profile->SaveBookProgress(book.Name, page, book.pagesCount, book.Language);
//   int stars = profile->GetBookStars(book.Name);
//
// The file is written only by SaveProfile (crash-safe: a temporary file, flushed, renamed
// over the old one). A file that cannot be read as a profile is moved aside as
// "<file>.corrupt-<timestamp>" before anything can overwrite it; the list keeps what it
// held. The cloud side (sign-in, backup, the rating upload's database root, the reader's
// page changes) plugs in through `hooks()`, which src/cloud fills at start-up, because the
// application controller and the reader are built on this library and not the other way
// round.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/services/cloud_database.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "src/books/book_progress.h"
#include "src/books/languages.h"

namespace hikaya {

class PlayerProfile : public engine::Behaviour {
 public:
  using BookProgress = hikaya::BookProgress;

  static constexpr const char* kPlayerIdKey = "PlayerId";
  static constexpr const char* kPlayerNameKey = "PlayerName";
  static constexpr const char* kLanguageKey = "CurrentLanguage";
  static constexpr const char* kLandscapeScene = "MainScene-Landscape";

  // The singleton: the profile created last, none once it is destroyed.
  static PlayerProfile* Instance();

  // Changed since the last successful cloud upload; false at process start.
  static bool Modified();
  static void setModified(bool modified);
  // Grows by one with every change that sets Modified: an upload that started before a
  // change must not clear the flag that change set.
  static uint64_t ChangeCount();

  // The player id: the stored "PlayerId", else the device identifier, else a new random
  // GUID (lower case, 36 characters), stored on first use.
  static std::string Id();
  // Logs "Setting player id <value>", stores it, saves the settings store and reloads the
  // profile of the new id.
  static void setId(const std::string& value);
  // The sign-in token for the cloud sign-in: in memory only, never stored, never logged.
  static std::string Token();
  static void setToken(std::string value);
  // "PlayerName" (default "Guest"); setting it also shows it in the `name` widget.
  static std::string Name();
  static void setName(const std::string& value);

  // Scene-set fields -------------------------------------------------------------------------
  engine::Ref<engine::Text> name;                     // shows the player's name
  engine::Ref<engine::Slider> progressSlider;         // overall progress 0..100; may be absent
  engine::Ref<engine::Image> avatar;                  // the player's picture
  engine::Ref<engine::SceneObject> playerProfileGui;  // the profile panel
  engine::Ref<engine::SceneObject> signInBtn;
  engine::Ref<engine::SceneObject> signOutBtn;
  engine::Ref<engine::Sprite> defaultAvatar;  // shown while nobody is signed in

  // Records, in insertion order; the profile file holds exactly this list.
  std::vector<BookProgress> bookProgress;
  // Pending ratings: book name → stars given since the last rating upload. Not in the file.
  std::map<std::string, int> bookRatings;

  // Progress -----------------------------------------------------------------------------------
  // Read pages of the interface language's books over their catalogue page count, × 100.
  // Not clamped; no catalogue book in that language gives a non-finite value.
  float progress() const;
  // "<persistent data folder>/<FileName(Id)>"; empty when the id cannot name a file.
  std::string filePath() const;

  void LoadProfile();
  // Writes the list to the file and updates the progress; false (logged) when the write
  // failed, in which case the old file is still there, whole.
  bool SaveProfile();
  // A page change of the reader; see the end-of-book rule in the source.
  void SaveBookProgress(const std::string& bookName, int currentPage, int pageCount, Languages language);
  void SaveBookStars(const std::string& bookName, int stars);
  float GetBookProgress(const std::string& bookName) const;  // percentage; 0 without a record
  int GetBookStars(const std::string& bookName) const;
  int GetCurrentPage(const std::string& bookName) const;
  // The progress bar from `progress`, then the rating upload.
  void UpdateProgress();
  void onLanguageChanged() { UpdateProgress(); }

  // The rating upload's body: each pending rating to "ratings"/<book>/<id>/"rating" under
  // `root` (not awaited; a refused write is logged and the next goes on), then none pending.
  // Book names and ids are escaped into database keys (ProfileFile::DatabaseKey).
  void UploadRatings(const engine::DatabaseReference& root);

  // The profile panel -----------------------------------------------------------------------------
  void OnProfileClick();  // shows the button that applies and fades the panel in
  void SignIn();          // closes the panel, then the application's sign-in
  void SignOut();         // closes the panel, then the application's sign-out
  void OnSignInCallBack();
  void OnSignOutCallBack();
  void OnCloudAuthenticated() {}
  // Waits for the signed-in player's picture and shows it in `avatar`.
  engine::Routine LoadImage();

  // Where the rest of the program plugs in; each may be empty.
  struct Hooks {
    std::function<void()> signIn;        // AppController::SignIn
    std::function<void()> signOut;       // AppController::SignOut
    std::function<void()> ratingUpload;  // AppController::SaveRatingsToCloudDB; default: UploadRatings
                                         // on the database's root
    std::function<bool()> portrait;      // AppController::Portrait; default: the active scene's name
    std::function<Languages()> currentLanguage;  // the interface language; default "CurrentLanguage"
    // Subscriptions made when the profile is enabled; each returns its own undoing, run when
    // the profile is disabled.
    std::vector<std::function<std::function<void()>(PlayerProfile&)>> onEnable;
  };
  static Hooks& hooks();

  // No singleton, no token, not modified: a fresh process, for tests.
  static void ResetProcessState();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  BookProgress* Find(const std::string& bookName);
  const BookProgress* Find(const std::string& bookName) const;
  bool Portrait() const;
  Languages CurrentLanguage() const;

  std::vector<std::function<void()>> subscriptions_;
};

}  // namespace hikaya
