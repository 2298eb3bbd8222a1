/*
 * Turns text into RapidJSON documents and reads typed values out of them, reporting problems
 * through a bool or null result and an optional error text. Parse translates the parser's byte
 * offset into a line and column. The member readers all look up through findMember, and the scalar
 * ones convert through As, so the conversion rules are the same for members and for single values.
 * Nothing is shared between calls.
 */
#include "engine/platform/json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/platform/file_io.h"

namespace engine {

namespace {

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// bool has to be tested before the integral case, because std::is_integral_v<bool> is true as
// well.
template <class T>
const char* wantedName() {
  if constexpr (std::is_same_v<T, bool>)
    return "a boolean";
  else if constexpr (std::is_same_v<T, std::string>)
    return "a string";
  else if constexpr (std::is_integral_v<T>)
    return "an integer";
  else
    return "a number";
}

// Accepts a number only if it is whole and fits I, and leaves `out` alone otherwise. For int, 3
// and 3.0 both give 3, while 3.5 and 3000000000 are refused.
template <class I>
bool asInteger(const rapidjson::Value& v, I& out) {
  if (!v.IsNumber()) return false;
  if (v.IsInt64()) {
    int64_t i = v.GetInt64();
    if (i < int64_t(std::numeric_limits<I>::min()) || i > int64_t(std::numeric_limits<I>::max()))
      return false;
    out = I(i);
    return true;
  }
  if (v.IsDouble()) {
    // For int64_t the upper limit itself rounds up to 2^63 as a double, so comparing with it alone
    // would let 2^63 through and the cast would overflow; hence the separate >= test.
    double d = v.GetDouble();
    // 2^63 is the first double past int64; the range checks below are exact from there down.
    if (std::floor(d) != d || d < double(std::numeric_limits<I>::min()) || d >= 9223372036854775808.0 ||
        d > double(std::numeric_limits<I>::max()))
      return false;
    out = I(d);
    return true;
  }
  return false;  // an unsigned 64-bit value beyond int64
}

// Null has two causes, which `missing` tells apart: true when the object lacks the member, false
// when `object` is not an object at all. GetOptional forgives only the first. The key is wrapped
// without a copy, which is enough for the lookup.
const rapidjson::Value* findMember(const rapidjson::Value& object, std::string_view member,
                                   std::string* error, bool& missing) {
  missing = false;
  if (!object.IsObject()) {
    setError(error, std::string("expected an object, not ") + Json::KindName(object));
    return nullptr;
  }
  auto it = object.FindMember(rapidjson::Value(rapidjson::StringRef(member.data(), member.size())));
  if (it == object.MemberEnd()) {
    missing = true;
    setError(error, "member '" + std::string(member) + "' is missing");
    return nullptr;
  }
  return &it->value;
}

}  // namespace

const char* Json::KindName(const rapidjson::Value& value) {
  switch (value.GetType()) {
    case rapidjson::kNullType:
      return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
      return "a boolean";
    case rapidjson::kObjectType:
      return "an object";
    case rapidjson::kArrayType:
      return "an array";
    case rapidjson::kStringType:
      return "a string";
    case rapidjson::kNumberType:
      return "a number";
  }
  return "?";
}

bool Json::Parse(std::string_view text, rapidjson::Document& doc, std::string_view sourceName,
                 std::string* error) {
  doc.Parse<kParseFlags>(text.data(), text.size());
  if (!doc.HasParseError()) return true;
  // Clamped so that the counting loop below cannot index past the text.
  size_t offset = std::min(doc.GetErrorOffset(), text.size());
  // The parser takes a NUL byte for the end of the text ("The document is empty" for a file
  // that starts with one); a NUL where it stopped says what is really wrong.
  const size_t nul = text.find('\0');
  const bool atNul = nul != std::string_view::npos && nul <= offset;
  if (atNul) offset = nul;
  int line = 1, column = 1;
  // Walks the bytes before the error, so the result names the character at the offset. For "{", a
  // line break, two spaces and a bad "x", the offset is 4 and the position comes out as 2:3. A
  // two-byte character moves the column by one.
  for (size_t i = 0; i < offset; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {  // continuation bytes belong to the character before
      ++column;
    }
  }
  setError(error, std::string(sourceName) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                      (atNul ? "a NUL byte: this is not a text file, or it was damaged"
                             : rapidjson::GetParseError_En(doc.GetParseError())));
  return false;
}

// The path doubles as the source name in parse errors. If reading fails, `doc` is not touched and
// the error is the one ReadFile wrote.
bool Json::ParseFile(const std::string& path, rapidjson::Document& doc, std::string* error) {
  auto text = FileIO::ReadFile(path, error);
  if (!text) return false;
  return Parse(*text, doc, path, error);
}

std::string Json::Write(const rapidjson::Value& value, bool pretty) {
  rapidjson::StringBuffer buffer;
  if (pretty) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    value.Accept(writer);
  } else {
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
  }
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Each branch checks before it assigns, so a refused value leaves `out` unchanged. Kinds are not
// converted into each other: 0 is no boolean and "3" is no number. As in wantedName, bool must
// come before the integral branch.
template <class T>
bool Json::As(const rapidjson::Value& v, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.IsBool()) return false;
    out = v.GetBool();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.IsString()) return false;
    // The explicit length keeps a string whole when it contains an escaped NUL.
    out.assign(v.GetString(), v.GetStringLength());
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return asInteger(v, out);
  } else {
    // A number beyond the type's range would become infinite, and one infinity in a layout
    // or a curl spreads NaN through everything computed from it.
    if (!v.IsNumber()) return false;
    // The limit is that of T: 1e39 is refused for float but accepted for double.
    const double d = v.GetDouble();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<T>::max())) return false;
    out = T(d);
    return true;
  }
}

