#include "src/books/book_progress.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/platform/json.h"

namespace hikaya {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscape(std::string& out, uint32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// The next code point of UTF-8 text; malformed bytes read as U+FFFD one byte at a time.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int length = 0;
  uint32_t cp = 0, min = 0;
  if (b0 < 0x80) return ++i, b0;
  if ((b0 & 0xE0) == 0xC0)
    length = 2, cp = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0)
    length = 3, cp = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0)
    length = 4, cp = b0 & 0x07, min = 0x10000;
  else
    return ++i, 0xFFFD;
  if (i + size_t(length) > s.size()) return ++i, 0xFFFD;
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
    if ((b & 0xC0) != 0x80) return ++i, 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return ++i, 0xFFFD;
  i += size_t(length);
  return cp;
}

bool IsPlain(char c) { return c >= 32 && c <= 126 && c != '"' && c != '\\'; }

void AppendQuoted(std::string& out, std::string_view utf8) {
  out += '"';
  size_t i = 0;
  while (i < utf8.size()) {
    // Titles are mostly plain ASCII: such a run goes over in one piece.
    size_t end = i;
    while (end < utf8.size() && IsPlain(utf8[end])) ++end;
    out.append(utf8.data() + i, end - i);
    i = end;
    if (i == utf8.size()) break;
    const uint32_t cp = NextCodePoint(utf8, i);
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += char(cp);
    } else if (cp > 0xFFFF) {
      const uint32_t v = cp - 0x10000;
      AppendEscape(out, 0xD800 + (v >> 10));
      AppendEscape(out, 0xDC00 + (v & 0x3FF));
    } else {
      AppendEscape(out, cp);
    }
  }
  out += '"';
}

void AppendText(std::string& out, const std::optional<std::string>& text) {
  if (text)
    AppendQuoted(out, *text);
  else
    out += "null";
}

// std::to_chars: no locale, no allocation.
void AppendInt(std::string& out, int value) {
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, size_t(end - digits));
}

}  // namespace

