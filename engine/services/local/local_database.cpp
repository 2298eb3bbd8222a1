/*
 * Keeps the value tree in one SQLite table with a row per leaf, keyed by its full path; nodes with
 * children have no row and are rebuilt from the paths below them. Set and Get queue their work on
 * the service's worker, where open first makes sure of a usable connection, which later calls
 * reuse. Set replaces a subtree in one transaction, and Get gathers the matching rows into
 * TreeNodes and converts them to snapshots.
 */
#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/services/local/local_services.h"
#include "engine/services/local/local_task.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Kinds of stored values, as written in the "kind" column.
enum Kind { kBool = 0, kInteger = 1, kReal = 2, kText = 3 };

// Owns one prepared statement and finalizes it at the end of the scope. A failed prepare leaves
// stmt_ null, so ok() has to be asked before stepping.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  bool ok() const { return stmt_ != nullptr; }
  void bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, which lets callers bind temporaries such as
    // node + "/". The explicit length avoids relying on a terminator.
    sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // SQLite allocates the message, so it is copied first and then released with sqlite3_free, which
  // accepts null.
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// Joins the first count segments: for a, b, c a count of 2 gives "a/b" and a count of 0 gives the
// empty path of the root.
std::string join(const std::vector<std::string>& path, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i) out += '/';
    out += path[i];
  }
  return out;
}

// Rows of a subtree, keyed by their path below the subtree's root.
struct TreeNode {
  bool leaf = false;
  DatabaseValue value;
  std::map<std::string, TreeNode> children;
};

DataSnapshot toSnapshot(const std::string& key, const TreeNode& node) {
  DataSnapshot s;
  s.key = key;
  s.exists = true;
  s.value = node.value;
  // The map is already sorted by key bytes, which gives the children their promised order without
  // sorting.
  for (const auto& [childKey, child] : node.children) s.children.push_back(toSnapshot(childKey, child));
  return s;
}

// The kind column is needed because SQLite has no boolean type: true and the integer 1 are both
// stored as 1, and only the kind tells them apart.
DatabaseValue readValue(sqlite3_stmt* stmt, int kindColumn, int valueColumn) {
  switch (sqlite3_column_int(stmt, kindColumn)) {
    case kBool:
      return sqlite3_column_int(stmt, valueColumn) != 0;
    case kInteger:
      return int64_t(sqlite3_column_int64(stmt, valueColumn));
    case kReal:
      return sqlite3_column_double(stmt, valueColumn);
    default: {
      auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, valueColumn));
      // The byte count is taken from SQLite, so text with a zero byte inside comes back whole.
      return std::string(t ? t : "", size_t(sqlite3_column_bytes(stmt, valueColumn)));
    }
  }
}

}  // namespace

LocalCloudDatabase::LocalCloudDatabase(WorkerQueue& worker, ServiceFaults& faults, std::string path)
    : worker_(worker), faults_(faults), path_(std::move(path)) {}

LocalCloudDatabase::~LocalCloudDatabase() {
  if (db_) sqlite3_close(db_);
}

// Opens the connection at the first use and returns at once while db_ is set. A file that fails
// for a reason other than a lock is moved aside once, and the second round then creates a new one.
// On failure db_ is null again, so the next call starts over.
bool LocalCloudDatabase::open(std::string& error) {
  if (db_) return true;
  std::error_code ec;
  fs::create_directories(fs::path(path_).parent_path(), ec);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string problem;
    bool ok = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
              SQLITE_OK;
    if (!ok) problem = db_ ? sqlite3_errmsg(db_) : "out of memory";
    if (ok) {
      // Waits up to two seconds for another connection's lock before a statement fails as busy.
      sqlite3_busy_timeout(db_, 2000);
      // Opening alone does not read the file, so damage would show up only in later queries. The
      // check reads it now, and a first row other than "ok" counts as damage.
      Statement check(db_, "PRAGMA quick_check");
      if (!check.ok() || sqlite3_step(check.get()) != SQLITE_ROW) {
        ok = false;
        problem = sqlite3_errmsg(db_);
      } else if (auto* v = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
                 !v || std::string(v) != "ok") {
        ok = false;
        problem = std::string("integrity check: ") + (v ? v : "no answer");
      }
    }
    // The value column has no declared type, so SQLite keeps what was bound without converting it:
    // the text "12" stays text.
    if (ok)
      ok = exec(db_, "PRAGMA synchronous=FULL", problem) &&
           exec(db_,
                "CREATE TABLE IF NOT EXISTS nodes (path TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                "value)",
                problem);
    if (ok) return true;
    // Must be read before the handle is closed. The low byte is the primary code, so an extended
    // code such as 261 still matches SQLITE_BUSY, which is 5.
    const int code = db_ ? (sqlite3_errcode(db_) & 0xff) : SQLITE_CANTOPEN;
    // A failed open can still leave a handle, which has to be closed as well; closing null does
    // nothing.
    sqlite3_close(db_);
    db_ = nullptr;
    // Locked by another program is not damaged: leave the file alone and try again at
    // the next call.
    const bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    if (attempt == 0 && !busy && fs::exists(path_, ec)) {
      std::string aside = FileIO::MoveAside(path_);
      if (!aside.empty()) {
        Debug::LogError("DATABASE: " + path_ + " is unreadable (" + problem + "); moved it to " + aside +
                        " and started a fresh database");
        continue;
      }
    }
    error = "the database " + path_ + " cannot be opened: " + problem;
    Debug::LogError("DATABASE: " + error);
    return false;
  }
  return false;
}

