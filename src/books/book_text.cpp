/*
 * Loads a book's text layer, a JSON list of pages with captions, translations and narrations timed
 * word by word, and looks pages up in it. Load finds the file and hands its text to Parse, which
 * runs a short-lived Loader; Page then searches the sorted result. Faults are logged rather than
 * returned, and cost no more than they must: a broken document gives no pages, a broken entry is
 * left out, and a bad translation or narration leaves the caption standing. Captions are sanitised
 * and joined with single spaces before their words are counted, because timings pair with words by
 * position.
 */
#include "src/books/book_text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/audio/audio_clip.h"
#include "engine/platform/file_io.h"
#include "engine/platform/json.h"
#include "engine/platform/log.h"
#include "engine/reflect/resources.h"
#include "src/util/string_utiles.h"

namespace hikaya {
namespace {

// Reads one code point of valid UTF-8 (the text went through SanitizeUtf8) at `i`.
char32_t Next(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  // The lead byte gives the number of continuation bytes, six bits each: D8 A7 has one, so (0x18
  // << 6) | 0x27 = U+0627.
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
  ++i;
  // The size check ends a sequence cut off by the end of the text; `i` has already moved by one,
  // so callers' loops always advance.
  for (; extra > 0 && i < s.size(); --extra, ++i) c = (c << 6) | (byte(i) & 0x3F);
  return c;
}

// No-break spaces (U+00A0, U+202F) split words too, while the zero-width space U+200B does not.
bool IsSpace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string Seconds(float s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", double(s));
  return text;
}

// A file name of the book's folder, nothing that reaches elsewhere.
bool PlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Keeps a reference to the book, which must outlive it; Parse uses it as a temporary within one
// statement.
class Loader {
 public:
  Loader(const BookItem& book, std::string clipFolder) : book_(book), clipFolder_(std::move(clipFolder)) {}

  void Error(const std::string& fault) const {
    engine::Debug::LogError("BookText: book '" + book_.Name + "': " + fault);
  }
  void PageError(int page, const std::string& fault) const {
    engine::Debug::LogError("BookText: book '" + book_.Name + "', page " + std::to_string(page) + ": " + fault);
  }

  std::vector<PageText> Read(std::string_view json) {
    std::vector<PageText> pages;
    rapidjson::Document doc;
    std::string error;
    if (!engine::Json::Parse(json, doc, BookText::kFileName, &error)) {
      Error("the text layer is not valid JSON: " + error);
      return pages;
    }
    if (!doc.IsObject()) {
      Error(std::string("the text layer must be an object, not ") + engine::Json::KindName(doc));
      return pages;
    }
    const rapidjson::Value* list = engine::Json::GetArray(doc, "pages", &error);
    if (!list) {
      Error(error);
      return pages;
    }
    int position = 0;
    for (const rapidjson::Value& entry : list->GetArray()) {
      // Counted from 1 and raised for rejected entries too, so messages give the entry's real
      // place in the file.
      ++position;
      PageText text;
      if (ReadEntry(entry, position, text)) Insert(pages, std::move(text));
    }
    return pages;
  }

 private:
  bool ReadEntry(const rapidjson::Value& entry, int position, PageText& out) const {
    const std::string where = "entry " + std::to_string(position) + " of 'pages'";
    if (!entry.IsObject()) {
      Error(where + " must be an object, not " + engine::Json::KindName(entry) + "; it is left out");
      return false;
    }
    std::string error;
    // The page number is read first so that the faults after it can be reported by page instead of
    // by list position.
    if (!engine::Json::Get(entry, "page", out.page, &error)) {
      Error(where + ": " + error + "; it is left out");
      return false;
    }
    if (out.page < 0 || out.page >= book_.pagesCount) {
      PageError(out.page, "the book has no such page (its pages are 0 to " + std::to_string(book_.pagesCount - 1) +
                              "); the entry is left out");
      return false;
    }
    if (!engine::Json::Get(entry, "caption", out.caption, &error)) {
      PageError(out.page, error + "; the entry is left out");
      return false;
    }
    // Sanitising comes first because the word splitter expects valid UTF-8. A caption of white
    // space alone joins to an empty string and is refused below.
    out.caption = BookText::JoinWords(STRINGUTILES::SanitizeUtf8(out.caption));
    if (out.caption.empty()) {
      PageError(out.page, "the caption is empty; the entry is left out");
      return false;
    }
    if (!engine::Json::GetOptional(entry, "translation", out.translation, &error)) {
      PageError(out.page, error + "; the page shows no translation");
      out.translation.clear();
    }
    out.translation = BookText::JoinWords(STRINGUTILES::SanitizeUtf8(out.translation));
    if (!engine::Json::GetOptional(entry, "narration", out.narration, &error)) {
      PageError(out.page, error + "; the page has no narration");
      out.narration.clear();
    }
    // ReadNarration fills in the words and the length before its last checks, so a failure has to
    // wipe all four narration fields here; caption and translation stay.
    if (!out.narration.empty() && !ReadNarration(entry, out)) {
      out.narration.clear();
      out.narrationFile.clear();
      out.narrationLength = 0;
      out.words.clear();
    }
    return true;
  }

