#pragma once
// The JSON the remote services send to hikaya-server and read back.

#include <rapidjson/document.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "engine/services/cloud_database.h"
#include "engine/services/cloud_storage.h"

namespace engine {

class RemoteJson {
 public:
  // {"key": "text", ...}
  static std::string Object(std::initializer_list<std::pair<const char*, std::string>> members);
  // Strict JSON (an answer is no hand-written file); false unless it is an object.
  static bool Parse(const std::string& text, rapidjson::Document& doc);

  // The body of an upload: content type, custom items and the content in base64.
  static std::string Upload(const StorageMetadata& metadata, const std::string& bytes);
  // Metadata as the server reports it; false when an item is missing or of the wrong kind.
  static bool ReadMetadata(const rapidjson::Value& object, StorageMetadata& out);

  // {"value": ...} for a write into the tree.
  static std::string TreeWrite(const DatabaseValue& value);
  // A leaf value of the tree; nothing for JSON that is no such value.
  static std::optional<DatabaseValue> ToValue(const rapidjson::Value& value);
};

}  // namespace engine
