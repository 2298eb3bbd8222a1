#include "src/localization/char_set_control.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "engine/platform/log.h"
#include "src/localization/insertion_order.h"
#include "src/localization/utf8.h"

// Contents
//   [table]      building the 119 rows and the per-code-point index over them
//   [scans]      matching primitives as plain scans over every row
//   [line]       ordering one line into segments (shared by the indexed and the scan path)
//   [assembly]   line breaks, display strings, caret places
//   [entries]    the static entries and the cache

namespace hikaya {

namespace {

using C = charLinkAndDirection;
constexpr int32_t kRight = ToInt(C::RightLinked);
constexpr int32_t kLeft = ToInt(C::LeftLinked);
constexpr int32_t kMark = ToInt(C::WidthLess);
constexpr int32_t kNeutral = ToInt(C::noDirection);
constexpr int32_t kDigit = ToInt(C::numbers);

// A segment while a line is being ordered: 16 bytes, since every line builds and moves
// one per character. Its output is one character, or for a slice the input it covers
// (text[strPos, strPos + orginalSize)); only the final assembly turns it into UTF-8.
struct Seg {
  static constexpr uint32_t kSlice = 1u << 30, kLeftToRight = 1u << 31, kChar = kSlice - 1;
  uint32_t bits = 0;  // the output character, and the two flags above
  int32_t strPos = 0;
  int32_t orginalSize = 0;
  int32_t strSize = 0;

  bool slice() const { return (bits & kSlice) != 0; }
  bool leftToRight() const { return (bits & kLeftToRight) != 0; }
  char32_t ch() const { return bits & kChar; }
};
bool IsLeftToRight(const Seg& s) { return s.leftToRight(); }
bool IsLeftToRight(const strIndex& s) { return s.leftToRight; }

// Segments arrive as "insert at index i"; the order is resolved once the line is done.
class LineBuilder {
 public:
  void reset(size_t expected) {
    segs_.clear();
    at_.clear();
    segs_.reserve(expected);
    at_.reserve(expected);
  }
  void insert(int index, const Seg& s) {
    at_.push_back(std::clamp(index, 0, static_cast<int>(segs_.size())));
    segs_.push_back(s);
  }
  // Appends the segments to `out` in list order.
  void resolveInto(std::vector<Seg>& out) {
    ResolveInsertionOrder(at_, order_, tree_);
    for (int k : order_) out.push_back(segs_[k]);
  }

