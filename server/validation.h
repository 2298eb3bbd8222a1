#pragma once
// What the server accepts as names and paths. Everything that comes from a request is
// checked here before it reaches a query, and reaches it only as a bound parameter.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hikaya_server {

// Each check answers the empty text for a usable value, otherwise what is wrong with it,
// in words a client can show.
std::string CheckAccountName(std::string_view name);
// Storage objects: 1 to 1024 bytes of UTF-8 without control characters, backslashes, empty,
// "." or ".." parts between "/".
std::string CheckObjectName(std::string_view name);
// One node name of the database tree: 1 to 768 bytes of UTF-8 without ".", "$", "#", "[",
// "]", "/" or control characters.
std::string CheckSegment(std::string_view segment);

bool IsValidUtf8(std::string_view text);

// "%XX" escapes decoded; nothing for a malformed escape. "+" stays "+".
std::optional<std::string> PercentDecode(std::string_view text);
// A raw path of segments separated by "/", each percent-decoded and checked. Empty text
// is the root. Sets `error` and answers nothing when a segment is refused.
std::optional<std::vector<std::string>> ParseTreePath(std::string_view raw, std::string& error);
std::string JoinPath(const std::vector<std::string>& segments);

// Who may use what: an account's own storage objects are those named after its user id
// ("<id>.json", "<id>/..."), its own places in the tree those below "ratings/<book>/<id>"
// and "users/<id>".
bool OwnsObject(std::string_view userId, std::string_view objectName);
bool OwnsTreePath(std::string_view userId, const std::vector<std::string>& segments);

}  // namespace hikaya_server
