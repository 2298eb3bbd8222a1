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
  std::string message;  // exactly as the caller wrote it, without timestamp or tag
  std::string context;  // name of the object the line is attached to, or empty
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
  static constexpr const char* kFileName = "hikaya.log";
  static constexpr size_t kDefaultMaxFileBytes = 1 << 20;
  // Longer messages are cut in the terminal and the file, with a note of how many bytes
  // were left out; captures keep them whole. Control characters are written as escapes
  // (\n, \t, \x00), so one entry is always one line.
  static constexpr size_t kMaxMessageBytes = 8192;

  static void SetTerminalEnabled(bool enabled);
  // Appends to `path`; once the file reaches `maxBytes` it becomes path + ".1" (replacing
  // the previous one) and a fresh file starts, so the log never holds more than twice the
  // limit. 0 means no limit. Returns false (and logs to the terminal) if it cannot open.
  static bool OpenFile(const std::string& path, size_t maxBytes = kDefaultMaxFileBytes);
  static bool OpenFileInDataFolder();  // OpenFile(<persistent data folder>/hikaya.log)
  static void CloseFile();
  static std::string filePath();  // empty while no file is open
};

// Set by the object layer so that lines attached to an object carry its name; the log
// sits below that layer and cannot ask the object itself. Null means lines carry no name.
extern std::string (*g_logContextName)(const Object*);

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
  bool contains(std::string_view message) const;       // any level, exact match
  bool containsText(std::string_view fragment) const;  // any level, substring
  void clear();

 private:
  friend class Debug;
  void add(const LogEntry& entry);
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

}  // namespace engine