template <class T>
bool Json::Get(const rapidjson::Value& object, std::string_view member, T& out, std::string* error) {
  bool missing;
  const rapidjson::Value* v = findMember(object, member, error, missing);
  if (!v) return false;
  if (As(*v, out)) return true;
  std::string what = std::string(wantedName<T>());
  // A number that As refused has the right kind but the wrong value, so the text shows the value:
  // reading 3000000000 as int says "must be an integer in range, not 3000000000". Other mismatches
  // name the kind found.
  if (!std::is_same_v<T, bool> && !std::is_same_v<T, std::string> && v->IsNumber())
    setError(error, "member '" + std::string(member) + "' must be " + what + " in range, not " + Write(*v));
  else
    setError(error, "member '" + std::string(member) + "' must be " + what + ", not " + KindName(*v));
  return false;
}

template <class T>
bool Json::GetOptional(const rapidjson::Value& object, std::string_view member, T& out, std::string* error) {
  bool missing;
  const rapidjson::Value* v = findMember(object, member, error, missing);
  // The order matters: findMember returns null for a missing member too, so absence has to be
  // accepted before the null pointer is treated as a failure.
  if (missing) return true;
  if (!v) return false;
  if (v->IsNull()) return true;
  // Looks the member up a second time so that conversion and error wording stay in Get alone.
  return Get(object, member, out, error);
}

// The pointer refers into `object` and is valid only while that value lives unchanged. A null
// member is an error here, unlike in GetOptional.
const rapidjson::Value* Json::GetArray(const rapidjson::Value& object, std::string_view member,
                                       std::string* error) {
  bool missing;
  const rapidjson::Value* v = findMember(object, member, error, missing);
  if (!v) return nullptr;
  if (v->IsArray()) return v;
  setError(error, "member '" + std::string(member) + "' must be an array, not " + KindName(*v));
  return nullptr;
}

const rapidjson::Value* Json::GetObject(const rapidjson::Value& object, std::string_view member,
                                        std::string* error) {
  bool missing;
  const rapidjson::Value* v = findMember(object, member, error, missing);
  if (!v) return nullptr;
  if (v->IsObject()) return v;
  setError(error, "member '" + std::string(member) + "' must be an object, not " + KindName(*v));
  return nullptr;
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated here. Supporting another T needs a line below and a branch in As and wantedName
// that suits it.
#define HIKAYA_JSON_INSTANTIATE(T)                                                         \
  template bool Json::As<T>(const rapidjson::Value&, T&);                                  \
  template bool Json::Get<T>(const rapidjson::Value&, std::string_view, T&, std::string*); \
  template bool Json::GetOptional<T>(const rapidjson::Value&, std::string_view, T&, std::string*);
HIKAYA_JSON_INSTANTIATE(bool)
HIKAYA_JSON_INSTANTIATE(int)
HIKAYA_JSON_INSTANTIATE(int64_t)
HIKAYA_JSON_INSTANTIATE(float)
HIKAYA_JSON_INSTANTIATE(double)
HIKAYA_JSON_INSTANTIATE(std::string)
#undef HIKAYA_JSON_INSTANTIATE

}  // namespace engine
