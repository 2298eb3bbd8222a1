/*
 * Builds paths into a cloud database node by node and hands reads and writes to the database they
 * started from. RootReference begins with no segments; Child and ChildPath return extended copies.
 * A bad segment doesn't throw: its message travels with the copy until SetValueAsync or
 * GetValueAsync returns it as a failed task.
 */
#include "engine/services/cloud_database.h"

#include <algorithm>

namespace engine {

// The pointer leads into this snapshot's own children, so it lasts no longer than they do.
const DataSnapshot* DataSnapshot::Child(std::string_view childKey) const {
  for (const auto& child : children)
    if (child.key == childKey) return &child;
  return nullptr;
}

std::string DatabaseReference::CheckSegment(std::string_view segment) {
  auto quoted = [&] { return "the path segment \"" + std::string(segment) + "\""; };
  if (segment.empty()) return "an empty path segment";
  if (segment.size() > 768) return "a path segment longer than 768 bytes";
  // Unsigned, so that bytes from 128 up, as in UTF-8 names, aren't negative and taken for control
  // characters.
  for (unsigned char c : segment) {
    if (c < 32 || c == 127) return "a path segment with a control character";
    if (c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/')
      return quoted() + " holds '" + std::string(1, char(c)) + "', which may not appear in a node name";
  }
  return {};
}

DatabaseReference DatabaseReference::Child(std::string_view segment) const {
  DatabaseReference child = *this;
  if (!child.error_.empty()) return child;
  std::string problem = CheckSegment(segment);
  if (!problem.empty()) {
    child.error_ = "invalid database path: " + problem;
    return child;
  }
  child.segments_.emplace_back(segment);
  return child;
}

DatabaseReference DatabaseReference::ChildPath(std::string_view path) const {
  DatabaseReference out = *this;
  size_t start = 0;
  // "a/b" adds "a", then "b" from index 2. An empty path, or a leading, trailing or doubled slash,
  // yields an empty segment and so an error.
  while (true) {
    size_t slash = path.find('/', start);
    out = out.Child(
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos || !out.error_.empty()) return out;
    start = slash + 1;
  }
}

std::string DatabaseReference::key() const { return segments_.empty() ? std::string() : segments_.back(); }

std::string DatabaseReference::path() const {
  std::string out;
  for (const auto& s : segments_) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

Task<> DatabaseReference::SetValueAsync(DatabaseValue value) const {
  if (!database_) return Task<>::FromError("the reference belongs to no database");
  if (!error_.empty()) return Task<>::FromError(error_);
  return database_->Set(segments_, std::move(value));
}

Task<DataSnapshot> DatabaseReference::GetValueAsync() const {
  if (!database_) return Task<DataSnapshot>::FromError("the reference belongs to no database");
  if (!error_.empty()) return Task<DataSnapshot>::FromError(error_);
  return database_->Get(segments_);
}

DatabaseReference CloudDatabase::RootReference() {
  DatabaseReference root;
  // Every reference derived from this root copies the pointer, so the database must outlive them.
  root.database_ = this;
  return root;
}

void CloudDatabase::setDatabaseUrl(std::string url) {
  std::lock_guard lock(mutex_);
  url_ = std::move(url);
}

std::string CloudDatabase::databaseUrl() const {
  std::lock_guard lock(mutex_);
  // The copy is made before the lock is released, so a concurrent setDatabaseUrl can't change it
  // midway.
  return url_;
}

}  // namespace engine
