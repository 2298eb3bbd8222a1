#pragma once
// VoiceRecordings: where a parent's own reading of a page is kept, and the one question
// the reader asks of it ("is there a recording of this page, and where?").
//
// A recording lives in the data folder at
//   Recordings/<ResourceName>/Page_<NN>.wav
// with NN zero-padded to two digits, or three when the book has 100 pages or more: the
// same width as the book's page images, so a folder listing sorts like the book. The
// file is 16-bit PCM mono WAV and replaces the generated narration of its page.
//
// The resource name becomes a folder below the data folder, so it must be one folder
// name (no separator, not "." or ".."); any other is refused with an error, whatever the
// catalogue let through.

#include <string>

#include "engine/core/event.h"

namespace hikaya {

struct VoiceRecordings {
  static constexpr const char* kFolder = "Recordings";  // below the data folder

  // The recording of page `pageIndex` of the book whose folder is `resourceName`; "" when
  // the page has none (or the name is refused). Either width of the page number is
  // found: the caller need not know the book's length.
  static std::string ClipPath(const std::string& resourceName, int pageIndex);

  // Where a new recording of that page of a book of `pagesCount` pages is written; "" (with
  // an error) when the name is refused or the page is outside 0 .. pagesCount − 1.
  static std::string PathFor(const std::string& resourceName, int pageIndex, int pagesCount);

  // Deletes the page's recording. True when one was deleted; false when there was none,
  // the name is refused, or the file could not be deleted (the last two logged).
  static bool Remove(const std::string& resourceName, int pageIndex);

  // News for the reader, whose Read to me button and voice follow the recordings ----------------
  // Raised on the main thread after a page's recording was saved or removed, with the book's
  // folder name and the page.
  static engine::CallbackList<const std::string&, int>& OnChanged();
  // True while a parent is recording a page: the book keeps quiet and reads nothing aloud
  // meanwhile, or the microphone would hear it.
  static bool recordingNow();
  static void setRecordingNow(bool recording);

  // Pieces of the path, for tests and listings ------------------------------------------------
  // "Page_07" for page 7 of a 24-page book, "Page_007" of a 120-page one, ".wav" added.
  static std::string FileName(int pageIndex, int pagesCount);
  // <data folder>/Recordings/<resourceName>; "" (with an error) when the name is refused.
  static std::string BookFolder(const std::string& resourceName);
};

}  // namespace hikaya