 private:
  std::vector<Seg> segs_;
  std::vector<int> at_;
  std::vector<int> order_;
  std::vector<int> tree_;
};

// The lam row and the lam-alef rows, by alef (U+0622, U+0623, U+0625, U+0627).
struct LamRows {
  int lamRow = -1;
  int lamAlef[4] = {-1, -1, -1, -1};
};

int LamAlefFor(const LamRows& lam, char32_t c) {
  switch (c) {
    case 0x0622:
      return lam.lamAlef[0];
    case 0x0623:
      return lam.lamAlef[1];
    case 0x0625:
      return lam.lamAlef[2];
    case 0x0627:
      return lam.lamAlef[3];
    default:
      return -1;
  }
}

// What the indexed finder knows about one position of a line.
struct PosInfo {
  int32_t row;        // row matched here, or -1
  int32_t next;       // first matched position at or after here
  int32_t pastMarks;  // first position at or after here that is not a mark
};

// Scratch kept between calls, so shaping a word does not allocate its working arrays every
// time. Shaping runs on the main thread only, like the cache.
struct Scratch {
  std::vector<PosInfo> pos;
  LineBuilder builder;
  std::vector<Seg> segs;
  std::u32string text;
  std::vector<uint8_t> placed;
};
Scratch& scratch() {
  static Scratch s;
  return s;
}

}  // namespace

// ============================================================================ [table]

CharSetControl& CharSetControl::control() {
  static CharSetControl instance;
  return instance;
}

CharSetControl::CharSetControl() {
  buildTable();
  buildIndex();
  built_ = true;
}

void CharSetControl::ADD_CHAR(std::u32string_view text, charLinkAndDirection cls) {
  const int32_t c = ToInt(cls);
  if (uniindex == 0) {
    addNewChar(text, 0, 0, 0, 0, cls);
  } else if (c & kRight) {
    if (c & kLeft) {
      addNewChar(text, uniindex, uniindex + 1, uniindex + 2, uniindex + 3, cls);
      uniindex += 4;
    } else {
      addNewChar(text, uniindex, uniindex + 1, 0, 0, cls);
      uniindex += 2;
    }
  } else {
    addNewChar(text, uniindex, 0, 0, 0, cls);
    uniindex += 1;
  }
}

int CharSetControl::addNewChar(std::u32string_view text, char32_t nChar, char32_t rChar, char32_t lChar,
                               char32_t rlChar, charLinkAndDirection cls) {
  // An empty input would match everywhere without moving the scan on; the index covers the
  // BMP and numbers rows in a byte.
  if (text.empty() || text[0] > 0xFFFF) {
    engine::Debug::LogError("Arabic shaping table: a row needs a text starting in the BMP");
    return -1;
  }
  if (mCharSet_.size() + kSupplementRows >= kSeveralRows) {
    engine::Debug::LogError("Arabic shaping table is full");
    return -1;
  }
  arCharSet row;
  row.sChar = std::u32string(text);
  row.nChar = nChar;
  row.rChar = rChar;
  row.lChar = lChar;
  row.rlChar = rlChar;
  row.Direction = cls;
  row.charSize = static_cast<int>(text.size());
  mCharSet_.push_back(std::move(row));
  if (built_) {
    // A row added later changes what texts shape to.
    buildIndex();
    clearCache();
  }
  return static_cast<int>(mCharSet_.size()) - 1;
}

void CharSetControl::buildTable() {
  const C none = C::NotLinkable, right = C::RightLinked, both = C::RightLinked | C::LeftLinked;
  const C mark = C::WidthLess, neutral = C::noDirection, digit = C::noDirection | C::numbers;
  auto one = [](char32_t c) { return std::u32string(1, c); };
  mCharSet_.reserve(kRowCount);

  // The word allah as one ligature; first, so it wins over its letters.
  uniindex = 0xFDF2;
  ADD_CHAR(U"\u0627\u0644\u0644\u0647", none);
  uniindex = 0x0621;
  ADD_CHAR(one(0x0621), none);
  // Lam-alef pairs before the single letters, for the same reason.
  uniindex = 0xFEF5;
  for (char32_t alef : {0x0622, 0x0623, 0x0625, 0x0627}) ADD_CHAR(std::u32string{0x0644, alef}, right);

  // Basic letters U+0622..U+064A, whose forms run through U+FE81..U+FEF4 in this order.
  uniindex = 0xFE81;
  const std::pair<char32_t, C> basic[] = {
      {0x0622, right}, {0x0623, right}, {0x0624, right}, {0x0625, right}, {0x0626, both},  {0x0627, right},
      {0x0628, both},  {0x0629, right}, {0x062A, both},  {0x062B, both},  {0x062C, both},  {0x062D, both},
      {0x062E, both},  {0x062F, right}, {0x0630, right}, {0x0631, right}, {0x0632, right}, {0x0633, both},
      {0x0634, both},  {0x0635, both},  {0x0636, both},  {0x0637, both},  {0x0638, both},  {0x0639, both},
      {0x063A, both},  {0x0641, both},  {0x0642, both},  {0x0643, both},  {0x0644, both},  {0x0645, both},
      {0x0646, both},  {0x0647, both},  {0x0648, right}, {0x0649, right}, {0x064A, both},
  };
  for (const auto& [c, cls] : basic) ADD_CHAR(one(c), cls);

  // Additional letters of Presentation Forms-A from U+FB50. Several are matched by their
  // own isolated form, which is how texts typed with those forms arrive.
  uniindex = 0xFB50;
  const std::pair<char32_t, C> extended[] = {
      {0xFB50, right}, {0xFB52, both},  {0x067E, both},  {0xFB5A, both},  {0xFB5E, both},  {0xFB62, both},
      {0x0679, both},  {0xFB6A, both},  {0xFB6E, both},  {0xFB72, both},  {0xFB76, both},  {0x0686, both},
      {0xFB7E, both},  {0xFB82, right}, {0xFB84, right}, {0xFB86, right}, {0x0688, right}, {0x0698, right},
      {0x0691, right}, {0x06A9, both},  {0x06AF, both},  {0xFB96, both},  {0xFB9A, both},  {0x06BA, right},
      {0xFBA0, right}, {0xFBA0, right}, {0x06C0, right}, {0x06C1, both},  {0x06BE, both},
  };
  for (const auto& [c, cls] : extended) ADD_CHAR(one(c), cls);
  uniindex = 0xFBAE;
  ADD_CHAR(one(0x06D2), right);
  ADD_CHAR(one(0x06D3), right);
  uniindex = 0xFBFC;
  ADD_CHAR(one(0x06CC), both);
  uniindex = 0x061F;
  ADD_CHAR(one(0x061F), none);

  uniindex = 0x0030;
  for (char32_t d = U'0'; d <= U'9'; ++d) ADD_CHAR(one(d), digit);
  // Mirrored brackets and the Arabic question mark and semicolon, used in Arabic context.
  uniindex = 0x0029;
  ADD_CHAR(U"(", neutral);
  uniindex = 0x0028;
  ADD_CHAR(U")", neutral);
  uniindex = 0x061F;
  ADD_CHAR(U"?", neutral);
  uniindex = 0x061B;
  ADD_CHAR(U";", neutral);

  uniindex = 0;
  for (char32_t m : {0x064E, 0x064E, 0x064B, 0x064F, 0x064C, 0x0651, 0x0650, 0x064D, 0x0652})
    ADD_CHAR(one(m), mark);
  for (char32_t n : std::u32string_view(U" ,.:\u060C_&^%$#@!~\\\"+-*/=")) ADD_CHAR(one(n), neutral);

  // Tatweel stretches a joint and joins on both sides with itself as every form.
  addNewChar(one(0x0640), 0x0640, 0x0640, 0x0640, 0x0640, both);

  if (static_cast<int>(mCharSet_.size()) != kRowCount)
    engine::Debug::LogError("Arabic shaping table has " + std::to_string(mCharSet_.size()) +
                            " rows instead of " + std::to_string(kRowCount));
}

bool CharSetControl::IsOtherMark(char32_t c) {
  return (c >= 0x0610 && c <= 0x061A) || (c >= 0x0653 && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06ED && c != 0x06DD && c != 0x06DE && c != 0x06E5 && c != 0x06E6 &&
          c != 0x06E9);
}

void CharSetControl::buildIndex() {
  // Behind the table: the combining marks it does not list, one row matched by any of
  // them, so a vocalised word written with a superscript alef or a hamza above still joins;
  // and the paired punctuation that a right-to-left line mirrors like its brackets.
  rows_ = mCharSet_;
  markRow_ = static_cast<int>(rows_.size());
  arCharSet marks;
  marks.sChar = U"\u0610";
  marks.Direction = C::WidthLess;
  marks.charSize = 1;
  rows_.push_back(marks);
  for (const auto& [in, out] : {std::pair<char32_t, char32_t>{0x00AB, 0x00BB},
                                {0x00BB, 0x00AB},
                                {U'[', U']'},
                                {U']', U'['},
                                {U'{', U'}'},
                                {U'}', U'{'},
                                {U'<', U'>'},
                                {U'>', U'<'}}) {
    arCharSet pair;
    pair.sChar = std::u32string(1, in);
    pair.nChar = out;
    pair.Direction = C::noDirection;
    pair.charSize = 1;
    rows_.push_back(pair);
  }
  auto firstChars = [this](int r, auto&& each) {
    if (r == markRow_) {
      for (char32_t c = 0x0610; c <= 0x06ED; ++c)
        if (IsOtherMark(c)) each(c);
    } else if (!rows_[r].sChar.empty() && rows_[r].sChar[0] <= 0xFFFF) {
      each(rows_[r].sChar[0]);
    }
  };

  std::vector<uint16_t> count(0x10001, 0);
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) firstChars(r, [&](char32_t c) { ++count[c]; });
  candidateStart_.assign(0x10001, 0);
  uint16_t offset = 0;
  for (size_t c = 0; c < 0x10000; ++c) {
    candidateStart_[c] = offset;
    offset = static_cast<uint16_t>(offset + count[c]);
  }
  candidateStart_[0x10000] = offset;
  candidates_.assign(offset, 0);
  std::vector<uint16_t> fill(candidateStart_.begin(), candidateStart_.end() - 1);
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
    firstChars(r, [&](char32_t c) { candidates_[fill[c]++] = static_cast<uint8_t>(r); });
  ligatureRow_ = 0;
  lamRow_ = -1;
  for (int& r : lamAlefRow_) r = -1;
  const char32_t alefs[4] = {0x0622, 0x0623, 0x0625, 0x0627};
  for (int r = static_cast<int>(rows_.size()) - 1; r >= 0; --r) {
    const std::u32string& in = rows_[r].sChar;
    if (in == U"\u0644") lamRow_ = r;
    for (int a = 0; a < 4; ++a)
      if (in.size() == 2 && in[0] == 0x0644 && in[1] == alefs[a]) lamAlefRow_[a] = r;
  }

