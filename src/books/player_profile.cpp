/*
 * Keeps a player's reading records and star ratings in memory, stores the records in a file chosen
 * by the player id, and shows the result on the profile panel. LoadProfile fills bookProgress from
 * that file and SaveProfile writes it back, while SaveBookProgress and SaveBookStars change memory
 * only and raise the modified flag, so a save must follow them. A successful load and every save
 * end in UpdateProgress, which redraws the slider and passes on the ratings waiting in
 * bookRatings. The current instance, flag, change counter and token are shared static state.
 */
#include "src/books/player_profile.h"

#include <filesystem>
#include <random>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/render/texture.h"
#include "engine/routine/routine.h"
#include "engine/services/services.h"
#include "src/books/books_collection.h"
#include "src/books/config.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

// Kept outside the component so that the flag, the counter and the token outlast any one
// PlayerProfile object.
struct ProcessState {
  engine::Ref<PlayerProfile> instance;
  bool modified = false;
  uint64_t changes = 0;
  std::string token;
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

std::string NewGuid() {
  static std::mt19937_64 generator{std::random_device{}()};
  const uint64_t high = generator(), low = generator();
  unsigned char bytes[16];
  for (int i = 0; i < 8; ++i) {
    // Shifts of 56 down to 0 take the highest byte first, so the text does not depend on the
    // machine's byte order.
    bytes[i] = static_cast<unsigned char>(high >> (56 - 8 * i));
    bytes[8 + i] = static_cast<unsigned char>(low >> (56 - 8 * i));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 digit groups.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHexDigits[bytes[i] >> 4];
    out += kHexDigits[bytes[i] & 0xF];
  }
  return out;
}

}  // namespace

// Static state ---------------------------------------------------------------------------------

PlayerProfile* PlayerProfile::Instance() { return State().instance.get(); }

bool PlayerProfile::Modified() { return State().modified; }

// Clearing the flag leaves the counter alone, so code that remembered an earlier ChangeCount can
// still tell that something changed in between.
void PlayerProfile::setModified(bool modified) {
  State().modified = modified;
  if (modified) ++State().changes;
}

uint64_t PlayerProfile::ChangeCount() { return State().changes; }

// Tries the stored id, then the device hash, then a random one. The choice is stored at once;
// otherwise the random fallback would give a different id, and so a different profile file, on
// each call.
std::string PlayerProfile::Id() {
  auto& store = engine::SettingsStore::Get();
  std::string id = store.GetString(kPlayerIdKey, "");
  if (!id.empty()) return id;
  id = Config::deviceUniqueIdentifier();
  if (id.empty()) id = NewGuid();
  store.SetString(kPlayerIdKey, id);
  return id;
}

// The id must be stored before LoadProfile runs, because filePath reads it back through Id.
void PlayerProfile::setId(const std::string& value) {
  engine::Debug::Log("Setting player id " + value);
  auto& store = engine::SettingsStore::Get();
  store.SetString(kPlayerIdKey, value);
  store.Save();
  if (auto* profile = Instance()) profile->LoadProfile();
}

std::string PlayerProfile::Token() { return State().token; }
void PlayerProfile::setToken(std::string value) { State().token = std::move(value); }

std::string PlayerProfile::Name() {
  return engine::SettingsStore::Get().GetString(kPlayerNameKey, Config::DefaultUserName);
}

// The name is stored even when no profile object is alive; OnEnable then shows it later.
void PlayerProfile::setName(const std::string& value) {
  engine::SettingsStore::Get().SetString(kPlayerNameKey, value);
  if (auto* profile = Instance())
    if (auto* text = profile->name.get()) text->setText(value);
}

PlayerProfile::Hooks& PlayerProfile::hooks() {
  static Hooks hooks;
  return hooks;
}

// The hooks live in a static of their own and survive this reset.
void PlayerProfile::ResetProcessState() { State() = ProcessState{}; }

// Lifecycle ----------------------------------------------------------------------------------------

void PlayerProfile::Awake() { State().instance = this; }

void PlayerProfile::OnEnable() {
  if (auto* text = name.get()) text->setText(Name());
  if (auto* slider = progressSlider.get()) slider->setValue(0);
  bookRatings.clear();
  // A subscriber may be empty or hand back no undo. Only real undo functions are kept, which lets
  // OnDisable call them without a check.
  for (auto& subscribe : hooks().onEnable)
    if (subscribe)
      if (auto undo = subscribe(*this)) subscriptions_.push_back(std::move(undo));
}

// The list is moved to a local before the calls, so an undo that touches subscriptions_ cannot
// disturb the loop.
void PlayerProfile::OnDisable() {
  auto undo = std::move(subscriptions_);
  subscriptions_.clear();
  for (auto& u : undo) u();
}

