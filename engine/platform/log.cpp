/*
 * Formats log entries as single lines and sends them to standard error, a size-limited file and
 * any live LogCapture objects. All the Log functions end in Write, which works under the one mutex
 * of the shared LogState, so lines from different threads do not mix. Opening, rotating and
 * closing the file use the same mutex. Each capture guards its entries with a second mutex, taken
 * inside the first when Write delivers and alone when a reader asks.
 */
#include "engine/platform/log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/platform/paths.h"

namespace engine {
namespace {

// `file` and `filePath` go together: the path is empty whenever no file is open. `written` counts
// the bytes in the current file, and a `maxBytes` of 0 means no limit.
struct LogState {
  std::mutex mutex;
  bool terminal = true;
  std::FILE* file = nullptr;
  std::string filePath;
  size_t maxBytes = 0;
  size_t written = 0;
  std::vector<LogCapture*> captures;
};

// A function-local static is built on first use, so logging works even from constructors that run
// before main.
LogState& state() {
  static LogState s;
  return s;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Warning:
      return "WARN";
    case LogLevel::Error:
      return "ERROR";
  }
  return "?";
}

std::string timestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // localtime_r fills this local struct, whereas localtime would share one static buffer with
  // other threads. tm_year counts from 1900 and tm_mon from 0, hence the additions below.
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
  return buf;
}

// The caller must hold the state mutex. One earlier generation is kept: the rename replaces an
// existing ".1" file. If the new file cannot be opened, `file` stays null and Write skips the file
// from then on.
void rotateLocked(LogState& s) {
  if (!s.file) return;
  std::fclose(s.file);
  std::error_code ec;
  std::filesystem::rename(s.filePath, s.filePath + ".1", ec);
  s.file = std::fopen(s.filePath.c_str(), "w");
  if (!s.file) s.filePath.clear();
  s.written = 0;
}

// One entry is one line of the file: a message with line breaks in it (an error text from
// outside, say) must not pass for lines of its own, and a NUL byte must not end the line
// early and glue the next entry to it. Control characters are written as escapes.
void AppendEscaped(std::string& line, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  for (char c : text) {
    // Plain char may be signed, and then bytes of UTF-8 text would be negative and pass for
    // control characters. As unsigned they are 0x80 or more and are copied unchanged. Byte 0x1b
    // becomes \x1b.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      line += c;
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else {
      line += "\\x";
      line += kHex[u >> 4];
      line += kHex[u & 15];
    }
  }
}

// A whole file's text logged by mistake (a 50 MB profile) would rotate the previous log
// away in one line; the head of it says enough.
std::string_view Shortened(std::string_view text) {
  if (text.size() <= Debug::kMaxMessageBytes) return text;
  // text[cut] is the first byte left out. If it continues a character, that character straddles
  // the limit, so the cut moves back to its lead byte and drops it whole. The result is a view
  // into `text`, not a copy.
  size_t cut = Debug::kMaxMessageBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return text.substr(0, cut);
}

}  // namespace

// Hook that gives the name of a context object; while it is null, entries carry no context.
std::string (*g_logContextName)(const Object*) = nullptr;

void Debug::Write(LogLevel level, std::string_view message, const Object* context) {
  LogEntry entry{level, std::string(message), {}};
  // Called before the lock is taken: the mutex is not recursive, so a hook that logged something
  // under it would deadlock.
  if (context && g_logContextName) entry.context = g_logContextName(context);
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Captures receive the full, unescaped message, even when the terminal is off and no file is
  // open. While one is registered, nothing goes to standard error.
  for (LogCapture* capture : s.captures) capture->add(entry);
  if (!s.terminal && !s.file) return;
  std::string line = timestamp() + " " + levelName(level) + " ";
  const std::string_view shown = Shortened(entry.message);
  AppendEscaped(line, shown);
  if (shown.size() < entry.message.size())
    line += " ... (" + std::to_string(entry.message.size() - shown.size()) + " more bytes left out)";
  if (!entry.context.empty()) {
    line += " [";
    AppendEscaped(line, Shortened(entry.context));
    line += "]";
  }
  line += '\n';
  if (s.terminal && s.captures.empty())
    std::fwrite(line.data(), 1, line.size(), stderr);  // stdout carries only what was asked for (dump, shape)
  // Rotate before a line that would carry the file past its limit, so neither file ever
  // grows beyond it (unless a single line is longer than the whole limit).
  if (s.file && s.maxBytes && s.written > 0 && s.written + line.size() > s.maxBytes) rotateLocked(s);
  // Tested again because the rotation above may have left no file. With a limit of 1000 and 950
  // bytes written, a 60-byte line rotates first and `written` restarts at 60; a 50-byte line still
  // fits.
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    // Hands each line to the system at once, so a crash of the program does not lose it in the
    // stdio buffer.
    std::fflush(s.file);
    s.written += line.size();
  }
}

void Debug::Log(std::string_view message, const Object* context) { Write(LogLevel::Info, message, context); }
void Debug::LogWarning(std::string_view message, const Object* context) {
  Write(LogLevel::Warning, message, context);
}
void Debug::LogError(std::string_view message, const Object* context) {
  Write(LogLevel::Error, message, context);
}

void Debug::SetTerminalEnabled(bool enabled) {
  std::lock_guard lock(state().mutex);
  state().terminal = enabled;
}

// Replaces any file already open. The inner block releases the mutex before LogError, which takes
// it again through Write.
bool Debug::OpenFile(const std::string& path, size_t maxBytes) {
  auto& s = state();
  {
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.filePath.clear();
    std::error_code ec;
    if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
      std::filesystem::create_directories(parent, ec);
    auto size = std::filesystem::file_size(path, ec);
    // The file is opened for appending, so what it already holds counts towards the limit; a file
    // that does not exist yet counts as 0.
    s.written = ec ? 0 : size_t(size);
    s.file = std::fopen(path.c_str(), "a");
    if (s.file) {
      s.filePath = path;
      s.maxBytes = maxBytes;
      if (s.maxBytes && s.written >= s.maxBytes) rotateLocked(s);
      return true;
    }
  }
  LogError("LOG: cannot open the log file " + path + ": " + std::strerror(errno));
  return false;
}

bool Debug::OpenFileInDataFolder() {
  return OpenFile((std::filesystem::path(Paths::PersistentDataPath()) / kFileName).string());
}

void Debug::CloseFile() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.filePath.clear();
}

std::string Debug::filePath() {
  std::lock_guard lock(state().mutex);
  return state().filePath;
}

LogCapture::LogCapture() {
  std::lock_guard lock(state().mutex);
  state().captures.push_back(this);
}

// Unregisters under the mutex that Write holds while delivering, so no entry can reach a capture
// that is already gone.
LogCapture::~LogCapture() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::add(const LogEntry& entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(entry);
}

// Returns a copy, so the caller can go through it while other threads keep logging.
std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> LogCapture::messages(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.level == level) out.push_back(e.message);
  return out;
}

// Needs the whole message to be equal; containsText accepts a part of it.
bool LogCapture::contains(std::string_view message) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.message == message; });
}

bool LogCapture::containsText(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.message.find(fragment) != std::string::npos; });
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace engine