Task<> LocalCloudDatabase::Set(const std::vector<std::string>& path, DatabaseValue value) {
  return RunOnWorker<std::monostate>(
      worker_, faults_, "database.set", [this, path, value](std::monostate&, std::string& error) {
        if (!open(error)) return false;
        const std::string node = join(path, path.size());
        // Takes the write lock at the start, so a conflict with another writer ends the call here,
        // before any row has changed.
        if (!exec(db_, "BEGIN IMMEDIATE", error)) return false;
        bool ok = true;
        // Once a statement has failed, the later calls do nothing, so the steps below need no
        // checks of their own and the outcome is settled once at the end.
        auto step = [&](Statement& s) {
          if (ok && (!s.ok() || sqlite3_step(s.get()) != SQLITE_DONE)) ok = false;
        };
        {
          // The node and everything below it go; so do leaf values on the way down to it,
          // because a node holds either a value or children.
          Statement below(db_, path.empty()
                                   ? "DELETE FROM nodes"
                                   : "DELETE FROM nodes WHERE path = ?1 OR substr(path, 1, length(?2)) = ?2");
          if (!path.empty()) {
            below.bind(1, node);
            // The added slash keeps siblings out: for "a/b" the prefix "a/b/" matches "a/b/c" but
            // not "a/bc". Comparing with substr also gives characters such as "_" and "%" no
            // special meaning, as LIKE would.
            below.bind(2, node + "/");
          }
          step(below);
          // For a/b/c this clears values stored at the root, at "a" and at "a/b". Depth stops
          // short of the node itself, which the statement above has already removed.
          for (size_t depth = 0; depth < path.size(); ++depth) {
            Statement above(db_, "DELETE FROM nodes WHERE path = ?1");
            above.bind(1, join(path, depth));
            step(above);
          }
          // Null is stored as the absence of a row, so for null the deletions are the whole job.
          if (!std::holds_alternative<std::monostate>(value)) {
            Statement insert(db_, "INSERT INTO nodes (path, kind, value) VALUES (?1, ?2, ?3)");
            insert.bind(1, node);
            if (auto* b = std::get_if<bool>(&value)) {
              sqlite3_bind_int(insert.get(), 2, kBool);
              sqlite3_bind_int(insert.get(), 3, *b ? 1 : 0);
            } else if (auto* i = std::get_if<int64_t>(&value)) {
              sqlite3_bind_int(insert.get(), 2, kInteger);
              sqlite3_bind_int64(insert.get(), 3, *i);
            } else if (auto* d = std::get_if<double>(&value)) {
              sqlite3_bind_int(insert.get(), 2, kReal);
              sqlite3_bind_double(insert.get(), 3, *d);
            } else {
              sqlite3_bind_int(insert.get(), 2, kText);
              insert.bind(3, std::get<std::string>(value));
            }
            step(insert);
          }
        }
        if (ok) ok = exec(db_, "COMMIT", error);
        // The connection outlives this call, and a transaction left open would make the next BEGIN
        // fail. The rollback gets a string of its own so that it cannot overwrite the first error.
        if (!ok) {
          if (error.empty()) error = sqlite3_errmsg(db_);
          std::string ignored;
          exec(db_, "ROLLBACK", ignored);
          error = "writing " + node + " failed: " + error;
        }
        return ok;
      });
}

Task<DataSnapshot> LocalCloudDatabase::Get(const std::vector<std::string>& path) {
  return RunOnWorker<DataSnapshot>(
      worker_, faults_, "database.get", [this, path](DataSnapshot& out, std::string& error) {
        if (!open(error)) return false;
        const std::string node = join(path, path.size());
        // Reading the root leaves the prefix empty, so the paths of its rows are used uncut.
        const std::string prefix = path.empty() ? std::string() : node + "/";
        Statement select(db_, path.empty() ? "SELECT path, kind, value FROM nodes"
                                           : "SELECT path, kind, value FROM nodes "
                                             "WHERE path = ?1 OR substr(path, 1, length(?2)) = ?2");
        if (!select.ok()) {
          error = sqlite3_errmsg(db_);
          return false;
        }
        if (!path.empty()) {
          select.bind(1, node);
          select.bind(2, prefix);
        }
        TreeNode root;
        bool any = false;
        int rc;
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
          auto* p = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
          std::string rowPath(p ? p : "", size_t(sqlite3_column_bytes(select.get(), 0)));
          any = true;
          // A row at the requested path itself is the node's own value and has no segments left to
          // walk.
          if (rowPath == node) {
            root.leaf = true;
            root.value = readValue(select.get(), 1, 2);
            continue;
          }
          TreeNode* at = &root;
          std::string rest = rowPath.substr(prefix.size());
          // Walks the remaining segments and creates missing nodes on the way: reading "a" with a
          // row "a/b/c" leaves "b/c", which makes child b and below it child c. Rows may therefore
          // arrive in any order.
          for (size_t start = 0;;) {
            size_t slash = rest.find('/', start);
            at = &at->children[rest.substr(start,
                                           slash == std::string::npos ? std::string::npos : slash - start)];
            if (slash == std::string::npos) break;
            start = slash + 1;
          }
          at->leaf = true;
          at->value = readValue(select.get(), 1, 2);
        }
        // The loop also ends on an error. Failing here, before out is assigned, keeps a half-read
        // tree from passing as the full answer.
        if (rc != SQLITE_DONE) {
          error = sqlite3_errmsg(db_);
          return false;
        }
        // With no rows the default snapshot says exists = false, but it still carries the key that
        // was asked for.
        out = any ? toSnapshot(path.empty() ? std::string() : path.back(), root) : DataSnapshot{};
        if (!any) out.key = path.empty() ? std::string() : path.back();
        return true;
      });
}

}  // namespace engine