namespace {

bool NeedsFileEscape(unsigned char c) {
  return c < 32 || c == 127 || c == '%' || c == '/' || c == '\\' || c == ':' || c == '.';
}

bool NeedsKeyEscape(unsigned char c) {
  return c < 32 || c == 127 || c == '%' || c == '.' || c == '#' || c == '$' || c == '[' || c == ']' ||
         c == '/';
}

template <class Predicate>
std::string Escape(std::string_view text, Predicate needsEscape) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (needsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is never written, so it cannot be read back either
}

// Undoes Escape; nothing unless `escaped` is exactly what Escape writes for some text.
template <class Predicate>
std::optional<std::string> Unescape(std::string_view escaped, Predicate needsEscape) {
  std::string out;
  for (size_t i = 0; i < escaped.size(); ++i) {
    const auto c = static_cast<unsigned char>(escaped[i]);
    if (c != '%') {
      if (needsEscape(c)) return std::nullopt;
      out += char(c);
      continue;
    }
    if (i + 2 >= escaped.size()) return std::nullopt;
    const int hi = HexValue(escaped[i + 1]), lo = HexValue(escaped[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const auto decoded = static_cast<unsigned char>(hi * 16 + lo);
    if (!needsEscape(decoded)) return std::nullopt;
    out += char(decoded);
    i += 2;
  }
  return out;
}

}  // namespace

std::string ProfileFile::FileName(std::string_view id) {
  std::string escaped = Escape(id, NeedsFileEscape);
  if (escaped.size() > kMaxEscapedIdBytes) return {};
  return escaped + ".json";
}

std::optional<std::string> ProfileFile::IdFromFileName(std::string_view fileName) {
  constexpr std::string_view kExtension = ".json";
  if (fileName.size() < kExtension.size() ||
      fileName.substr(fileName.size() - kExtension.size()) != kExtension)
    return std::nullopt;
  fileName.remove_suffix(kExtension.size());
  if (fileName.size() > kMaxEscapedIdBytes) return std::nullopt;
  return Unescape(fileName, NeedsFileEscape);
}

std::string ProfileFile::DatabaseKey(std::string_view text) { return Escape(text, NeedsKeyEscape); }

std::optional<std::string> ProfileFile::FromDatabaseKey(std::string_view key) {
  return Unescape(key, NeedsKeyEscape);
}

std::string ProfileFile::Quote(std::string_view utf8) {
  std::string out;
  AppendQuoted(out, utf8);
  return out;
}

std::string ProfileFile::Write(const std::vector<BookProgress>& records) {
  // Room for the keys and the numbers, and for names three times their size (an Arabic
  // letter's two bytes become a six-byte escape), so even a profile of Arabic titles is
  // written into one allocation.
  constexpr size_t kRecordBytes = 100;
  size_t room = 2;
  for (const BookProgress& r : records) room += kRecordBytes + 3 * (r.name ? r.name->size() : 0);
  std::string out;
  out.reserve(room);
  out += '[';
  for (size_t i = 0; i < records.size(); ++i) {
    const BookProgress& r = records[i];
    if (i) out += ',';
    out += "{\"name\":";
    AppendText(out, r.name);
    out += ",\"pageCount\":";
    AppendInt(out, r.pageCount);
    out += ",\"currentPage\":";
    AppendInt(out, r.currentPage);
    out += ",\"readPageCount\":";
    AppendInt(out, r.readPageCount);
    out += ",\"language\":";
    AppendText(out, r.language);
    out += ",\"reviewStars\":";
    AppendInt(out, r.reviewStars);
    out += '}';
  }
  out += ']';
  return out;
}

namespace {

enum class Member { Unknown, Name, PageCount, CurrentPage, ReadPageCount, Language, ReviewStars };

Member MemberOf(std::string_view key) {
  switch (key.size()) {
    case 4:
      return key == "name" ? Member::Name : Member::Unknown;
    case 8:
      return key == "language" ? Member::Language : Member::Unknown;
    case 9:
      return key == "pageCount" ? Member::PageCount : Member::Unknown;
    case 11:
      return key == "currentPage"   ? Member::CurrentPage
             : key == "reviewStars" ? Member::ReviewStars
                                    : Member::Unknown;
    case 13:
      return key == "readPageCount" ? Member::ReadPageCount : Member::Unknown;
    default:
      return Member::Unknown;
  }
}

std::optional<std::string>* TextMember(BookProgress& r, Member member) {
  return member == Member::Name ? &r.name : member == Member::Language ? &r.language : nullptr;
}

int* IntegerMember(BookProgress& r, Member member) {
  return member == Member::PageCount       ? &r.pageCount
         : member == Member::CurrentPage   ? &r.currentPage
         : member == Member::ReadPageCount ? &r.readPageCount
         : member == Member::ReviewStars   ? &r.reviewStars
                                           : nullptr;
}

// Reads the records straight from the parser's events: a profile is a flat list, so it
// needs no document tree, and loading a large one costs about what parsing it does.
// Messages match those of a member-by-member check: "record 3: member 'pageCount' must be
// an integer, not a string".
//
// The parse runs in place (strings are unescaped over their own bytes), so key and member
// names handed to the handler stay valid until the parse ends and are held as views.
class RecordReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RecordReader> {
 public:
  std::vector<BookProgress> records;
  std::string error;  // set when the reader stopped the parse itself

  bool Null() {
    return scalar(
        "null", [&] { return text(nullptr, 0); }, [&] { return nullRecord(); });
  }
  bool Bool(bool) {
    return scalar(
        "a boolean", [] { return false; }, [] { return false; });
  }
  bool Int(int i) { return Int64(i); }
  bool Uint(unsigned u) { return Int64(int64_t(u)); }
  bool Int64(int64_t i) {
    return scalar(
        "a number", [&] { return integer(i); }, [] { return false; });
  }
  bool Uint64(uint64_t u) {
    if (u <= uint64_t(std::numeric_limits<int64_t>::max())) return Int64(int64_t(u));
    return scalar(
        "a number", [] { return false; }, [] { return false; });
  }
  bool Double(double d) {
    // An integral double (3.0, 1e2) is an integer; 2^63 and beyond is not.
    const bool integral = std::floor(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
    return scalar(
        "a number", [&] { return integral && integer(int64_t(d)); }, [] { return false; });
  }
  bool String(const char* str, rapidjson::SizeType length, bool) {
    return scalar(
        "a string", [&] { return text(str, length); }, [] { return false; });
  }
  bool StartObject() {
    if (depth_ == 1 && !skipping_) {  // a record begins
      record_ = &records.emplace_back();
      ++depth_;
      return true;
    }
    return open("an object");
  }
  bool Key(const char* str, rapidjson::SizeType length, bool) {
    if (skipping_) return true;
    memberName_ = std::string_view(str, length);
    member_ = MemberOf(memberName_);
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    if (close()) return true;
    ++index_;  // the record's own closing brace
    return true;
  }
  bool StartArray() {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    return open("an array");
  }
  bool EndArray(rapidjson::SizeType) {
    if (close()) return true;
    depth_ = 0;
    return true;
  }

 private:
  static constexpr int kMaxSkippedDepth = 64;

  // A value in one of three places: the whole document, an element of the list, or a member
  // of a record. `member` handles it as a record's member, `element` as a list element.
  template <class AsMember, class AsElement>
  bool scalar(const char* kind, AsMember member, AsElement element) {
    if (skipping_) return true;
    if (depth_ == 0) {  // the document itself is no list: only null means an empty profile
      if (std::string_view(kind) == "null") return true;
      return fail(std::string("a profile must be an array of records, not ") + kind);
    }
    if (depth_ == 1) {
      if (element()) return true;
      return fail("record " + std::to_string(index_) + " must be an object, not " + kind);
    }
    if (member_ == Member::Unknown) return true;
    if (member()) return true;
    if (error.empty())
      error = where() + (isText() ? " must be a string or null, not " : " must be an integer, not ") + kind;
    return false;
  }
  bool nullRecord() {  // a null element is skipped
    ++index_;
    return true;
  }
  bool isText() const { return member_ == Member::Name || member_ == Member::Language; }
  // A string member, or null for `str` null.
  bool text(const char* str, size_t length) {
    std::optional<std::string>* target = TextMember(*record_, member_);
    if (!target) return false;
    if (str)
      target->emplace(str, length);
    else
      target->reset();
    return true;
  }
  bool integer(int64_t wide) {
    int* target = IntegerMember(*record_, member_);
    if (!target) return false;
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
      return fail(where() + " is outside the integer range");
    *target = int(wide);
    return true;
  }
  // An object or array where a plain value belongs: the value of an unknown member is
  // skipped whole; anywhere else it is an error. Every nesting passes through here before
  // the parser goes one level deeper, so the limit also bounds the parser's recursion.
  bool open(const char* kind) {
    if (skipping_) {
      if (++skipping_ > kMaxSkippedDepth) return fail(where() + " is nested too deeply");
      return true;
    }
    if (depth_ == 0) return fail(std::string("a profile must be an array of records, not ") + kind);
    if (depth_ == 1) return fail("record " + std::to_string(index_) + " must be an object, not " + kind);
    if (member_ != Member::Unknown)
      return fail(where() + (isText() ? " must be a string or null, not " : " must be an integer, not ") +
                  kind);
    skipping_ = 1;
    return true;
  }
  // Ends a skipped value; false when the event closes a record or the list instead.
  bool close() {
    if (skipping_) {
      --skipping_;
      return true;
    }
    if (depth_ == 2) {
      depth_ = 1;
      return false;
    }
    return false;
  }
  std::string where() const {
    return "record " + std::to_string(index_) + ": member '" + std::string(memberName_) + "'";
  }
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }

  int depth_ = 0;     // 0 outside the list, 1 in the list, 2 in a record
  int skipping_ = 0;  // nesting inside a skipped value
  size_t index_ = 0;
  Member member_ = Member::Unknown;
  std::string_view memberName_;
  BookProgress* record_ = nullptr;  // the last of `records` while in a record
};

// The profile as this program writes it, and any text of the same plain shape (white space,
// keys in any order, null records, unknown members holding a plain value), read straight
// into the records: strings are decoded once, into the record's own text. Anything else
// (comments, trailing commas, fractions and exponents, nested unknown members, numbers out
// of range, odd escapes, an error of any kind) is left to RecordReader, which is the
// authority on what a profile is and words every error; this reader only answers "not
// mine", so what it accepts, RecordReader accepts with the same records.
class PlainProfileReader {
 public:
  explicit PlainProfileReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  std::optional<std::vector<BookProgress>> read() {
    std::vector<BookProgress> records;
    space();
    if (literal("null")) return finished() ? std::optional(std::move(records)) : std::nullopt;
    if (!take('[')) return std::nullopt;
    space();
    if (!take(']')) {
      do {
        space();
        if (literal("null")) {
          space();
          continue;
        }
        if (!record(records.emplace_back())) return std::nullopt;
        space();
      } while (take(','));
      if (!take(']')) return std::nullopt;
    }
    if (!finished()) return std::nullopt;
    return records;
  }

 private:
  bool record(BookProgress& r) {
    if (!take('{')) return false;
    space();
    if (take('}')) return true;
    do {
      space();
      Member member;
      if (!take('"') || !key(member)) return false;
      space();
      if (!take(':')) return false;
      space();
      bool ok;
      if (auto* field = TextMember(r, member))
        ok = text(*field);
      else if (int* number = IntegerMember(r, member))
        ok = integer(*number);
      else
        ok = skip();
      if (!ok) return false;
      space();
    } while (take(','));
    return take('}');
  }

  // A key after its opening quote. Keys hold no escapes as a rule, and are then matched
  // where they stand.
  bool key(Member& member) {
    const char* start = p_;
    while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) ++p_;
    if (p_ != end_ && *p_ == '"') {
      member = MemberOf(std::string_view(start, size_t(p_++ - start)));
      return true;
    }
    p_ = start;
    std::string decoded;
    if (!string(decoded)) return false;
    member = MemberOf(decoded);
    return true;
  }

  bool text(std::optional<std::string>& out) {
    if (literal("null")) {
      out.reset();
      return true;
    }
    return take('"') && string(out.emplace());
  }

  // A plain value of a member the record does not have.
  bool skip() {
    if (literal("null") || literal("true") || literal("false")) return true;
    if (take('"')) {
      std::string ignored;
      return string(ignored);
    }
    int ignored = 0;
    return integer(ignored);
  }

  // An integer in the int range, without fraction or exponent.
  bool integer(int& out) {
    const bool minus = take('-');
    const char* digits = p_;
    int64_t value = 0;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9' && p_ - digits < 11) value = value * 10 + (*p_++ - '0');
    const ptrdiff_t count = p_ - digits;
    if (count == 0 || count > 10 || (count > 1 && *digits == '0')) return false;
    if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E' || (*p_ >= '0' && *p_ <= '9'))) return false;
    if (minus) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    out = int(value);
    return true;
  }

  // The rest of a string after its opening quote, decoded into `out`.
  bool string(std::string& out) {
    out.clear();
    for (;;) {
      const char* run = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) ++p_;
      out.append(run, size_t(p_ - run));
      if (p_ == end_) return false;
      const char c = *p_++;
      if (c == '"') return true;
      if (c != '\\' || p_ == end_) return false;  // a control character: not plain
      const char e = *p_++;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDFFF) {
            uint32_t low;
            if (cp > 0xDBFF || !take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
              return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          utf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  bool hex4(uint32_t& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      const int v = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
      if (v < 0) return false;
      out = out << 4 | uint32_t(v);
    }
    return true;
  }

  static void utf8(std::string& out, uint32_t cp) {
    char bytes[4];
    size_t n = 0;
    if (cp < 0x80) {
      bytes[n++] = char(cp);
    } else if (cp < 0x800) {
      bytes[n++] = char(0xC0 | (cp >> 6));
      bytes[n++] = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      bytes[n++] = char(0xE0 | (cp >> 12));
      bytes[n++] = char(0x80 | ((cp >> 6) & 0x3F));
      bytes[n++] = char(0x80 | (cp & 0x3F));
    } else {
      bytes[n++] = char(0xF0 | (cp >> 18));
      bytes[n++] = char(0x80 | ((cp >> 12) & 0x3F));
      bytes[n++] = char(0x80 | ((cp >> 6) & 0x3F));
      bytes[n++] = char(0x80 | (cp & 0x3F));
    }
    out.append(bytes, n);
  }

  void space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool take(char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  bool literal(std::string_view word) {
    if (size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }
  bool finished() {
    space();
    return p_ == end_;
  }

  const char* p_;
  const char* end_;
};

// The parse of the profile reader: the engine's flags (comments and trailing commas are
// allowed in every JSON file we read), in place, and recursive. The engine parses
// iteratively so that deep nesting cannot overflow the stack; here the reader refuses any
// nesting past its own small limit before the parser descends, and the recursive parser
// is the faster of the two.
constexpr unsigned kRecordParseFlags =
    (engine::Json::kParseFlags & ~unsigned(rapidjson::kParseIterativeFlag)) | rapidjson::kParseInsituFlag;

}  // namespace

std::optional<std::vector<BookProgress>> ProfileFile::Read(std::string_view text, std::string* error) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (auto records = PlainProfileReader(text).read()) return records;
  // One copy of the whole text for the parse to unescape in, instead of one per string.
  // The copy ends in a NUL byte, where the parser stops just as it does at a NUL inside
  // the text (a string cannot hold one unescaped).
  std::string buffer(text);
  RecordReader handler;
  rapidjson::Reader reader;
  rapidjson::InsituStringStream stream(buffer.data());
  if (reader.Parse<kRecordParseFlags>(stream, handler)) return std::move(handler.records);
  if (error) {
    // The reader stops at the first value that is not what a profile holds, before it sees
    // whether the text is JSON at all: "{broken" is a damaged file, not an object.
    rapidjson::BaseReaderHandler<> anything;
    rapidjson::Reader syntax;
    rapidjson::MemoryStream again(text.data(), text.size());
    const bool isJson = handler.error.empty() || syntax.Parse<engine::Json::kParseFlags>(again, anything);
    if (!handler.error.empty() && isJson) {
      *error = handler.error;
    } else {
      // A fault of the text itself: the engine's parser words it with line and column.
      rapidjson::Document doc;
      std::string message;
      engine::Json::Parse(text, doc, "profile", &message);
      *error = message.empty()
                   ? std::string("profile: ") + rapidjson::GetParseError_En(reader.GetParseErrorCode())
                   : message;
    }
  }
  return std::nullopt;
}

}  // namespace hikaya