// A newer profile may have taken over in Awake before the old one is destroyed; the comparison
// keeps the old one from clearing the newer handle.
void PlayerProfile::OnDestroy() {
  if (State().instance.get() == this) State().instance = nullptr;
}

// The file -------------------------------------------------------------------------------------------

std::string PlayerProfile::filePath() const {
  // An empty name is passed on as an empty path. Joining it to the folder would give the data
  // folder itself, which exists and would be taken for a profile.
  const std::string file = ProfileFile::FileName(Id());
  if (file.empty()) return {};
  return (std::filesystem::path(engine::Paths::PersistentDataPath()) / file).string();
}

// bookProgress is replaced only once the text has been read and parsed, so each early return
// leaves the records in memory as they were. A caller that wants a blank start must clear them
// itself.
void PlayerProfile::LoadProfile() {
  const std::string path = filePath();
  if (path.empty()) {
    engine::Debug::LogError("PROFILE: the player id is too long to name a profile file; nothing loaded",
                            this);
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    // "Not found" would hide the real fault when there is no folder to look in at all.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
      engine::Debug::LogError(
          "PROFILE: the data folder " + folder.string() + " is a file, not a folder; nothing loaded", this);
      return;
    }
    engine::Debug::Log("Load Profile not found " + path, this);
    return;
  }
  std::string error;
  auto text = engine::FileIO::ReadFile(path, &error);
  if (!text) {
    engine::Debug::LogError("PROFILE: " + error, this);
    return;
  }
  auto records = ProfileFile::Read(*text, &error);
  if (!records) {
    // Set it aside at once: the next save would otherwise replace what may still be
    // recovered by hand.
    const std::string aside = engine::FileIO::MoveAside(path);
    engine::Debug::LogError(
        "PROFILE: cannot read " + path + ": " + error +
            (aside.empty() ? "; it could not be moved aside" : "; moved aside to " + aside),
        this);
    return;
  }
  bookProgress = std::move(*records);
  // The line carries the whole text: one allocation rather than a chain of concatenations
  // copying it again at every step.
  constexpr std::string_view kLoaded = "Load profile book progress ", kFrom = " file path ";
  std::string line;
  line.reserve(kLoaded.size() + text->size() + kFrom.size() + path.size());
  line.append(kLoaded).append(*text).append(kFrom).append(path);
  engine::Debug::Log(line, this);
  // Replacing the records counts as a change, so code that compares ChangeCount notices a load
  // too.
  setModified(true);
  UpdateProgress();
}

// Returns whether the file was written. UpdateProgress runs on the failing paths as well, so
// passing on ratings does not depend on the disk. The modified flag is not touched here.
bool PlayerProfile::SaveProfile() {
  const std::string path = filePath();
  if (path.empty()) {
    engine::Debug::LogError("PROFILE: the player id is too long to name a profile file; nothing saved", this);
    UpdateProgress();
    return false;
  }
  engine::Debug::Log("Save Profile " + path, this);
  std::string error;
  const bool written = engine::FileIO::WriteFileAtomically(path, ProfileFile::Write(bookProgress), &error);
  if (!written) engine::Debug::LogError("PROFILE: cannot save the profile: " + error, this);
  UpdateProgress();
  return written;
}

// Records ----------------------------------------------------------------------------------------------

BookProgress* PlayerProfile::Find(const std::string& bookName) {
  // The pointer reaches into the vector, so it holds only until bookProgress grows or is replaced.
  for (auto& r : bookProgress)
    if (r.name == bookName) return &r;
  return nullptr;
}

const BookProgress* PlayerProfile::Find(const std::string& bookName) const {
  // The other overload changes nothing itself, so casting const away here is just a way to share
  // one search.
  return const_cast<PlayerProfile*>(this)->Find(bookName);
}

void PlayerProfile::SaveBookProgress(const std::string& bookName, int currentPage, int pageCount,
                                     Languages language) {
  BookProgress* record = Find(bookName);
  if (!record) {
    BookProgress fresh;
    fresh.name = bookName;
    fresh.currentPage = fresh.readPageCount = currentPage;
    fresh.pageCount = pageCount;
    fresh.language = LanguageName(language);
    bookProgress.push_back(std::move(fresh));
  } else {
    // A record that a star rating created knows neither the book's length nor its
    // language; the first page change completes it, so the end-of-book rule and the
    // progress have a real page count to work with.
    if (record->pageCount == 0 && !record->language) {
      record->pageCount = pageCount;
      record->language = LanguageName(language);
    }
    // Keeps the furthest page reached: going back from page 12 to page 5 leaves 12 here, while
    // currentPage becomes 5.
    if (record->readPageCount < currentPage) record->readPageCount = currentPage;
    // Landscape shows spreads: reopening at the last page means reopening at the spread
    // that holds it.
    int page = currentPage;
    // With 24 pages in landscape, page 24 is stored as 22 and page 23 stays 23; in portrait 24
    // stays 24. readPageCount was raised beforehand, so the book still counts as read to page 24.
    if (currentPage >= record->pageCount && !Portrait()) page = record->pageCount - 2;
    record->currentPage = page;
  }
  setModified(true);
}

