#pragma once
// The text layer of a book: per page its caption in the book's language, optionally the
// same text in the other language, and optionally a narration clip with the time of every
// word. It lives in one file, Text.json, in the book's folder beside the page images:
//
//   {"pages": [{"page": 1, "caption": "Pip woke up.", "translation": "...",
//               "narration": "Narration_01.ogg", "words": [[0.0, 0.4], [0.4, 0.7], [0.7, 1.2]]}]}
//
// A book without the file has an empty layer and reads exactly as its images alone.
//
// Loading is forgiving, fault by fault, so one bad entry never costs the rest of the book:
// every fault is one error line naming the book (and the page when it has one), and
//   - an entry for a page the book does not have, a second entry for a page, an entry that
//     is not an object or whose caption is missing or not text is left out;
//   - a narration whose clip is missing or unreadable, whose name is not a plain file name
//     of the book's folder, or whose word timings are malformed, out of order, past the
//     clip's end or not one per word is dropped: the caption and translation stay;
//   - a file that is not JSON, or whose "pages" is not an array, gives an empty layer.
//
// A word of a caption is a maximal run of non-whitespace characters: punctuation and vowel
// marks belong to their word.

#include <string>
#include <string_view>
#include <vector>

#include "src/books/book_item.h"

namespace hikaya {

struct WordTiming {
  float start = 0;  // seconds into the clip
  float end = 0;
};

struct PageText {
  int page = 0;
  std::string caption;      // the book's language, logical order
  std::string translation;  // the other language; empty when the book has none
  // The narration, when the page kept one: its file name in the book's folder, the file's
  // absolute path, the clip's length and one timing per word of the caption.
  std::string narration;
  std::string narrationFile;
  float narrationLength = 0;  // seconds
  std::vector<WordTiming> words;

  bool hasNarration() const { return !narrationFile.empty(); }
};

class BookText {
 public:
  static constexpr const char* kFileName = "Text.json";
  // Slack allowed past a clip's measured end: encoders pad the last frame.
  static constexpr float kClipEndTolerance = 0.05f;

  // The layer of `book` from its folder in the resource folder; empty, without a log line,
  // when the book has no Text.json.
  static BookText Load(const BookItem& book);
  // The layer from the file's text; clips are looked for in `clipFolder` (absolute).
  static BookText Parse(const BookItem& book, std::string_view json, const std::string& clipFolder);

  // The entry of a page; none when the layer has no text for it.
  const PageText* Page(int pageIndex) const;
  const std::vector<PageText>& pages() const { return pages_; }
  bool empty() const { return pages_.empty(); }

  // The resource path of the book's folder: "english/series1/Park".
  static std::string FolderPath(const BookItem& book);

  // Text helpers ----------------------------------------------------------------------------
  static std::vector<std::string> Words(std::string_view text);
  // The words joined by single spaces: the caption as it is drawn, so the words drawn are
  // exactly the words timed.
  static std::string JoinWords(std::string_view text);
  // Arabic vowel marks (U+064B–U+065F, U+0670) left out, for fluent readers.
  static std::string WithoutVowelMarks(std::string_view text);
  static bool IsVowelMark(char32_t c);

 private:
  std::vector<PageText> pages_;  // ascending by page
};

}  // namespace hikaya
