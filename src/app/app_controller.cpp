/*
 * Keeps one controller alive across scenes, runs the start-up once, and stores sound switches and
 * song files. State that must outlive a scene sits in a single process-wide struct, which the
 * static methods read without needing a controller. Awake or Instance registers the controller;
 * Start then sets up the sign-in client and the database before asking for the sign-in. Song calls
 * turn an id into a path through one shared check before they touch a file. The sign-in can be
 * taken over by a step installed from outside.
 */
#include "src/app/app_controller.h"

#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/services/services.h"

#ifndef HIKAYA_DATABASE_URL
#define HIKAYA_DATABASE_URL ""
#endif

namespace hikaya {

namespace {

namespace fs = std::filesystem;

// Differs from both values WriteSwitch can store, so the first write in a process always reaches
// the settings store.
constexpr int kNotRead = -1;

// Everything ResetProcessState has to undo is kept here, so a reset is one assignment. A new
// process-wide field belongs here if it should be reset too.
struct ProcessState {
  engine::Ref<AppController> instance;
  int enableSound = kNotRead;
  int enableMusic = kNotRead;
  bool appStarted = false;
  std::string startBook;
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

bool ReadSwitch(int& cache, const char* key) {
  // Read once and then answered from the cache, so a change made directly in the store goes
  // unnoticed. A missing key counts as 1, and a stored 2 reads as off.
  if (cache == kNotRead) cache = engine::SettingsStore::Get().GetInt(key, 1);
  return cache == 1;
}

void WriteSwitch(int& cache, const char* key, bool on) {
  const int value = on ? 1 : 0;
  if (value == cache) return;
  cache = value;
  auto& store = engine::SettingsStore::Get();
  store.SetInt(key, value);
  store.Save();
}

// An id as it may appear in a log line: control bytes (a NUL would cut the line short)
// shown as '?'.
std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
  return out;
}

// The song's file, or nothing (logged) when the id would not stay a plain file name.
std::optional<std::string> SongPath(const std::string& songId, const char* operation) {
  // The id is checked before the directory is touched, so a refused one never becomes part of a
  // path.
  if (std::string why = AppController::CheckSongId(songId); !why.empty()) {
    engine::Debug::LogError(std::string("AppController: ") + operation + " refused song id \"" +
                            Printable(songId) + "\": " + why);
    return std::nullopt;
  }
  return AppController::SaveDirectory() + "/" + songId + AppController::kSongExtension;
}

}  // namespace

// Events ---------------------------------------------------------------------------------------

engine::CallbackList<>& AppController::OnSignInCallBack() {
  // Built on first use, so a listener can register during static initialisation, whatever the
  // order of the source files. The other two lists work the same way.
  static engine::CallbackList<> list;
  return list;
}
engine::CallbackList<>& AppController::OnSignOutCallBack() {
  static engine::CallbackList<> list;
  return list;
}
engine::CallbackList<>& AppController::OnCloudAuthenticated() {
  static engine::CallbackList<> list;
  return list;
}

// Singleton ------------------------------------------------------------------------------------

AppController* AppController::Instance() {
  // Finds a controller even when its Awake has not run yet. Awake then sees itself registered and
  // does nothing more.
  auto& state = State();
  if (!state.instance) {
    if (auto* found = engine::Engine::Get().FindObjectOfType<AppController>()) {
      state.instance = found;
      engine::Object::DontDestroyOnLoad(found->gameObject());
    } else {
      engine::Debug::LogError("No App Controller!");
    }
  }
  return state.instance.get();
}

bool AppController::AppStarted() { return State().appStarted; }

void AppController::Awake() {
  auto& state = State();
  // Three cases: nobody is registered and this one takes the place; Instance already registered
  // this one and nothing happens; another holds the place and this object goes.
  if (!state.instance) {
    state.instance = this;
    engine::Object::DontDestroyOnLoad(gameObject());
  } else if (state.instance.get() != this) {
    engine::Object::Destroy(gameObject());
  }
}

void AppController::Start() { RunStartUp(); }

void AppController::RunStartUp() {
  auto& state = State();
  // Once per process: a later scene's controller still gets its first frame before it goes.
  if (state.appStarted) return;
  // Set before the work, so a second Start during the sign-in cannot run it again. A failed
  // sign-in does not clear it either; a later attempt has to call SignIn directly.
  state.appStarted = true;

  engine::SignInConfiguration configuration;
  configuration.requestServerAuthCode = true;
  configuration.forceRefreshServerAuthCode = false;
  configuration.requestIdToken = true;
  auto& client = engine::Services::signIn();
  client.Initialize(configuration);
  client.setDebugLogging(false);
  client.Activate();

  auto& database = engine::Services::database();
  database.setDatabaseUrl(HIKAYA_DATABASE_URL);
  // Set only on the controller that runs the start-up, and before SignIn, because an installed
  // sign-in step receives this controller and may use it.
  reference = database.RootReference();

  SignIn();
}

// Sound switches -------------------------------------------------------------------------------

bool AppController::EnableSound() { return ReadSwitch(State().enableSound, kEnableSoundKey); }
void AppController::setEnableSound(bool on) { WriteSwitch(State().enableSound, kEnableSoundKey, on); }
bool AppController::EnableMusic() { return ReadSwitch(State().enableMusic, kEnableMusicKey); }
void AppController::setEnableMusic(bool on) { WriteSwitch(State().enableMusic, kEnableMusicKey, on); }

bool AppController::Portrait() {
  // IsRunning comes first, so the engine is not asked for a scene when it is not running; the
  // answer is then false, the same as for landscape.
  return engine::Engine::IsRunning() && engine::Engine::Get().activeScene().name() == kPortraitScene;
}

// Songs ----------------------------------------------------------------------------------------

std::string AppController::SaveDirectory() {
  std::string dir = engine::Paths::PersistentDataPath() + "/" + kSongsFolder;
  std::error_code ec;
  // An existing folder is not an error. When creation fails the path is still returned, and the
  // read or write that follows reports its own failure.
  fs::create_directories(dir, ec);
  if (ec) engine::Debug::LogError("AppController: cannot create " + dir + ": " + ec.message());
  return dir;
}

// Checks bytes, not characters, because file name limits count bytes: 200 plus the four of ".txt"
// makes 204. The ".." test refuses it anywhere, so "a..b" fails as well.
std::string AppController::CheckSongId(const std::string& songId) {
  if (songId.empty()) return "it is empty";
  if (songId.size() > kMaxSongIdBytes) return "it is longer than " + std::to_string(kMaxSongIdBytes) + " bytes";
  if (songId.find("..") != std::string::npos) return "it contains \"..\"";
  for (char ch : songId) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '/' || ch == '\\') return "it contains a path separator";
    // Tested before the other control bytes so that it gets its own message.
    if (byte == 0) return "it contains a NUL";
    // Drive letters and streams on some systems; control bytes have no place in a name.
    if (ch == ':' || byte < 0x20 || byte == 0x7f) return "it contains a character not allowed in a file name";
  }
  // "." would name the folder itself; a leading dot hides the file from listings.
  if (songId.front() == '.') return "it starts with \".\"";
  return {};
}

