/*
 * Keeps integer and text settings in a map guarded by one mutex and mirrors them to a SQLite file.
 * Opening a path saves and closes the previous database, then checks the new file's integrity and
 * layout before its rows fill the map; a file that fails is moved aside and loading is tried once
 * more. Getters and setters touch only the map, and setters also record which keys changed. Saving
 * replays those records in one transaction and forgets them only after the commit. The helpers
 * ending in Locked expect the caller to hold the mutex, which is not recursive, so they must not
 * call the public methods.
 */
#include "engine/platform/settings_store.h"

#include <sqlite3.h>

#include <climits>
#include <filesystem>

#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// One statement, finalised however the scope ends.
class Statement {
 public:
  // A failed prepare leaves stmt_ null, which sqlite3_finalize accepts, so the destructor needs no
  // check. Callers test ok() before stepping.
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && stmt_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

// On failure SQLite may allocate the message, which has to be released with sqlite3_free after it
// is copied into error. If there is none, the connection's last error text is used.
bool exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

}  // namespace

SettingsStore& SettingsStore::Get() {
  // Never destroyed: the log it may write to at exit could already be gone by then. Main
  // saves and closes it explicitly.
  static SettingsStore* store = new SettingsStore;
  return *store;
}

SettingsStore::~SettingsStore() { Close(); }

bool SettingsStore::Open(const std::string& path) {
  std::lock_guard lock(mutex_);
  return openLocked(path);
}

// The lock is left to Open(); taking it here as well would deadlock.
bool SettingsStore::OpenInDataFolder() {
  return Open((fs::path(Paths::PersistentDataPath()) / kFileName).string());
}

bool SettingsStore::openLocked(const std::string& path) {
  if (db_) {
    saveLocked();
    closeDbLocked();
  }
  // Values set while the store worked from memory are dropped here too, so only what the file
  // holds is visible after a successful open.
  values_.clear();
  changed_.clear();
  clearedAll_ = false;
  dirty_ = false;
  // Set before loading because loadLocked opens path_. It stays set when opening fails, which is
  // how saveLocked tells a failed store from one that never had a file.
  path_ = path;

  std::error_code ec;
  if (fs::path parent = fs::path(path).parent_path(); !parent.empty()) fs::create_directories(parent, ec);

  std::string error;
  if (loadLocked(error)) return true;
  // Read the code before closing, while the connection still exists. The mask reduces an extended
  // code to its primary one: 261 (busy during recovery) & 0xff = 5, which is SQLITE_BUSY.
  const int code = db_ ? (sqlite3_errcode(db_) & 0xff) : SQLITE_CANTOPEN;
  closeDbLocked();
  values_.clear();

  // A file another program holds locked is not damaged: moving it aside would split the
  // settings in two. Work from memory and leave the file alone.
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    Debug::LogError("SETTINGS: " + path + " is in use by another program (" + error +
                    "); settings stay in memory");
    return false;
  }
  // With no file on disk, for example because the parent folder could not be created, there is
  // nothing to move aside.
  if (!fs::exists(path, ec)) {
    Debug::LogError("SETTINGS: cannot create " + path + ": " + error + "; settings stay in memory");
    return false;
  }
  std::string aside = FileIO::MoveAside(path);
  if (aside.empty()) {
    Debug::LogError("SETTINGS: " + path + " is unreadable (" + error +
                    ") and cannot be moved aside; settings stay in memory");
    return false;
  }
  Debug::LogError("SETTINGS: " + path + " is unreadable (" + error + "); moved it to " + aside +
                  " and started a fresh store");
  // The path is free again after the move, so this second attempt creates an empty database there.
  std::string retryError;
  if (loadLocked(retryError)) return true;
  closeDbLocked();
  values_.clear();
  Debug::LogError("SETTINGS: cannot create " + path + ": " + retryError + "; settings stay in memory");
  return false;
}