  fast_.clear();
  for (const arCharSet& row : rows_)
    fast_.push_back({{row.nChar, row.rChar, row.lChar, row.rlChar}, row.cls(), row.charSize});
  // Most code points have one one-character row or none: answer those from a byte table.
  single_.assign(0x10000, 0);
  for (size_t c = 0; c < 0x10000; ++c) {
    const int begin = candidateStart_[c], end = candidateStart_[c + 1];
    if (begin == end) continue;
    const int r = candidates_[begin];
    single_[c] = (end - begin == 1 && rows_[r].charSize == 1 && r != ligatureRow_)
                     ? static_cast<uint8_t>(r + 1)
                     : kSeveralRows;
  }
}

// The lookup itself, kept inline for the shaper's per-character loop.
struct CharSetIndex {
  static int find(const CharSetControl& c, std::u32string_view text, int p, int after) {
    const char32_t ch = text[p];
    if (ch > 0xFFFF) return -1;
    const uint8_t one = c.single_[ch];
    if (one != CharSetControl::kSeveralRows) return static_cast<int>(one) - 1;
    const int begin = c.candidateStart_[ch], end = c.candidateStart_[ch + 1];
    for (int k = begin; k < end; ++k) {
      const int r = c.candidates_[k];
      const arCharSet& row = c.rows_[r];
      if (row.charSize > 1 && (p + row.charSize > static_cast<int>(text.size()) ||
                               text.compare(p, row.sChar.size(), row.sChar) != 0))
        continue;
      if (r == c.ligatureRow_ && after >= 0 && (c.rows_[after].cls() & kRight)) continue;
      return r;
    }
    return -1;
  }
  static const std::vector<CharSetControl::FastRow>& rows(const CharSetControl& c) { return c.fast_; }
  static LamRows lamRows(const CharSetControl& c) {
    LamRows lam;
    lam.lamRow = c.lamRow_;
    for (int a = 0; a < 4; ++a) lam.lamAlef[a] = c.lamAlefRow_[a];
    return lam;
  }
};

