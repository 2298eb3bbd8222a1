#pragma once
// The engine log: information, warning and error lines with a timestamp, to the terminal
// and to a rotating file in the data folder. Tests install a capture sink and assert the
// exact messages.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;         // exactly as the caller wrote it, without timestamp or tag
  std::string context;         // name of the object the line is attached to, or empty
};

// Static front door, shaped like the log calls the system makes everywhere.
class Debug {
 public:
  static void Log(std::string_view message, const Object* context = nullptr);
  static void LogWarning(std::string_view message, const Object* context = nullptr);
  static void LogError(std::string_view message, const Object* context = nullptr);
  static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

  // Sinks ----------------------------------------------------------------------------
  // The terminal sink is on by default; the file sink starts once the data folder is known.
  static void SetTerminalEnabled(bool enabled);
  static void OpenFile(const std::string& path, size_t maxBytes = 1 << 20);  // rotates to path + ".1"
  static void CloseFile();
};

// Collects every line written while it lives (from any thread); nests.
// While a capture is active the terminal stays quiet, so expected errors do not clutter
// test output.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> entries() const;
  std::vector<std::string> messages(LogLevel level) const;
  bool contains(std::string_view message) const;           // any level, exact match
  bool containsText(std::string_view fragment) const;      // any level, substring
  void clear();

 private:
  friend class Debug;
  void add(const LogEntry& entry);
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

}  // namespace engine
