#pragma once
// The settings store: integers and texts by key, kept in SQLite ("settings.db" in the
// persistent data folder).
//
// Every value lives in memory; the database is written only by Save() (main calls it at
// a clean exit, and so does Close()). Each save is one transaction, so a crash between
// saves loses the unsaved changes and never the store. A save writes only the keys this
// store set or deleted since its last save: two copies of the program on one data folder
// keep each other's changes, and the later save of the same key wins. A file that SQLite
// cannot read, that fails its integrity check, or whose tables are not a settings store's
// is moved aside as "<name>.corrupt-<timestamp>", an error is logged, and a fresh store
// takes its place.
//
// Before Open() the store works from memory only, which is what tests of other parts want.
// A key holds one value: an integer or a text. Asking for the other kind gives the default.
// Thread-safe, although the program uses it from the main thread.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>

struct sqlite3;

namespace engine {

class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.db";

  // The process-wide store.
  static SettingsStore& Get();

  SettingsStore() = default;
  ~SettingsStore();  // saves, like Close()
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Lifetime ---------------------------------------------------------------------------------
  // Closes any open file first (saving it), then loads every value of `path`. Returns false
  // only when no database could be used at all; the store then keeps working from memory.
  bool Open(const std::string& path);
  bool OpenInDataFolder();  // Open(<persistent data folder>/settings.db)
  void Close();             // saves, then forgets every value
  bool isOpen() const;
  std::string path() const;

  // Values -----------------------------------------------------------------------------------
  int GetInt(const std::string& key, int defaultValue = 0) const;
  void SetInt(const std::string& key, int value);
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the changed keys in one transaction. Returns true when the file now holds this
  // store's changes (also when nothing changed, or when no file is open).
  bool Save();

  // Test hook: what a crash does. Drops the file and every unsaved change without writing.
  void Abandon();

 private:
  using Value = std::variant<int, std::string>;
  bool openLocked(const std::string& path);
  bool loadLocked(std::string& error);
  bool checkLayoutLocked(std::string& error);
  bool saveLocked();
  void closeDbLocked();

  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::string path_;
  std::map<std::string, Value> values_;
  std::set<std::string> changed_;  // set or deleted since the last save
  bool clearedAll_ = false;        // DeleteAll since the last save
  bool dirty_ = false;
};

}  // namespace engine