int CharSetControl::indexedChar(std::u32string_view text, int p, int after) const {
  if (p < 0 || p >= static_cast<int>(text.size())) return -1;
  return CharSetIndex::find(*this, text, p, after);
}

// ============================================================================ [scans]

namespace {
bool TextAt(std::u32string_view text, const std::u32string& what, int p) {
  if (p < 0 || p + static_cast<int>(what.size()) > static_cast<int>(text.size())) return false;
  if (what.empty()) return true;
  return text[p] == what[0] && text.compare(p, what.size(), what) == 0;
}
}  // namespace

bool CharSetControl::rowText(std::u32string_view text, int row, int p) const {
  if (row == markRow_) return p >= 0 && p < static_cast<int>(text.size()) && IsOtherMark(text[p]);
  return TextAt(text, rows_[row].sChar, p);
}

bool CharSetControl::dStrCmp(std::u32string_view text, int row, int p) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  const arCharSet& r = rows_[row];
  if (!rowText(text, row, p)) return false;
  return row != ligatureRow_ || dStrNext(text, p + r.charSize);
}

// The ligature stands alone when the row found behind it does not join back. That row may
// itself be a ligature whose answer depends on what follows it, so a chain of ligatures is
// settled from its far end backwards rather than by recursion, which a long text of
// repeated words would turn into a stack overflow.
bool CharSetControl::dStrNext(std::u32string_view text, int p) const {
  const arCharSet& lig = rows_[ligatureRow_];
  auto firstOther = [&](int pos) {
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
      if (r != ligatureRow_ && rowText(text, r, pos)) return r;
    return -1;
  };
  int k = 0;
  while (TextAt(text, lig.sChar, p + k * lig.charSize)) ++k;
  int r = firstOther(p + k * lig.charSize);
  bool ok = r < 0 || !(rows_[r].cls() & kRight);
  for (int j = k - 1; j >= 0; --j) {
    if (ok) {
      r = ligatureRow_;
    } else {
      r = firstOther(p + j * lig.charSize);
    }
    ok = r < 0 || !(rows_[r].cls() & kRight);
  }
  return ok;
}

int CharSetControl::getChar(std::u32string_view text, int p) const {
  if (p < 0 || p >= static_cast<int>(text.size())) return -1;
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
    if (dStrCmp(text, r, p)) return r;
  return -1;
}

int CharSetControl::dStrpos(std::u32string_view text, int row, int s, int n) const {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || s < 0) return -1;
  const arCharSet& r = rows_[row];
  if (s + r.charSize > n) return -1;
  if (row == markRow_) {
    for (int q = s; q < static_cast<int>(text.size()); ++q)
      if (IsOtherMark(text[q])) return q;
    return -1;
  }
  const size_t q = text.find(r.sChar, static_cast<size_t>(s));
  if (q == std::u32string_view::npos) return -1;
  const int at = static_cast<int>(q);
  if (row == ligatureRow_ && !dStrNext(text, at + r.charSize)) return -1;
  return at;
}

CharSetControl::FirstChar CharSetControl::checkFirstChar(std::u32string_view text, int n, int s) const {
  FirstChar best;
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const int q = dStrpos(text, r, s, n);
    if (q >= 0 && q < n && (best.row < 0 || q < best.pos)) {
      best.row = r;
      best.pos = q;
    }
  }
  return best;
}

int32_t CharSetControl::checkNextChar(std::u32string_view text, int n, int s, int32_t ignoreType) const {
  while (s <= n) {
    const int r = getChar(text, s);
    if (r < 0) return 0;
    const int32_t cls = rows_[r].cls();
    if ((cls & ignoreType) != ignoreType) return cls;
    s += rows_[r].charSize;
  }
  return 0;
}

int CharSetControl::checknoDirectionLen(std::u32string_view text, int p) const {
  int total = 0;
  for (;;) {
    const int r = getChar(text, p);
    if (r < 0 || !(rows_[r].cls() & kNeutral)) return total;
    total += rows_[r].charSize;
    p += rows_[r].charSize;
  }
}

// ============================================================================ [line]