bool AppController::saveSong(const std::string& songJson, const std::string& songId) {
  auto path = SongPath(songId, "saveSong");
  if (!path) return false;
  std::string error;
  if (!engine::FileIO::WriteFileAtomically(*path, songJson, &error)) {
    // The id can be logged as it stands, since SongPath has already refused control bytes; only
    // the refusal message needs Printable.
    engine::Debug::LogError("AppController: cannot save song \"" + songId + "\": " + error);
    return false;
  }
  return true;
}

std::optional<std::string> AppController::loadSong(const std::string& songId) {
  auto path = SongPath(songId, "loadSong");
  if (!path) return std::nullopt;
  std::string error;
  auto text = engine::FileIO::ReadFile(*path, &error);
  if (!text) engine::Debug::LogError("AppController: cannot load song \"" + songId + "\": " + error);
  return text;
}

std::vector<std::string> AppController::getSongsList() {
  std::vector<std::string> ids;
  const std::string dir = SaveDirectory();
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) {
    engine::Debug::LogError("AppController: cannot list " + dir + ": " + ec.message());
    return ids;
  }
  // increment(ec) reports a failure instead of throwing and leaves the iterator at the end. The
  // loop then stops, and the ids found so far are still returned.
  for (; it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    std::error_code typeError;
    // The type test has its own error code so that it does not overwrite the one the loop reports
    // afterwards. An entry whose type cannot be read is left out, and so is a folder named
    // "x.txt". stem() drops only the last extension: "a.b.txt" gives "a.b".
    if (path.extension() == kSongExtension && it->is_regular_file(typeError)) ids.push_back(path.stem().string());
  }
  if (ec) engine::Debug::LogError("AppController: listing " + dir + " stopped: " + ec.message());
  return ids;
}

// Start book -----------------------------------------------------------------------------------

void AppController::SetStartBook(const std::string& book) { State().startBook = book; }
const std::string& AppController::StartBook() { return State().startBook; }

// Sign-in --------------------------------------------------------------------------------------

AppController::CloudSteps& AppController::cloudSteps() {
  static CloudSteps steps;
  return steps;
}

void AppController::SignIn() {
  // An installed step replaces everything below, including the already-signed-in test and
  // signInTask.
  if (cloudSteps().signIn) return cloudSteps().signIn(*this);
  auto& client = engine::Services::signIn();
  // No callback is raised here, so OnSignInCallBack listeners hear nothing from a repeated call.
  if (client.isAuthenticated()) return;
  engine::Ref<AppController> self(this);
  // The answer comes on the main thread, possibly after this scene has gone.
  signInTask = client.Authenticate([self](bool success) {
    // The reference is asked again when the answer arrives; a captured `this` could point to a
    // destroyed controller by then.
    if (auto* app = self.get()) app->iSignInCallBack(success);
  });
}

void AppController::iSignInCallBack(bool success) {
  engine::Debug::Log(success ? "SIGNIN True" : "SIGNIN False");
  if (!success) return;
  if (OnSignInCallBack().count() > 0) OnSignInCallBack().Invoke();
}

// Lets go of the controller without destroying its object. The event lists and cloud steps are
// statics of their own, so listeners and installed steps stay in place after a reset.
void AppController::ResetProcessState() { State() = ProcessState{}; }

HIKAYA_REFLECT(AppController, engine::Behaviour) {
  kind.method("SignIn", &AppController::SignIn).method("SignOut", &AppController::SignOut);
}

}  // namespace hikaya
