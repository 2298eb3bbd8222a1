#pragma once
// Arabic letter shaping for a renderer that draws one glyph per character, left to right.
//
// `CharSetControl` turns a text in logical order (as typed: base Arabic letters, Latin,
// digits, punctuation) into a display string: every Arabic letter replaced by its
// contextual presentation form, lam-alef and the word allah as ligatures, and the line
// reordered for a right-to-left paragraph (Arabic reversed; Latin and digit runs kept left
// to right; brackets mirrored and ? ; replaced by their Arabic forms in Arabic context).
// A text with line breaks is shaped line by line, the lines keeping their order.
//
// Texts are UTF-8. Every position, size and caret place counts code points of the
// decoded text; ill-formed UTF-8 is read as U+FFFD.
//
// Main thread only: the table is built once on first use, the cache of shaped texts is
// unsynchronised state that holds a bounded number of recent texts. The cache is keyed by
// text and reading direction, so a left-to-right request never gets a right-to-left answer.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hikaya {

// Class of a table row; a flag set.
enum class charLinkAndDirection : int32_t {
  NotLinkable = 0,   // one form only
  RightLinked = 2,   // joins to the preceding letter (has a final form)
  LeftLinked = 4,    // joins to the following letter (initial and medial forms)
  WidthLess = 8,     // combining mark: output unchanged, transparent for joining
  noDirection = 16,  // neutral: space, punctuation, digits
  numbers = 32,      // digit, always with noDirection
};