namespace {

// Finders answer the matching questions of the line algorithm for one line.

// Plain scans over every row; the reference.
class ScanFinder {
 public:
  ScanFinder(const CharSetControl& c, std::u32string_view line)
      : c_(c), line_(line), n_(static_cast<int>(line.size())) {}
  CharSetControl::FirstChar first(int s) const { return c_.checkFirstChar(line_, n_, s); }
  int32_t nextClass(int s, int32_t mask) const { return c_.checkNextChar(line_, n_, s, mask); }
  int neutralLength(int p) const { return c_.checknoDirectionLen(line_, p); }
  int rowAt(int p) const { return c_.checkFirstChar(line_, n_, p).row; }

 private:
  const CharSetControl& c_;
  std::u32string_view line_;
  int n_;
};

// The row at every position, found once from the end of the line backwards (the ligature
// needs the row behind it), plus the next matched position and the position past a run of
// marks: every question then costs O(1).
class IndexedFinder {
 public:
  IndexedFinder(const CharSetControl& c, std::u32string_view line, Scratch& s)
      : rows_(CharSetIndex::rows(c)), n_(static_cast<int>(line.size())), at_(s.pos) {
    at_.resize(n_ + 1);
    at_[n_] = {-1, n_, n_};
    for (int p = n_ - 1; p >= 0; --p) {
      const int after = p + 4 <= n_ ? at_[p + 4].row : -1;
      const int r = CharSetIndex::find(c, line, p, after);
      PosInfo& here = at_[p];
      here.row = r;
      if (r >= 0) {
        here.next = p;
        here.pastMarks = rows_[r].cls == kMark ? at_[std::min(n_, p + rows_[r].size)].pastMarks : p;
      } else {
        here.next = at_[p + 1].next;
        here.pastMarks = p;
      }
    }
  }
  CharSetControl::FirstChar first(int s) const {
    if (s < 0 || s >= n_) return {};
    const int q = at_[s].next;
    if (q >= n_) return {};
    return {at_[q].row, q};
  }
  int32_t nextClass(int s, int32_t mask) const {
    if (mask == kMark && s >= 0 && s <= n_) s = at_[s].pastMarks;
    while (s >= 0 && s <= n_) {
      const int r = at_[s].row;
      if (r < 0) return 0;
      const int32_t cls = rows_[r].cls;
      if ((cls & mask) != mask) return cls;
      s += rows_[r].size;
    }
    return 0;
  }
  int neutralLength(int p) const {
    int total = 0;
    while (p >= 0 && p < n_ && at_[p].row >= 0 && (rows_[at_[p].row].cls & kNeutral)) {
      total += rows_[at_[p].row].size;
      p += rows_[at_[p].row].size;
    }
    return total;
  }
  int rowAt(int p) const { return p >= 0 && p < n_ ? at_[p].row : -1; }

