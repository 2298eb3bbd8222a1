#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class FileIO {
 public:
  // The file's bytes, or nothing with `error` saying why ("cannot open <path>: <reason>").
  static std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);

  // Writes a sibling temporary file, flushes it to disk, then renames it over `path`:
  // after a crash the file holds either the old or the new content, never a mix.
  // Creates missing parent folders.
  static bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                  std::string* error = nullptr);

  // Renames a damaged file (and the journal files SQLite keeps beside it) to
  // "<path>.corrupt-<YYYYmmdd-HHMMSS>" (with "-2", "-3"... if that is taken), so a fresh one
  // can take its place while the old content stays for whoever wants to look. Returns the
  // new name, or empty text if the file could not be moved.
  static std::string MoveAside(const std::string& path);

  // Removes "<path>.tmp-<pid>-<n>" files left by writers that were killed mid-write, when
  // that process no longer exists. WriteFileAtomically calls it after every write. Other
  // per-process files named "<path><marker><pid>-<n>" (download landing files) are swept
  // the same way with their own marker.
  static void RemoveStaleTemporaries(const std::string& path, std::string_view marker = ".tmp-");
};

}  // namespace engine