  // False drops the narration; the fault is logged.
  bool ReadNarration(const rapidjson::Value& entry, PageText& out) const {
    const int page = out.page;
    const std::string dropped = "; the page has no narration";
    // Checked before the name is joined to the folder: with std::filesystem, an absolute
    // right-hand path would replace the folder altogether.
    if (!PlainFileName(out.narration)) {
      PageError(page, "narration '" + out.narration + "' must be a file name in the book's folder" + dropped);
      return false;
    }
    if (!ReadWords(entry, out)) return false;
    const std::string file = (std::filesystem::path(clipFolder_) / out.narration).string();
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
      PageError(page, "narration '" + out.narration + "' is missing" + dropped);
      return false;
    }
    std::string error;
    const std::optional<std::string> bytes = engine::FileIO::ReadFile(file, &error);
    engine::AudioFileInfo info;
    if (!bytes || !engine::ReadAudioFileInfo(*bytes, &info, &error) || info.frequency <= 0) {
      PageError(page, "narration '" + out.narration + "' cannot be read (" + error + ")" + dropped);
      return false;
    }
    // The frequency was found positive above, so the division holds: 66150 samples at 44100 Hz
    // give 1.5 s.
    out.narrationLength = float(double(info.samples) / double(info.frequency));
    // Timing i belongs to word i, so the counts must match: "the red fox" needs exactly three
    // pairs.
    const size_t words = BookText::Words(out.caption).size();
    if (out.words.size() != words) {
      PageError(page, std::to_string(out.words.size()) + " word timings for a caption of " + std::to_string(words) +
                          " words" + dropped);
      return false;
    }
    for (size_t i = 0; i < out.words.size(); ++i) {
      const WordTiming& w = out.words[i];
      const std::string word = "word " + std::to_string(i + 1);
      if (w.start < 0 || w.end < w.start) {
        PageError(page, word + " runs from " + Seconds(w.start) + " to " + Seconds(w.end) +
                            ", which is no span of the clip" + dropped);
        return false;
      }
      // Starts may be equal but never go back. Ends are not compared, so words may overlap: [0,
      // 0.5] then [0.4, 0.9] passes.
      if (i > 0 && w.start < out.words[i - 1].start) {
        PageError(page, "timings out of order: " + word + " starts at " + Seconds(w.start) + ", before word " +
                            std::to_string(i) + " (" + Seconds(out.words[i - 1].start) + ")" + dropped);
        return false;
      }
      // Tested for each word, not just the last, since an earlier word may end later than the ones
      // after it.
      if (w.end > out.narrationLength + BookText::kClipEndTolerance) {
        PageError(page, word + " ends at " + Seconds(w.end) + ", past the end of '" + out.narration + "' (" +
                            Seconds(out.narrationLength) + ")" + dropped);
        return false;
      }
    }
    out.narrationFile = file;
    return true;
  }

  // Appends as it goes, so a failure leaves the earlier timings in `out.words`; ReadEntry clears
  // them.
  bool ReadWords(const rapidjson::Value& entry, PageText& out) const {
    const std::string dropped = "; the page has no narration";
    std::string error;
    const rapidjson::Value* list = engine::Json::GetArray(entry, "words", &error);
    if (!list) {
      PageError(out.page, "a narration needs its word timings: " + error + dropped);
      return false;
    }
    for (const rapidjson::Value& pair : list->GetArray()) {
      WordTiming w;
      // The order matters: kind and size are tested before the pair is indexed, as RapidJSON
      // asserts on an index out of range.
      if (!pair.IsArray() || pair.Size() != 2 || !engine::Json::As(pair[0], w.start) ||
          !engine::Json::As(pair[1], w.end)) {
        PageError(out.page, "word timing " + std::to_string(out.words.size() + 1) +
                                " must be two numbers [start, end]" + dropped);
        return false;
      }
      out.words.push_back(w);
    }
    return true;
  }