constexpr charLinkAndDirection operator|(charLinkAndDirection a, charLinkAndDirection b) {
  return static_cast<charLinkAndDirection>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr int32_t ToInt(charLinkAndDirection c) { return static_cast<int32_t>(c); }

// One row of the character table. A form the row does not have is U+0000.
class arCharSet {
 public:
  std::u32string sChar;  // the input the row matches (1, 2 or 4 characters)
  char32_t lChar = 0;    // initial form
  char32_t rChar = 0;    // final form
  char32_t rlChar = 0;   // medial form
  char32_t nChar = 0;    // isolated form
  charLinkAndDirection Direction = charLinkAndDirection::NotLinkable;
  int charSize = 0;  // length of sChar

  int32_t cls() const { return ToInt(Direction); }
};

// One segment of a shaped line.
struct strIndex {
  std::string str;           // output text (UTF-8)
  bool leftToRight = false;  // foreign text and left-to-right neutrals
  int orginalSize = 0;       // input characters covered
  int strSize = 0;           // output characters
  int strPos = 0;            // first input character covered
};

// A shaping result.
struct csRes {
  std::string convStr;              // display string: every segment's str, in list order
  std::string orginalStr;           // the input text
  std::vector<float> charPlaces;    // caret place of each input character, character units
  std::vector<strIndex> strIndexs;  // segments in display order, left to right
};

class CharSetControl {
 public:
  static constexpr int kRowCount = 119;
  static constexpr char32_t nlChar = U'\n';
  // The cache keeps at most this many texts, and at most kCacheBudgetBytes of input and
  // display text together; the oldest entries go first. Texts longer than
  // kCacheMaxTextBytes are shaped every time instead of being cached.
  static constexpr size_t kCacheCapacity = 16384;
  static constexpr size_t kCacheBudgetBytes = 8u << 20;
  static constexpr size_t kCacheMaxTextBytes = 4096;
  // Rows matched behind the table's own (see mCharSet): one for the combining marks the
  // table does not list, and one for each of « » [ ] { } < >, mirrored in Arabic context.
  static constexpr int kSupplementRows = 9;

  // Combining marks outside the table's harakat (Quranic signs, superscript alef, hamza
  // above and below, ...): transparent for joining like them.
  static bool IsOtherMark(char32_t c);

  // The single instance; built with its table on first use.
  static CharSetControl& control();

  // Entries used by the system -------------------------------------------------------
  static std::string fixArabicSymbols(const std::string& in_String);
  static void fixArabicSymbols(const std::string& in_String, std::string& out_String,
                               bool rightToLeft = true);
  static void fixArabicSymbols(const std::string& in_String, std::string& out_String, bool charsIndexs,
                               bool rightToLeft);
  static void fixArabicSymbols(const std::string& in_String, csRes& out_String, bool rightToLeft = true);
  static void fixArabicSymbols(const std::string& in_String, csRes& out_String, bool charsIndexs,
                               bool rightToLeft);
  // The input text whose display string is `in_String`, looked up in the cache; the
  // text itself (and a log line) when no cached text has that display string.
  static std::string getUnfixed(const std::string& in_String);

  // Shapes without touching the cache (tools, the shape command, measurements). Main thread
  // only as well: they share the shaper's working buffers.
  csRes shape(std::string_view text, bool rightToLeft = true) const;
  // Only the display string, without the segment list and caret places.
  std::string displayString(std::string_view text, bool rightToLeft = true) const;
  std::u32string displayString(std::u32string_view text, bool rightToLeft = true) const;
  // Appends it to `out`, for callers that shape many texts through one buffer.
  void displayString(std::u32string_view text, std::u32string& out, bool rightToLeft = true) const;

  // Instance entries -------------------------------------------------------------------
  void iFixArabicSymbols(const std::string& in_String, std::string& out_String, bool charsIndexs,
                         bool rightToLeft);
  void iFixArabicSymbols(const std::string& in_String, csRes& out_String, bool charsIndexs, bool rightToLeft);
  void iFixArabicSymbolsML(const std::string& in_String, csRes& out_String, bool charsIndexs,
                           bool rightToLeft) const;
  // One line: fills res.strIndexs (replacing what was there).
  void parsingSegments(const std::string& in_String, csRes& res, bool rightToLeft) const;
  void parsingSegments(const std::string& in_String, csRes& res) const;
  bool englishOnly(const std::string& in_String) const;
  void getCharsPoss(csRes& res) const;

  // Table ------------------------------------------------------------------------------
  // The table itself; matching goes through matchRows(), the table followed by the
  // supplementary rows. Row indexes of the primitives count in matchRows().
  const std::vector<arCharSet>& mCharSet() const { return mCharSet_; }
  const std::vector<arCharSet>& matchRows() const { return rows_; }
  void ADD_CHAR(std::u32string_view text, charLinkAndDirection cls);
  // Returns the new row's index, or -1 (logged) for an empty text, one that starts outside
  // the BMP, or a full table. Rows added after construction take effect at once and empty
  // the cache.
  int addNewChar(std::u32string_view text, char32_t nChar, char32_t rChar, char32_t lChar, char32_t rlChar,
                 charLinkAndDirection cls);

  // Matching primitives, as plain scans over every row (positions are code-point indexes).
  // Shaping itself uses an index over the table that gives the same first match; these
  // stay as the reference the index is checked against.
  bool dStrCmp(std::u32string_view text, int row, int p) const;
  // Stand-alone test of the ligature; p is the position right behind an occurrence.
  bool dStrNext(std::u32string_view text, int p) const;
  int getChar(std::u32string_view text, int p) const;  // row index or -1
  int dStrpos(std::u32string_view text, int row, int s, int n) const;
  struct FirstChar {
    int row = -1;  // -1: none found
    int pos = -1;
  };
  FirstChar checkFirstChar(std::u32string_view text, int n, int s) const;
  FirstChar checkFirstChar(std::u32string_view text) const {
    return checkFirstChar(text, static_cast<int>(text.size()), 0);
  }
  int32_t checkNextChar(std::u32string_view text, int n, int s, int32_t ignoreType) const;
  int checknoDirectionLen(std::u32string_view text, int p) const;

  // Indexed lookup: same result as getChar for a text whose positions behind p are known.
  // `after` is the row found at p + 4 (or -1); only the ligature needs it.
  int indexedChar(std::u32string_view text, int p, int after) const;

  // Segments of one line as the plain scans give them; tests compare it with parsingSegments.
  std::vector<strIndex> referenceSegments(std::u32string_view line, bool rightToLeft) const;

  // A row reduced to what the line algorithm reads; forms indexed by joining state / 2
  // (isolated, final, initial, medial).
  struct FastRow {
    char32_t form[4];
    int32_t cls;
    int32_t size;
  };

  // Cache --------------------------------------------------------------------------------
  size_t cacheSize() const { return order_.size(); }
  void clearCache();

  CharSetControl(const CharSetControl&) = delete;
  CharSetControl& operator=(const CharSetControl&) = delete;

 private:
  friend struct CharSetIndex;
  CharSetControl();
  void buildTable();
  void buildIndex();

  const csRes* cached(std::string_view text, bool rightToLeft) const;
  std::shared_ptr<const csRes> shapeAndCache(const std::string& text, bool rightToLeft);
  void shapeInto(std::u32string_view text, bool rightToLeft, csRes& res) const;

  bool rowText(std::u32string_view text, int row, int p) const;

  std::vector<arCharSet> mCharSet_;
  std::vector<arCharSet> rows_;  // mCharSet_ and the supplementary rows
  int markRow_ = -1;             // the row of the marks the table does not list
  int lamRow_ = -1;
  int lamAlefRow_[4] = {-1, -1, -1, -1};  // by alef: U+0622, U+0623, U+0625, U+0627
  char32_t uniindex = 0;                  // running code point while the table is built
  bool built_ = false;                    // rows added after construction rebuild the index

  // Index: for each BMP code point, the rows whose input starts with it, in table order.
  std::vector<uint16_t> candidateStart_;  // 0x10001 offsets into candidates_
  std::vector<uint8_t> candidates_;
  uint8_t ligatureRow_ = 0;
  std::vector<FastRow> fast_;
  static constexpr uint8_t kSeveralRows = 0xFF;
  std::vector<uint8_t> single_;  // per BMP code point: row + 1, 0 for none, or kSeveralRows

  // Cache, one map per reading direction, and the insertion order for trimming.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Table = std::unordered_map<std::string, std::shared_ptr<const csRes>, Hash, std::equal_to<>>;
  Table arabicTable_[2];
  struct Order {
    bool rightToLeft;
    std::shared_ptr<const csRes> record;  // its orginalStr is the key
  };
  std::deque<Order> order_;
  size_t cacheBytes_ = 0;
};

}  // namespace hikaya