 private:
  const std::vector<CharSetControl::FastRow>& rows_;
  int n_;
  std::vector<PosInfo>& at_;
};

template <class Finder>
bool EnglishOnly(const std::vector<CharSetControl::FastRow>& rows, const Finder& f) {
  int p = 0;
  for (;;) {
    const CharSetControl::FirstChar fc = f.first(p);
    if (fc.row < 0) return true;
    const int32_t cls = rows[fc.row].cls;
    if (cls != kMark && !(cls & kNeutral)) return false;
    p = fc.pos + rows[fc.row].size;
  }
}

// A slice's output is the input it covers: strPos and orginalSize, in whole-text indexes.
Seg SliceSeg(bool leftToRight, int orginalSize, int strSize, int strPos) {
  Seg s;
  s.bits = Seg::kSlice | (leftToRight ? Seg::kLeftToRight : 0);
  s.orginalSize = orginalSize;
  s.strSize = strSize;
  s.strPos = strPos;
  return s;
}

Seg CharSeg(char32_t ch, bool leftToRight, int orginalSize, int strPos) {
  Seg s;
  s.bits = (static_cast<uint32_t>(ch) & Seg::kChar) | (leftToRight ? Seg::kLeftToRight : 0);
  s.orginalSize = orginalSize;
  s.strSize = 1;
  s.strPos = strPos;
  return s;
}

// Orders one line into segments. P is the scan position, J the joining state (4 when the
// previous letter joins forward), A whether we are in Arabic context, B the list index just
// behind the left-to-right block being built at the front of the list. `offset` is the
// line's position in the whole text; segment positions are in whole-text indexes.
template <class Finder>
void ParseLine(const std::vector<CharSetControl::FastRow>& rows, const LamRows& lam, const Finder& f,
               std::u32string_view line, int offset, bool rightToLeft, LineBuilder& b) {
  const int len = static_cast<int>(line.size());
  if (EnglishOnly(rows, f)) {
    b.insert(0, SliceSeg(true, len, len, offset));
    return;
  }
  int P = 0, J = 0, B = 0;
  bool A = false;
  for (;;) {
    const CharSetControl::FirstChar fc = f.first(P);
    if (fc.row < 0) break;
    const int Q = fc.pos;
    // A lam carrying its vowel marks still forms the ligature with the alef behind them;
    // the marks come out after the ligature, which is where they are drawn.
    int row = fc.row, span = rows[row].size, marksInside = 0;
    if (row == lam.lamRow) {
      int q = Q + 1;
      for (CharSetControl::FirstChar m; q < len && (m = f.first(q)).pos == q && rows[m.row].cls == kMark;)
        ++q;
      const int alef = q > Q + 1 && q < len ? LamAlefFor(lam, line[q]) : -1;
      if (alef >= 0) {
        row = alef;
        span = q + 1 - Q;
        marksInside = q - Q - 1;
      }
    }
    const CharSetControl::FastRow& R = rows[row];
    const int32_t rc = R.cls;
    if (Q > P) J = 0;  // foreign text breaks joining

    // Marks are transparent when a letter looks ahead; a neutral looks at its neighbour.
    const int32_t next = f.nextClass(Q + span, (rc & kNeutral) | kMark);
    const bool nextJoinsBack = (next & kRight) != 0;
    int32_t F;
    if (rc == kMark)
      F = kMark;
    else if (rc & kNeutral)
      F = rc;
    else
      F = (nextJoinsBack ? rc & kLeft : 0) | (J == 4 ? rc & kRight : 0);

    int Bn;
    if (Q > P) {
      b.insert(A != rightToLeft ? B : 0, SliceSeg(true, Q - P, Q - P, offset + P));
      Bn = B + 1;
      A = false;
      P = Q;
    } else {
      Bn = 0;
    }
    if (!(F & kNeutral))
      A = true;
    else if (rightToLeft && nextJoinsBack)
      A = true;
    const int I = (A != rightToLeft && Bn != 0) ? Bn : 0;

    if (F == kMark) {
      b.insert(I, SliceSeg(false, R.size, 1, offset + Q));
      P = Q + R.size;
    } else if (!(F & kNeutral)) {
      // F is 0, 2, 4 or 6: isolated, final, initial or medial
      b.insert(I, CharSeg(R.form[(F >> 1) & 3], false, span, offset + Q));
      P = Q + span;
      // The lam's marks, as they would come out standing after the ligature.
      for (int m = 1; m <= marksInside; ++m) b.insert(0, SliceSeg(false, 1, 1, offset + Q + m));
      if (marksInside > 0) Bn = 0;
    } else {
      // A neutral run: characters left to right unless they stand in Arabic context, in
      // which case they are reversed like letters and take their Arabic form; digits
      // always read left to right, each after the previous one.
      const int K = std::max(1, f.neutralLength(Q));
      const bool base = !(A && rightToLeft);
      int r = -1;
      for (int j = 0; j < K && Q + j < len; ++j) {
        const int pos = Q + j;
        const int row = f.rowAt(pos);
        const char32_t own = line[pos];
        char32_t out = own;
        bool leftToRight = base;
        if (row >= 0) {
          if (rightToLeft && A && rows[row].form[0] != 0) out = rows[row].form[0];
          leftToRight = base || (rows[row].cls & kDigit);
        }
        int index;
        if (leftToRight) {
          index = r + 1 + Bn;
          ++r;
        } else {
          index = 0;
          r = -1;
        }
        b.insert(index, CharSeg(out, leftToRight, 1, offset + pos));
      }
      P = Q + K;
      if (Bn != 0) Bn += K;
    }
    B = Bn;
    if (rc != kMark) J = rc & kLeft;  // a mark leaves the joining state as it was
    if (P > len) break;
  }
  if (P < len) b.insert(A != rightToLeft ? B : 0, SliceSeg(true, len - P, len - P, offset + P));
}

template <class Finder>
void ShapeLineWith(const CharSetControl& c, std::u32string_view line, int offset, bool rightToLeft,
                   std::vector<Seg>& out) {
  Scratch& s = scratch();
  s.builder.reset(line.size() + 1);
  if constexpr (std::is_same_v<Finder, IndexedFinder>) {
    IndexedFinder f(c, line, s);
    ParseLine(CharSetIndex::rows(c), CharSetIndex::lamRows(c), f, line, offset, rightToLeft, s.builder);
  } else {
    ScanFinder f(c, line);
    ParseLine(CharSetIndex::rows(c), CharSetIndex::lamRows(c), f, line, offset, rightToLeft, s.builder);
  }
  s.builder.resolveInto(out);
  // One very long line should not pin its working memory for the rest of the run.
  constexpr size_t kKeep = 1 << 16;
  if (s.pos.capacity() > kKeep) {
    s.pos = {};
    s.builder = {};
  }
}

// Whole text: line by line, each line reordered on its own, the breaks kept in place.
void ShapeText(const CharSetControl& c, std::u32string_view text, bool rightToLeft, std::vector<Seg>& out) {
  out.clear();
  const size_t len = text.size();
  size_t a = text.find(CharSetControl::nlChar);
  if (a == std::u32string_view::npos) {
    ShapeLineWith<IndexedFinder>(c, text, 0, rightToLeft, out);
    return;
  }
  size_t off = 0;
  while (off < len) {
    ShapeLineWith<IndexedFinder>(c, text.substr(off, a - off), static_cast<int>(off), rightToLeft, out);
    off = a;
    while (off < len && text[off] == CharSetControl::nlChar) {
      out.push_back(CharSeg(CharSetControl::nlChar, false, 1, static_cast<int>(off)));
      ++off;
    }
    a = text.find(CharSetControl::nlChar, off);
    if (a == std::u32string_view::npos) break;
  }
  ShapeLineWith<IndexedFinder>(c, text.substr(std::min(off, len)), static_cast<int>(std::min(off, len)),
                               rightToLeft, out);
}

// ============================================================================ [assembly]

void AppendOutput(const Seg& s, std::u32string_view text, std::string& out) {
  if (s.slice())
    utf8::Encode(text.substr(s.strPos, s.orginalSize), out);
  else
    utf8::Append(s.ch(), out);
}

strIndex ToStrIndex(const Seg& s, std::u32string_view text) {
  strIndex si;
  AppendOutput(s, text, si.str);
  si.leftToRight = s.leftToRight();
  si.orginalSize = s.orginalSize;
  si.strSize = s.strSize;
  si.strPos = s.strPos;
  return si;
}

// Caret place of each input character: within its segment, spread over the segment's
// output width, rising for left-to-right segments and falling for right-to-left ones.
// The first segment to cover a character decides.
template <class Segments>
std::vector<float> CaretPlaces(const Segments& segs, size_t length) {
  std::vector<float> places(length, 0.0f);
  std::vector<uint8_t>& placed = scratch().placed;
  placed.assign(length, 0);
  float S = 0;
  for (const auto& seg : segs) {
    for (int i = 0; i < seg.orginalSize; ++i) {
      const long idx = static_cast<long>(seg.strPos) + i;
      if (idx < 0 || idx >= static_cast<long>(length) || placed[idx]) continue;
      const float step =
          static_cast<float>(i) * static_cast<float>(seg.strSize) / static_cast<float>(seg.orginalSize);
      places[idx] = IsLeftToRight(seg) ? S + step : S + 1 - step;
      placed[idx] = 1;
    }
    S += static_cast<float>(seg.strSize);
  }
  return places;
}

void FillRecord(const std::vector<Seg>& segs, std::u32string_view text, csRes& res) {
  res.strIndexs.clear();
  res.strIndexs.reserve(segs.size());
  res.convStr.clear();
  res.convStr.reserve(text.size() * 3);
  for (const Seg& s : segs) {
    res.strIndexs.push_back(ToStrIndex(s, text));
    res.convStr += res.strIndexs.back().str;
  }
  res.charPlaces = CaretPlaces(segs, text.size());
}

}  // namespace

