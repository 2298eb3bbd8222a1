#include "src/books/book_progress.h"

#include <rapidjson/document.h>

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

void AppendText(std::string& out, const std::optional<std::string>& text) {
  out += text ? ProfileFile::Quote(*text) : "null";
}

std::string Where(size_t index, const char* member) {
  return "record " + std::to_string(index) + ": member '" + member + "'";
}

bool ReadText(const rapidjson::Value& value, size_t index, const char* member,
              std::optional<std::string>& out, std::string& error) {
  if (value.IsNull()) {
    out.reset();
    return true;
  }
  if (!value.IsString()) {
    error = Where(index, member) + " must be a string or null, not " + engine::Json::KindName(value);
    return false;
  }
  out = std::string(value.GetString(), value.GetStringLength());
  return true;
}

bool ReadInt(const rapidjson::Value& value, size_t index, const char* member, int& out, std::string& error) {
  int64_t wide = 0;
  if (!engine::Json::As<int64_t>(value, wide)) {
    error = Where(index, member) + " must be an integer, not " + engine::Json::KindName(value);
    return false;
  }
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
    error = Where(index, member) + " is outside the integer range";
    return false;
  }
  out = int(wide);
  return true;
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
  std::string out = "\"";
  size_t i = 0;
  while (i < utf8.size()) {
    const uint32_t cp = NextCodePoint(utf8, i);
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += char(cp);
    } else if (cp >= 32 && cp <= 126) {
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
  return out;
}

std::string ProfileFile::Write(const std::vector<BookProgress>& records) {
  std::string out = "[";
  for (size_t i = 0; i < records.size(); ++i) {
    const BookProgress& r = records[i];
    if (i) out += ',';
    out += "{\"name\":";
    AppendText(out, r.name);
    out += ",\"pageCount\":" + std::to_string(r.pageCount);
    out += ",\"currentPage\":" + std::to_string(r.currentPage);
    out += ",\"readPageCount\":" + std::to_string(r.readPageCount);
    out += ",\"language\":";
    AppendText(out, r.language);
    out += ",\"reviewStars\":" + std::to_string(r.reviewStars);
    out += '}';
  }
  out += ']';
  return out;
}

std::optional<std::vector<BookProgress>> ProfileFile::Read(std::string_view text, std::string* error) {
  std::string message;
  auto fail = [&](std::string why) -> std::optional<std::vector<BookProgress>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  rapidjson::Document doc;
  if (!engine::Json::Parse(text, doc, "profile", &message)) return fail(message);
  std::vector<BookProgress> records;
  if (doc.IsNull()) return records;
  if (!doc.IsArray())
    return fail(std::string("a profile must be an array of records, not ") + engine::Json::KindName(doc));

  for (rapidjson::SizeType index = 0; index < doc.Size(); ++index) {
    const rapidjson::Value& element = doc[index];
    if (element.IsNull()) continue;
    if (!element.IsObject())
      return fail("record " + std::to_string(index) + " must be an object, not " +
                  engine::Json::KindName(element));
    BookProgress r;
    for (auto& member : element.GetObject()) {
      const std::string_view key(member.name.GetString(), member.name.GetStringLength());
      const rapidjson::Value& v = member.value;
      bool ok = true;
      if (key == "name")
        ok = ReadText(v, index, "name", r.name, message);
      else if (key == "pageCount")
        ok = ReadInt(v, index, "pageCount", r.pageCount, message);
      else if (key == "currentPage")
        ok = ReadInt(v, index, "currentPage", r.currentPage, message);
      else if (key == "readPageCount")
        ok = ReadInt(v, index, "readPageCount", r.readPageCount, message);
      else if (key == "language")
        ok = ReadText(v, index, "language", r.language, message);
      else if (key == "reviewStars")
        ok = ReadInt(v, index, "reviewStars", r.reviewStars, message);
      if (!ok) return fail(message);
    }
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace hikaya
