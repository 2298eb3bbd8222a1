#pragma once
// The cloud realtime database: a tree of values addressed by paths of segments, like
// "ratings" / book / player / "rating".
//
// A segment is one node name: 1 to 768 bytes without ".", "$", "#", "[", "]", "/" or
// control characters. Anything else is refused when the reference is made (the reference
// is then invalid and its calls end faulted with the reason), so a name that comes from
// data, such as a book's name, can never reach another node than the one it names.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/services/task.h"

namespace engine {

// null (nothing stored), bool, integer, floating point or text.
using DatabaseValue = std::variant<std::monostate, bool, int64_t, double, std::string>;

struct DataSnapshot {
  std::string key;                     // last segment of the path; empty for the root
  bool exists = false;                 // false: nothing is stored at or below the path
  DatabaseValue value;                 // a leaf's value; null for a node with children
  std::vector<DataSnapshot> children;  // by key, in byte order

  const DataSnapshot* Child(std::string_view childKey) const;
};

class CloudDatabase;

class DatabaseReference {
 public:
  DatabaseReference() = default;  // invalid

  // One segment, checked as described above.
  DatabaseReference Child(std::string_view segment) const;
  // Several segments separated by "/", each checked.
  DatabaseReference ChildPath(std::string_view path) const;

  bool valid() const { return database_ != nullptr && error_.empty(); }
  const std::string& error() const { return error_; }  // why the reference is invalid
  std::string key() const;                             // last segment; empty for the root
  std::string path() const;                            // segments joined by "/"
  const std::vector<std::string>& segments() const { return segments_; }

  // Setting null removes the node. Setting a value under a leaf replaces that leaf, and
  // setting a value on a node replaces everything below it, as in any JSON tree.
  Task<> SetValueAsync(DatabaseValue value) const;
  Task<DataSnapshot> GetValueAsync() const;
  Task<> RemoveValueAsync() const { return SetValueAsync(std::monostate{}); }

  // Empty text for a usable segment, otherwise what is wrong with it.
  static std::string CheckSegment(std::string_view segment);

 private:
  friend class CloudDatabase;
  CloudDatabase* database_ = nullptr;
  std::vector<std::string> segments_;
  std::string error_;
};

class CloudDatabase {
 public:
  virtual ~CloudDatabase() = default;
  DatabaseReference RootReference();

  // The address of the database (a build setting); the embedded database keeps it for
  // the record and works locally whatever it is.
  void setDatabaseUrl(std::string url);
  std::string databaseUrl() const;

 protected:
  friend class DatabaseReference;
  virtual Task<> Set(const std::vector<std::string>& path, DatabaseValue value) = 0;
  virtual Task<DataSnapshot> Get(const std::vector<std::string>& path) = 0;

 private:
  mutable std::mutex mutex_;
  std::string url_;
};

}  // namespace engine
