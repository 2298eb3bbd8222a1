/*
 * Decides which names, paths and ids are acceptable and turns a raw tree path into its segments.
 * The checks answer an empty string or a reason, and test the length before scanning the bytes.
 * ParseTreePath splits at the raw slashes, decodes each part and passes the result to
 * CheckSegment, so the rules apply to decoded text. The ownership tests compare ids only and
 * expect names and segments that were checked before. No state is kept between calls.
 */
#include "server/validation.h"

namespace hikaya_server {

// Walks the text one sequence at a time: the lead byte gives the number of continuation bytes and
// the first bits, and each continuation byte adds six more. C3 A9 starts with 3 and becomes 3 * 64
// + 0x29 = 0xE9. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra;
    unsigned int codepoint;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      codepoint = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      codepoint = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      codepoint = c & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence must exist: a two-byte lead at index 4 of a 5-byte text gives
    // 4 + 1 >= 5 and is refused before anything past the end is read.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codepoint = (codepoint << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF would let two spellings name
    // one thing, or name nothing a client can show.
    static const unsigned int kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // kMinimum is indexed by the count of continuation bytes. C0 AF decodes to 0x2F, a slash, but
    // two bytes must reach at least 0x80, so it is refused.
    if (codepoint < kMinimum[extra] || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

namespace {
bool hasControl(std::string_view text) {
  // The bytes must be unsigned: as signed char, those of non-ASCII letters would be negative and
  // count as below 32.
  for (unsigned char c : text)
    if (c < 32 || c == 127) return true;
  return false;
}
}  // namespace

std::string CheckAccountName(std::string_view name) {
  if (name.empty()) return "the account name is empty";
  if (name.size() > 64) return "the account name is longer than 64 bytes";
  if (!IsValidUtf8(name)) return "the account name is not UTF-8";
  if (hasControl(name)) return "the account name holds a control character";
  if (name.front() == ' ' || name.back() == ' ') return "the account name starts or ends with a space";
  return {};
}

std::string CheckObjectName(std::string_view name) {
  if (name.empty()) return "an object needs a name";
  if (name.size() > 1024) return "object names are at most 1024 bytes";
  if (!IsValidUtf8(name)) return "object names are UTF-8";
  if (hasControl(name)) return "object names may not hold control characters";
  if (name.find('\\') != std::string_view::npos) return "object names may not hold a backslash";
  size_t start = 0;
  while (true) {
    size_t slash = name.find('/', start);
    std::string_view part = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
    // A leading, trailing or doubled slash shows up as an empty part, so "/a", "a/" and "a//b" are
    // all refused.
    if (part.empty() || part == "." || part == "..")
      return "object names may not hold empty, \".\" or \"..\" parts between slashes";
    if (slash == std::string_view::npos) return {};
    start = slash + 1;
  }
}

std::string CheckSegment(std::string_view segment) {
  if (segment.empty()) return "an empty path segment";
  if (segment.size() > 768) return "a path segment longer than 768 bytes";
  if (!IsValidUtf8(segment)) return "a path segment that is not UTF-8";
  if (hasControl(segment)) return "a path segment with a control character";
  // The slash is listed because a segment arrives decoded: "a%2Fb" was one part in the raw path
  // and would otherwise become two levels once joined.
  for (char c : segment)
    if (c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/')
      return "the path segment \"" + std::string(segment) + "\" holds '" + std::string(1, c) +
             "', which may not appear in a node name";
  return {};
}

std::optional<std::string> PercentDecode(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must be there: "%4" gives 0 + 2 >= 2 and is refused, while "%41" passes.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = digit(text[i + 1]), lo = digit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, a slash. The result can be any byte, NUL included, so the
    // caller has to check the decoded text.
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

std::optional<std::vector<std::string>> ParseTreePath(std::string_view raw, std::string& error) {
  std::vector<std::string> segments;
  // The root is an empty list, not a failure. A lone "/" is not the root: its first part is empty
  // and CheckSegment refuses it.
  if (raw.empty()) return segments;
  size_t start = 0;
  while (true) {
    size_t slash = raw.find('/', start);
    std::string_view part = raw.substr(start, slash == std::string_view::npos ? raw.npos : slash - start);
    std::optional<std::string> decoded = PercentDecode(part);
    if (!decoded) {
      error = "the path holds a malformed %-escape";
      return std::nullopt;
    }
    if (std::string problem = CheckSegment(*decoded); !problem.empty()) {
      error = "invalid database path: " + problem;
      return std::nullopt;
    }
    segments.push_back(std::move(*decoded));
    if (slash == std::string_view::npos) return segments;
    start = slash + 1;
  }
}

// Joins decoded segments without escaping them again, so the result is not a raw path to give back
// to ParseTreePath. The root gives empty text.
std::string JoinPath(const std::vector<std::string>& segments) {
  std::string out;
  for (const auto& s : segments) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

// The character after the id must end it, otherwise user "ab" would own "abc.json". The size test
// ensures that this character exists.
bool OwnsObject(std::string_view userId, std::string_view objectName) {
  if (userId.empty() || objectName.size() <= userId.size()) return false;
  if (objectName.substr(0, userId.size()) != userId) return false;
  char next = objectName[userId.size()];
  return next == '.' || next == '/';
}

// Anything below the id's place is owned too, but not the levels above it: "ratings/<book>" has
// two segments and "users" one, so both answer false.
bool OwnsTreePath(std::string_view userId, const std::vector<std::string>& segments) {
  if (userId.empty()) return false;
  if (segments.size() >= 3 && segments[0] == "ratings") return segments[2] == userId;
  if (segments.size() >= 2 && segments[0] == "users") return segments[1] == userId;
  return false;
}

}  // namespace hikaya_server