// The rating goes to two places: the record, which is saved to the file, and bookRatings, which
// waits for the next upload. Rating a book twice before that upload sends only the later value.
void PlayerProfile::SaveBookStars(const std::string& bookName, int stars) {
  if (BookProgress* record = Find(bookName)) {
    record->reviewStars = stars;
  } else {
    BookProgress fresh;
    fresh.name = bookName;
    fresh.reviewStars = stars;
    bookProgress.push_back(std::move(fresh));
  }
  bookRatings[bookName] = stars;
  setModified(true);
}

float PlayerProfile::GetBookProgress(const std::string& bookName) const {
  const BookProgress* r = Find(bookName);
  return r ? float(r->readPageCount) / float(r->pageCount) * 100.0f : 0.0f;
}

int PlayerProfile::GetBookStars(const std::string& bookName) const {
  const BookProgress* r = Find(bookName);
  return r ? r->reviewStars : 0;
}

int PlayerProfile::GetCurrentPage(const std::string& bookName) const {
  const BookProgress* r = Find(bookName);
  return r ? r->currentPage : 0;
}

bool PlayerProfile::Portrait() const {
  if (hooks().portrait) return hooks().portrait();
  // Only the landscape scene shows spreads; anything else turns single pages.
  return !(engine::Engine::IsRunning() && engine::Engine::Get().activeScene().name() == kLandscapeScene);
}

Languages PlayerProfile::CurrentLanguage() const {
  if (hooks().currentLanguage) return hooks().currentLanguage();
  // Only a stored 1 means Arabic. A missing or unexpected value gives English, so no number
  // outside the enumeration is ever cast to it.
  return engine::SettingsStore::Get().GetInt(kLanguageKey, 0) == 1 ? Languages::Arabic : Languages::English;
}

float PlayerProfile::progress() const {
  const Languages language = CurrentLanguage();
  const std::string languageName = LanguageName(language);
  int read = 0;
  // A record without a language, such as one made by a star rating alone, counts for neither
  // language until SaveBookProgress fills it in.
  for (const auto& r : bookProgress)
    if (r.language && *r.language == languageName) read += r.readPageCount;
  int pages = 0;
  // The total comes from the catalogue, not from the records, so unopened books count too: 12
  // pages read out of books of 24 and 36 pages give 20 percent.
  if (auto* catalogue = BooksCollection::Instance())
    for (const auto& book : catalogue->books)
      if (book.Language == language) pages += book.pagesCount;
  return float(read) / float(pages) * 100.0f;
}

void PlayerProfile::UpdateProgress() {
  if (auto* slider = progressSlider.get()) {
    slider->setValue(progress());
    slider->setDirection(CurrentLanguage() == Languages::Arabic ? engine::Slider::Direction::RightToLeft
                                                                : engine::Slider::Direction::LeftToRight);
  }
  // A set hook replaces the upload entirely, and bookRatings is then not cleared here.
  if (hooks().ratingUpload)
    hooks().ratingUpload();
  else
    UploadRatings(engine::Services::database().RootReference());
}

// Writes each waiting rating to ratings/book/player/rating. Book and player together form the
// path, so a new rating by the same player replaces the earlier value instead of adding a second
// one.
void PlayerProfile::UploadRatings(const engine::DatabaseReference& root) {
  const std::string player = ProfileFile::DatabaseKey(Id());
  for (const auto& [book, stars] : bookRatings) {
    engine::Debug::Log("Saving rating " + book + " " + std::to_string(stars), this);
    const engine::DatabaseReference node =
        root.Child("ratings").Child(ProfileFile::DatabaseKey(book)).Child(player).Child("rating");
    // One name that cannot form a valid path is logged and skipped, so the other ratings still go
    // out.
    if (!node.valid()) {
      engine::Debug::LogError("PROFILE: cannot save the rating of \"" + book + "\": " + node.error(), this);
      continue;
    }
    // The callback can run after bookRatings has been cleared, when the key behind `book` no
    // longer exists, so it needs its own copy. It does not capture `this` and can therefore
    // outlive the profile.
    const std::string bookName = book;
    node.SetValueAsync(int64_t(stars)).ContinueWithOnMainThread([bookName](const engine::Task<>& task) {
      if (!task.isSucceeded())
        engine::Debug::LogError("PROFILE: the rating of \"" + bookName + "\" was not saved: " + task.error());
    });
  }
  // Cleared without waiting for the writes to finish; a write that fails later is only logged.
  bookRatings.clear();
}

