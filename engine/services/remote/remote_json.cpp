/*
 * Writes and reads the JSON bodies that the remote clients exchange with the server. The writers
 * stream into a rapidjson buffer and return its text. The readers take an already parsed value and
 * copy out what they need, so a caller runs Parse first and passes the document on. Nothing is
 * kept between calls.
 */
#include "engine/services/remote/remote_json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

#include "engine/platform/crypto.h"
#include "engine/platform/json.h"

namespace engine {

namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
// The length is passed along, so a string with a zero byte inside is written whole instead of
// ending there.
void text(Writer& w, const std::string& s) { w.String(s.c_str(), rapidjson::SizeType(s.size())); }
}  // namespace

std::string RemoteJson::Object(std::initializer_list<std::pair<const char*, std::string>> members) {
  rapidjson::StringBuffer out;
  Writer w(out);
  w.StartObject();
  for (const auto& [key, value] : members) {
    w.Key(key);
    text(w, value);
  }
  w.EndObject();
  return out.GetString();
}

bool RemoteJson::Parse(const std::string& text, rapidjson::Document& doc) {
  // The iterative parser keeps its stack on the heap, so a deeply nested answer cannot exhaust the
  // thread's call stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
  return !doc.HasParseError() && doc.IsObject();
}

std::string RemoteJson::Upload(const StorageMetadata& metadata, const std::string& bytes) {
  rapidjson::StringBuffer out;
  Writer w(out);
  w.StartObject();
  w.Key("contentType");
  text(w, metadata.contentType.empty() ? std::string("application/octet-stream") : metadata.contentType);
  w.Key("customMetadata");
  w.StartObject();
  for (const auto& [key, value] : metadata.customMetadata) {
    w.Key(key.c_str(), rapidjson::SizeType(key.size()));
    text(w, value);
  }
  w.EndObject();
  w.Key("contentBase64");
  text(w, Base64::Encode(bytes));
  w.EndObject();
  return out.GetString();
}

bool RemoteJson::ReadMetadata(const rapidjson::Value& object, StorageMetadata& out) {
  // Cleared first so that nothing from an earlier use survives. After a false return `out` may be
  // partly filled and must not be used.
  out = StorageMetadata{};
  if (!Json::Get(object, "name", out.name) || !Json::Get(object, "contentType", out.contentType) ||
      !Json::Get(object, "sizeBytes", out.sizeBytes) || !Json::Get(object, "md5Hash", out.md5Hash) ||
      !Json::Get(object, "updated", out.updated))
    return false;
  // Custom items are optional: a missing object still gives true, and an item that is not a string
  // is skipped.
  if (const rapidjson::Value* custom = Json::GetObject(object, "customMetadata"))
    for (auto it = custom->MemberBegin(); it != custom->MemberEnd(); ++it)
      if (it->value.IsString()) out.customMetadata[it->name.GetString()] = it->value.GetString();
  return true;
}

std::string RemoteJson::TreeWrite(const DatabaseValue& value) {
  rapidjson::StringBuffer out;
  Writer w(out);
  w.StartObject();
  w.Key("value");
  // JSON has no form for NaN or infinity, and rapidjson's writer refuses them, which would leave
  // the key without a value; they are written as null.
  if (std::holds_alternative<std::monostate>(value))
    w.Null();
  else if (auto* b = std::get_if<bool>(&value))
    w.Bool(*b);
  else if (auto* i = std::get_if<int64_t>(&value))
    w.Int64(*i);
  else if (auto* d = std::get_if<double>(&value))
    std::isfinite(*d) ? w.Double(*d) : w.Null();
  else
    text(w, std::get<std::string>(value));
  w.EndObject();
  return out.GetString();
}

std::optional<DatabaseValue> RemoteJson::ToValue(const rapidjson::Value& value) {
  if (value.IsBool()) return DatabaseValue(value.GetBool());
  // The order matters because IsNumber is true for integers too. 5 becomes an int64_t, while 5.0
  // and 9223372036854775808, one past the int64_t range, become doubles.
  if (value.IsInt64()) return DatabaseValue(int64_t(value.GetInt64()));
  if (value.IsNumber()) return DatabaseValue(value.GetDouble());
  if (value.IsString()) return DatabaseValue(std::string(value.GetString(), value.GetStringLength()));
  return std::nullopt;
}

}  // namespace engine
