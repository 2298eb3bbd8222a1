#pragma once
// One book's record in the player's profile, and the profile file's text.
//
// The file is a JSON array with one object per record, in list order, each with exactly
// the keys name, pageCount, currentPage, readPageCount, language, reviewStars in that
// order. Nothing else is written: no white space, no line breaks. In strings, quote and
// backslash get a backslash and every character outside printable ASCII (32..126) is a
// \uXXXX escape with upper-case hex digits (surrogate pairs beyond U+FFFF), so the file
// is plain ASCII and therefore also UTF-8 without a byte-order mark. The same bytes go to
// and come from the cloud backup, so the writer must not drift.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hikaya {

struct BookProgress {
  std::optional<std::string> name;  // the book's Name; the key, compared exactly
  int pageCount = 0;                // the book's pagesCount when a progress save created it; 0 from a rating
  int currentPage = 0;              // the page to reopen the book at
  int readPageCount = 0;            // the highest page index ever saved
  std::optional<std::string> language;  // "English" or "Arabic"; none in a record made by a rating
  int reviewStars = 0;                  // 0 when never rated

  friend bool operator==(const BookProgress&, const BookProgress&) = default;
};

class ProfileFile {
 public:
  ProfileFile() = delete;

  static std::string Write(const std::vector<BookProgress>& records);

  // Reads a profile text. Keys are matched by name, unknown keys are skipped, missing
  // keys leave the field at its default; a later duplicate key wins. The literal null
  // reads as an empty list, and so do null elements (they hold no record to keep).
  // Anything else that is not such a list — malformed JSON, a record that is not an
  // object, a field of the wrong kind or an integer outside the int range — gives
  // nothing and an error naming the record and the field: a profile is never half read.
  // A leading byte-order mark is tolerated.
  static std::optional<std::vector<BookProgress>> Read(std::string_view text, std::string* error = nullptr);

  // The profile's file name for a player id: the id and ".json". The id comes from the
  // settings store and from the cloud account, so it must not steer the path. Ordinary ids
  // (GUIDs, hex digests, "Guest", letters, digits, "-", "_") keep their name exactly; in any
  // other id every "%", path separator, ":", "." and control byte (NUL included) becomes
  // "%XX" with upper-case hex digits, which IdFromFileName undoes. The escaped id can then
  // neither leave the data folder nor be "." or "..". An id whose escaped form would not fit
  // a file name (over kMaxEscapedIdBytes) gives "", which callers refuse to load or save.
  static std::string FileName(std::string_view playerId);
  static constexpr size_t kMaxEscapedIdBytes = 240;
  // The id a FileName came from; nothing for a name that FileName cannot give.
  static std::optional<std::string> IdFromFileName(std::string_view fileName);

  // The same reversible escape for one realtime-database key: the database refuses ".",
  // "#", "$", "[", "]", "/" and control bytes, so a book title holding them could otherwise
  // not be stored, or address a node other than its own. "%" is escaped too, so the
  // mapping stays one to one; other text (Arabic titles, spaces) is kept as it is.
  static std::string DatabaseKey(std::string_view text);
  static std::optional<std::string> FromDatabaseKey(std::string_view key);

  // A JSON string literal in the file's escaping, quotes included.
  static std::string Quote(std::string_view utf8);
};

}  // namespace hikaya