  // Keeps the list sorted by page without duplicates, which the binary search in Page relies on.
  // With pages 0 and 4 present, page 2 goes in before 4. An entry refused by ReadEntry never gets
  // here, so a later valid one for the same page can still take its place.
  void Insert(std::vector<PageText>& pages, PageText text) const {
    auto at = std::lower_bound(pages.begin(), pages.end(), text.page,
                               [](const PageText& p, int page) { return p.page < page; });
    if (at != pages.end() && at->page == text.page) {
      PageError(text.page, "the page has a second entry; only the first is kept");
      return;
    }
    pages.insert(at, std::move(text));
  }

  const BookItem& book_;
  std::string clipFolder_;
};

}  // namespace

std::string BookText::FolderPath(const BookItem& book) {
  const std::string page = book.PagePath(0);
  // Cuts at the last slash: "a/b/0" gives "a/b". A path without a slash comes back whole, as npos
  // then serves as the length.
  return page.substr(0, page.rfind('/'));
}

BookText BookText::Load(const BookItem& book) {
  BookText text;
  const std::string folder = FolderPath(book);
  const std::string file = engine::Resources::FilePath(folder + "/" + kFileName, "");
  std::error_code ec;
  // A book without a text layer is no fault: it gives an empty BookText and nothing is logged.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return text;
  std::string error;
  const std::optional<std::string> json = engine::FileIO::ReadFile(file, &error);
  if (!json) {
    engine::Debug::LogError("BookText: book '" + book.Name + "': " + error);
    return text;
  }
  // Narration clips are looked up beside the JSON file that was actually found.
  return Parse(book, *json, std::filesystem::path(file).parent_path().string());
}

// The JSON comes from memory, but narrations are still checked against the clips on disk in
// `clipFolder`.
BookText BookText::Parse(const BookItem& book, std::string_view json, const std::string& clipFolder) {
  BookText text;
  text.pages_ = Loader(book, clipFolder).Read(json);
  return text;
}

// The pointer leads into this object's own list, so it must not outlive the BookText; null means
// the page has no entry.
const PageText* BookText::Page(int pageIndex) const {
  auto at = std::lower_bound(pages_.begin(), pages_.end(), pageIndex,
                             [](const PageText& p, int page) { return p.page < page; });
  return at != pages_.end() && at->page == pageIndex ? &*at : nullptr;
}

std::vector<std::string> BookText::Words(std::string_view text) {
  std::vector<std::string> words;
  // npos marks being between words. In "ab  c" a word opens at 0 and closes at 2, the second space
  // changes nothing, and the next word opens at 4.
  size_t i = 0, wordStart = std::string_view::npos;
  while (i < text.size()) {
    const size_t at = i;
    const bool space = IsSpace(Next(text, i));
    if (space && wordStart != std::string_view::npos) {
      words.emplace_back(text.substr(wordStart, at - wordStart));
      wordStart = std::string_view::npos;
    } else if (!space && wordStart == std::string_view::npos) {
      wordStart = at;
    }
  }
  // The last word has no space after it to close it.
  if (wordStart != std::string_view::npos) words.emplace_back(text.substr(wordStart));
  return words;
}

// Trims the ends and turns each run of white space into one space; splitting the result gives the
// same words again.
std::string BookText::JoinWords(std::string_view text) {
  std::string joined;
  for (const std::string& word : Words(text)) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

// The Arabic combining marks U+064B to U+065F and the superscript alef U+0670; base letters lie
// outside both.
bool BookText::IsVowelMark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

std::string BookText::WithoutVowelMarks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t at = i;
    // Kept characters are copied as their original bytes: D8 A8 D9 8E (U+0628, U+064E) becomes D8
    // A8. Byte offsets into the input therefore do not fit the result.
    if (!IsVowelMark(Next(text, i))) out.append(text.substr(at, i - at));
  }
  return out;
}

}  // namespace hikaya
