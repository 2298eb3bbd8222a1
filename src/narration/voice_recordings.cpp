/*
 * Builds the paths of page recordings on disk, finds and deletes those files, and holds the
 * process-wide recording flag and change listeners. Every path starts at BookFolder, whose empty
 * result stops the callers before they touch the disk. PathFor derives one name from the book's
 * length, while ClipPath probes both number widths, and Remove deletes what ClipPath finds.
 */
#include "src/narration/voice_recordings.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "src/books/books_collection.h"

namespace hikaya {
namespace fs = std::filesystem;

namespace {

// The width is a minimum, so digits 2 turns page 7 into Page_07.wav but page 123 into
// Page_123.wav, uncut.
std::string PageFile(int pageIndex, int digits) {
  char name[32];
  std::snprintf(name, sizeof name, "Page_%0*d.wav", digits, pageIndex);
  return name;
}

// With the error_code overload, a missing or unreadable path counts as no recording instead of
// throwing.
bool IsRecording(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

std::string VoiceRecordings::BookFolder(const std::string& resourceName) {
  if (!BooksCollection::IsFolderName(resourceName)) {
    engine::Debug::LogError("VoiceRecordings: \"" + resourceName +
                            "\" is not one folder name (no \"/\", \"\\\", \".\" or \"..\")");
    return {};
  }
  return (fs::path(engine::Paths::PersistentDataPath()) / kFolder / resourceName).string();
}

std::string VoiceRecordings::FileName(int pageIndex, int pagesCount) {
  return PageFile(pageIndex, pagesCount < 100 ? 2 : 3);
}

std::string VoiceRecordings::PathFor(const std::string& resourceName, int pageIndex, int pagesCount) {
  const std::string folder = BookFolder(resourceName);
  if (folder.empty()) return {};
  if (pageIndex < 0 || pageIndex >= pagesCount) {
    engine::Debug::LogError("VoiceRecordings: page " + std::to_string(pageIndex) + " is outside the " +
                            std::to_string(pagesCount) + " pages of \"" + resourceName + "\"");
    return {};
  }
  return (fs::path(folder) / FileName(pageIndex, pagesCount)).string();
}

std::string VoiceRecordings::ClipPath(const std::string& resourceName, int pageIndex) {
  // Tested before BookFolder, so a negative page gives "" without an error in the log.
  if (pageIndex < 0) return {};
  const std::string folder = BookFolder(resourceName);
  if (folder.empty()) return {};
  // Page 7 is looked for as Page_07.wav, then Page_007.wav; if both exist, the two-digit file
  // wins.
  for (int digits : {2, 3}) {
    const fs::path path = fs::path(folder) / PageFile(pageIndex, digits);
    if (IsRecording(path)) return path.string();
  }
  return {};
}

engine::CallbackList<const std::string&, int>& VoiceRecordings::OnChanged() {
  // Built on the first call, so listeners can register during static initialisation too.
  static engine::CallbackList<const std::string&, int> listeners;
  return listeners;
}

namespace {
bool g_recordingNow = false;
}  // namespace

bool VoiceRecordings::recordingNow() { return g_recordingNow; }

void VoiceRecordings::setRecordingNow(bool recording) { g_recordingNow = recording; }

bool VoiceRecordings::Remove(const std::string& resourceName, int pageIndex) {
  const std::string path = ClipPath(resourceName, pageIndex);
  if (path.empty()) return false;
  std::error_code ec;
  // fs::remove returns false with no error code when the file vanished after ClipPath saw it,
  // hence the separate "it is gone" text.
  if (!fs::remove(path, ec) || ec) {
    engine::Debug::LogError("VoiceRecordings: cannot remove " + path + ": " +
                            (ec ? ec.message() : std::string("it is gone")));
    return false;
  }
  return true;
}

}  // namespace hikaya