// Fills values_ from path_. On failure it may leave db_ open and values_ partly filled; openLocked
// reads the error code and then cleans up both.
bool SettingsStore::loadLocked(std::string& error) {
  // SQLite usually hands back a connection even when opening fails, and it must still be closed. A
  // null one means it could not be allocated.
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    return false;
  }
  // Waits up to 2000 ms for another program's lock before a call gives up with SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 2000);
  {
    // Opening never reads the file; the integrity check is the first real read, and it
    // finds damaged pages that a plain query could step over.
    Statement check(db_, "PRAGMA quick_check");
    if (!check.ok()) {
      error = sqlite3_errmsg(db_);
      return false;
    }
    // A healthy database answers with the single row "ok"; otherwise the rows describe problems,
    // so the first row decides. The enclosing block finalises this unfinished statement before the
    // writes below.
    int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
      error = sqlite3_errmsg(db_);
      return false;
    }
    auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::string(verdict) != "ok") {
      error = std::string("integrity check: ") + (verdict ? verdict : "no answer");
      return false;
    }
  }
  // This setting belongs to the connection, not the file, so it is applied at every open.
  if (!exec(db_, "PRAGMA synchronous=FULL", error)) return false;
  if (!exec(db_, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value)", error))
    return false;
  if (!checkLayoutLocked(error)) return false;

  Statement select(db_, "SELECT key, value FROM settings");
  if (!select.ok()) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    auto* k = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    // The byte count is asked for after the text, so it measures the UTF-8 form. Passing it
    // explicitly keeps any zero bytes inside the key.
    std::string key(k ? k : "", size_t(sqlite3_column_bytes(select.get(), 0)));
    switch (sqlite3_column_type(select.get(), 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(select.get(), 1);
        // SQLite integers have 64 bits. With a 32-bit int, 2147483648 is one above INT_MAX and is
        // skipped rather than narrowed to a different number. Skipped keys do not enter changed_,
        // so loading alone never causes their rows to be rewritten.
        if (v < INT_MIN || v > INT_MAX) {
          Debug::LogWarning("SETTINGS: ignoring out-of-range integer under key " + key);
          break;
        }
        values_[key] = int(v);
        break;
      }
      case SQLITE_TEXT: {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
        values_[key] = std::string(t ? t : "", size_t(sqlite3_column_bytes(select.get(), 1)));
        break;
      }
      default:
        Debug::LogWarning("SETTINGS: ignoring a value of unknown kind under key " + key);
        break;
    }
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

// A file that SQLite reads but whose layout is not ours (another program's database, an
// old or hand-edited one) would fail every save, or take them and lose them; it is set
// aside like a damaged one.
bool SettingsStore::checkLayoutLocked(std::string& error) {
  // Runs after CREATE TABLE, so a new file already holds the settings table. The filter hides the
  // index SQLite makes for its text primary key; any other object rejects the file.
  Statement objects(db_,
                    "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_autoindex_settings_%'");
  if (!objects.ok()) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
    auto* type = reinterpret_cast<const char*>(sqlite3_column_text(objects.get(), 0));
    auto* name = reinterpret_cast<const char*>(sqlite3_column_text(objects.get(), 1));
    if (std::string(type ? type : "") != "table" || std::string(name ? name : "") != "settings") {
      error = std::string("not a settings store: it holds the ") + (type ? type : "?") + " " +
              (name ? name : "?");
      return false;
    }
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  Statement columns(db_, "SELECT name, pk, \"notnull\" FROM pragma_table_info('settings')");
  if (!columns.ok()) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  std::string layout;
  while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
    auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
    // Builds a description in column order. The expected table gives "key" with both flags, then
    // "value" with neither: "key primary key not null, value". Declared types are not compared.
    layout += std::string(layout.empty() ? "" : ", ") + (name ? name : "?") +
              (sqlite3_column_int(columns.get(), 1) ? " primary key" : "") +
              (sqlite3_column_int(columns.get(), 2) ? " not null" : "");
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  if (layout != "key primary key not null, value") {
    error = "the settings table has the columns (" + layout + "), not (key primary key not null, value)";
    return false;
  }
  return true;
}

bool SettingsStore::saveLocked() {
  if (!db_) return path_.empty();  // memory-only by choice is fine; a store that failed to open is not
  if (!dirty_ && !clearedAll_ && changed_.empty()) return true;
  std::string error;
  // IMMEDIATE takes the write lock at once, so a competing writer makes the save fail here, before
  // any row has changed.
  if (!exec(db_, "BEGIN IMMEDIATE", error)) {
    Debug::LogError("SETTINGS: saving " + path_ + " failed: " + error);
    return false;
  }
  // Only the keys this process changed are written: another copy of the program on the same
  // data folder saves its own keys, and the last writer of a key wins without erasing the
  // keys it never touched.
  bool ok = !clearedAll_ || exec(db_, "DELETE FROM settings", error);
  // Emptying the table comes before the upserts, so keys set after DeleteAll survive. DeleteAll
  // followed by SetInt("a", 1) leaves just the row a = 1.
  if (ok) {
    Statement upsert(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
    Statement remove(db_, "DELETE FROM settings WHERE key = ?1");
    ok = upsert.ok() && remove.ok();
    for (auto key = changed_.begin(); ok && key != changed_.end(); ++key) {
      auto it = values_.find(*key);
      // A changed key that is missing from values_ was deleted, so its row is removed; otherwise
      // its current value is written, however often it was set.
      sqlite3_stmt* s = it == values_.end() ? remove.get() : upsert.get();
      // A statement that has been stepped must be reset before it can take new bindings.
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, key->data(), int(key->size()), SQLITE_TRANSIENT);
      if (it != values_.end()) {
        if (const int* i = std::get_if<int>(&it->second))
          sqlite3_bind_int(s, 2, *i);
        else {
          const auto& text = std::get<std::string>(it->second);
          sqlite3_bind_text(s, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
        }
      }
      ok = sqlite3_step(s) == SQLITE_DONE;
    }
    if (!ok) error = sqlite3_errmsg(db_);
  }
  if (ok) ok = exec(db_, "COMMIT", error);
  if (!ok) {
    // The rollback's own error goes into a separate string so the log reports the original cause.
    // changed_ and clearedAll_ stay as they were, so the next save tries the same changes again.
    std::string ignored;
    exec(db_, "ROLLBACK", ignored);
    Debug::LogError("SETTINGS: saving " + path_ + " failed: " + error);
    return false;
  }
  dirty_ = false;
  clearedAll_ = false;
  changed_.clear();
  return true;
}

// sqlite3_close refuses while statements are still open, so every Statement must be out of scope
// before this is called.
void SettingsStore::closeDbLocked() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void SettingsStore::Close() {
  std::lock_guard lock(mutex_);
  saveLocked();
  closeDbLocked();
  values_.clear();
  changed_.clear();
  clearedAll_ = false;
  // An empty path together with a null db_ returns the store to memory-only mode, where Save()
  // reports success.
  path_.clear();
  dirty_ = false;
}

// Takes the same steps as Close() without saving. With db_ null, the destructor later has nothing
// to write.
void SettingsStore::Abandon() {
  std::lock_guard lock(mutex_);
  closeDbLocked();
  values_.clear();
  changed_.clear();
  clearedAll_ = false;
  path_.clear();
  dirty_ = false;
}

bool SettingsStore::Save() {
  std::lock_guard lock(mutex_);
  return saveLocked();
}

bool SettingsStore::isOpen() const {
  std::lock_guard lock(mutex_);
  return db_ != nullptr;
}

std::string SettingsStore::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

void SettingsStore::SetInt(const std::string& key, int value) {
  std::lock_guard lock(mutex_);
  // Replaces a value of either kind. The key is recorded even when the value is the same, so the
  // next save writes it again.
  values_[key] = value;
  changed_.insert(key);
  dirty_ = true;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
  changed_.insert(key);
  dirty_ = true;
}

bool SettingsStore::HasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.count(key) != 0;
}

void SettingsStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Deleting an absent key records nothing. A key that was set and deleted between saves is still
  // recorded, and its DELETE may match no row.
  if (values_.erase(key)) {
    changed_.insert(key);
    dirty_ = true;
  }
}

void SettingsStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  values_.clear();
  // Earlier per-key changes are covered by emptying the whole table, so only changes made after
  // this point need recording.
  changed_.clear();
  clearedAll_ = true;
  dirty_ = true;
}

}  // namespace engine