// The profile panel ----------------------------------------------------------------------------------

void PlayerProfile::OnProfileClick() {
  // Read at each opening, since the player may have signed in or out while the panel was closed.
  // Exactly one of the two buttons is made active.
  const bool signedIn = engine::Services::signIn().isAuthenticated();
  if (auto* button = signInBtn.get()) button->SetActive(!signedIn);
  if (auto* button = signOutBtn.get()) button->SetActive(signedIn);
  if (auto* panel = playerProfileGui.get()) UTILES::SetFadeEnable(panel, true);
}

// The panel is hidden before the hook runs; with no hook set, the click just closes it. SignOut
// follows the same order.
void PlayerProfile::SignIn() {
  if (auto* panel = playerProfileGui.get()) panel->SetActive(false);
  if (hooks().signIn) hooks().signIn();
}

void PlayerProfile::SignOut() {
  if (auto* panel = playerProfileGui.get()) panel->SetActive(false);
  if (hooks().signOut) hooks().signOut();
}

void PlayerProfile::OnSignInCallBack() {
  if (auto* text = name.get()) text->setText(Name());
  // The name is refreshed in any case, but the picture is fetched only for a signed-in player and
  // while this object is active.
  if (engine::Services::signIn().isAuthenticated() && gameObject()->activeInHierarchy())
    StartRoutine(LoadImage());
}

void PlayerProfile::OnSignOutCallBack() {
  // The default user name doubles as the player id here, so signed-out reading goes to a profile
  // of its own and not to one named after the device id.
  setId(Config::DefaultUserName);
  if (auto* text = name.get()) text->setText(Config::DefaultUserName);
  if (auto* slider = progressSlider.get()) slider->setValue(0);
  bookRatings.clear();
  bookProgress.clear();
  if (auto* image = avatar.get()) image->setSprite(defaultAvatar.get());
  // setId may already have loaded this profile, but the clearing above dropped its records, so
  // they are read again. If the file does not exist, the list stays empty instead of keeping the
  // previous player's books.
  LoadProfile();
}

engine::Routine PlayerProfile::LoadImage() {
  // Suspends the routine until the sign-in service has picture bytes, which may arrive well after
  // the sign-in callback.
  co_await engine::WaitUntil{[] { return !engine::Services::signIn().avatarPng().empty(); }};
  const std::string png = engine::Services::signIn().avatarPng();
  auto* texture = engine::Object::Create<engine::Texture>(1, 1);
  // This is the texture's own LoadImage, not this routine. The size is read only after it
  // succeeds, so the sprite's rectangle covers the decoded picture and not the 1 by 1 start size.
  if (!texture->LoadImage(png)) {
    engine::Debug::LogError("PROFILE: the player's picture is not a readable image", this);
    // Nothing else refers to the new texture yet, so the failing path has to destroy it.
    engine::Object::Destroy(texture);
    co_return;
  }
  engine::Debug::Log(
      "Setting image === " + std::to_string(texture->width()) + " " + std::to_string(texture->height()),
      this);
  auto* sprite = engine::Sprite::Create(
      texture, engine::Sprite::PixelRect{0, 0, float(texture->width()), float(texture->height())},
      {0.5f, 0.5f});
  if (auto* image = avatar.get()) image->setSprite(sprite);
}

// Makes these members reachable by name. The strings are a contract with whatever refers to them,
// and the compiler cannot notice when a renamed one no longer matches.
HIKAYA_REFLECT(PlayerProfile, engine::Behaviour) {
  kind.field("name", &PlayerProfile::name)
      .field("progressSlider", &PlayerProfile::progressSlider)
      .field("avatar", &PlayerProfile::avatar)
      .field("playerProfileGui", &PlayerProfile::playerProfileGui)
      .field("signInBtn", &PlayerProfile::signInBtn)
      .field("signOutBtn", &PlayerProfile::signOutBtn)
      .field("defaultAvatar", &PlayerProfile::defaultAvatar)
      .method("OnProfileClick", &PlayerProfile::OnProfileClick)
      .method("SignIn", &PlayerProfile::SignIn)
      .method("SignOut", &PlayerProfile::SignOut)
      .method("onLanguageChanged", &PlayerProfile::onLanguageChanged)
      .method("UpdateProgress", &PlayerProfile::UpdateProgress)
      .method("LoadProfile", &PlayerProfile::LoadProfile);
}

}  // namespace hikaya