void CharSetControl::shapeInto(std::u32string_view text, bool rightToLeft, csRes& res) const {
  std::vector<Seg>& segs = scratch().segs;
  ShapeText(*this, text, rightToLeft, segs);
  FillRecord(segs, text, res);
}

csRes CharSetControl::shape(std::string_view text, bool rightToLeft) const {
  std::u32string& decoded = scratch().text;
  decoded.clear();
  utf8::Decode(text, decoded);
  csRes res;
  shapeInto(decoded, rightToLeft, res);
  res.orginalStr = std::string(text);
  return res;
}

std::u32string CharSetControl::displayString(std::u32string_view text, bool rightToLeft) const {
  std::u32string out;
  displayString(text, out, rightToLeft);
  return out;
}

void CharSetControl::displayString(std::u32string_view text, std::u32string& out, bool rightToLeft) const {
  std::vector<Seg>& segs = scratch().segs;
  ShapeText(*this, text, rightToLeft, segs);
  out.reserve(out.size() + text.size());
  for (const Seg& s : segs) {
    if (s.slice())
      out.append(text.substr(s.strPos, s.orginalSize));
    else
      out.push_back(s.ch());
  }
}

std::string CharSetControl::displayString(std::string_view text, bool rightToLeft) const {
  Scratch& s = scratch();
  s.text.clear();
  utf8::Decode(text, s.text);
  const std::u32string& decoded = s.text;
  std::vector<Seg>& segs = s.segs;
  ShapeText(*this, decoded, rightToLeft, segs);
  // Every output character comes from the input or is one per input character, so four
  // bytes per input character always suffice.
  std::string out(decoded.size() * 4, '\0');
  char* w = out.data();
  for (const Seg& seg : segs) {
    if (seg.slice()) {
      for (int i = 0; i < seg.orginalSize; ++i) w = utf8::Put(decoded[seg.strPos + i], w);
    } else {
      w = utf8::Put(seg.ch(), w);
    }
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

void CharSetControl::parsingSegments(const std::string& in_String, csRes& res, bool rightToLeft) const {
  const std::u32string text = utf8::Decode(in_String);
  std::vector<Seg> segs;
  ShapeLineWith<IndexedFinder>(*this, text, 0, rightToLeft, segs);
  res.strIndexs.clear();
  for (const Seg& s : segs) res.strIndexs.push_back(ToStrIndex(s, text));
}

void CharSetControl::parsingSegments(const std::string& in_String, csRes& res) const {
  parsingSegments(in_String, res, false);
}

std::vector<strIndex> CharSetControl::referenceSegments(std::u32string_view line, bool rightToLeft) const {
  std::vector<Seg> segs;
  ShapeLineWith<ScanFinder>(*this, line, 0, rightToLeft, segs);
  std::vector<strIndex> out;
  for (const Seg& s : segs) out.push_back(ToStrIndex(s, line));
  return out;
}

bool CharSetControl::englishOnly(const std::string& in_String) const {
  const std::u32string text = utf8::Decode(in_String);
  IndexedFinder f(*this, text, scratch());
  return EnglishOnly(fast_, f);
}

void CharSetControl::getCharsPoss(csRes& res) const {
  res.charPlaces = CaretPlaces(res.strIndexs, utf8::Decode(res.orginalStr).size());
}

void CharSetControl::iFixArabicSymbolsML(const std::string& in_String, csRes& out_String,
                                         bool /*charsIndexs*/, bool rightToLeft) const {
  out_String = shape(in_String, rightToLeft);
}

// ============================================================================ [entries]

std::string CharSetControl::fixArabicSymbols(const std::string& in_String) {
  std::string out;
  control().iFixArabicSymbols(in_String, out, false, true);
  return out;
}

void CharSetControl::fixArabicSymbols(const std::string& in_String, std::string& out_String,
                                      bool rightToLeft) {
  control().iFixArabicSymbols(in_String, out_String, false, rightToLeft);
}

void CharSetControl::fixArabicSymbols(const std::string& in_String, std::string& out_String, bool charsIndexs,
                                      bool rightToLeft) {
  control().iFixArabicSymbols(in_String, out_String, charsIndexs, rightToLeft);
}

void CharSetControl::fixArabicSymbols(const std::string& in_String, csRes& out_String, bool rightToLeft) {
  control().iFixArabicSymbols(in_String, out_String, false, rightToLeft);
}

void CharSetControl::fixArabicSymbols(const std::string& in_String, csRes& out_String, bool charsIndexs,
                                      bool rightToLeft) {
  control().iFixArabicSymbols(in_String, out_String, charsIndexs, rightToLeft);
}

void CharSetControl::iFixArabicSymbols(const std::string& in_String, std::string& out_String,
                                       bool /*charsIndexs*/, bool rightToLeft) {
  if (const csRes* hit = cached(in_String, rightToLeft)) {
    out_String = hit->convStr;
    return;
  }
  out_String = shapeAndCache(in_String, rightToLeft)->convStr;
}

void CharSetControl::iFixArabicSymbols(const std::string& in_String, csRes& out_String, bool /*charsIndexs*/,
                                       bool rightToLeft) {
  if (const csRes* hit = cached(in_String, rightToLeft)) {
    out_String = *hit;
    return;
  }
  out_String = *shapeAndCache(in_String, rightToLeft);
}

const csRes* CharSetControl::cached(std::string_view text, bool rightToLeft) const {
  const Table& table = arabicTable_[rightToLeft ? 1 : 0];
  auto it = table.find(text);
  return it == table.end() ? nullptr : it->second.get();
}

std::shared_ptr<const csRes> CharSetControl::shapeAndCache(const std::string& text, bool rightToLeft) {
  auto rec = std::make_shared<csRes>(shape(text, rightToLeft));
  if (text.size() > kCacheMaxTextBytes) return rec;
  const size_t bytes = text.size() + rec->convStr.size();
  while (!order_.empty() && (order_.size() >= kCacheCapacity || cacheBytes_ + bytes > kCacheBudgetBytes)) {
    const Order& oldest = order_.front();
    cacheBytes_ -= oldest.record->orginalStr.size() + oldest.record->convStr.size();
    arabicTable_[oldest.rightToLeft ? 1 : 0].erase(oldest.record->orginalStr);
    order_.pop_front();
  }
  arabicTable_[rightToLeft ? 1 : 0].emplace(text, rec);
  order_.push_back({rightToLeft, rec});
  cacheBytes_ += bytes;
  return rec;
}

void CharSetControl::clearCache() {
  arabicTable_[0].clear();
  arabicTable_[1].clear();
  order_.clear();
  cacheBytes_ = 0;
}

std::string CharSetControl::getUnfixed(const std::string& in_String) {
  for (const Order& entry : control().order_)
    if (entry.record->convStr == in_String) return entry.record->orginalStr;
  engine::Debug::Log("[" + in_String + "]key not found for unfixing!");
  return in_String;
}

}  // namespace hikaya
