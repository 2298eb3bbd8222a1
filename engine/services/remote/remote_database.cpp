/*
 * Reads and writes a tree of values on a server over HTTP. Set and Get build the whole request on
 * the caller's thread, with the token of that moment, then send it from the worker through
 * RunOnWorker. Set sends one value; Get receives a flat list of leaves and rebuilds the tree from
 * it with Node. Without a token both fail at once and nothing is queued.
 */
#include <rapidjson/document.h>

#include <cmath>
#include <map>

#include "engine/platform/json.h"
#include "engine/services/local/local_task.h"
#include "engine/services/remote/remote_json.h"
#include "engine/services/remote/remote_request.h"
#include "engine/services/remote/remote_services.h"

namespace engine {

namespace {

std::string treeUrl(const RemoteSession& session, const std::vector<std::string>& path) {
  std::string url = session.baseUrl() + "/v1/tree/";
  // Segments are escaped one by one and then joined, so the slashes added here stay separators. An
  // empty path leaves the URL at the root of the tree.
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) url += '/';
    url += RemoteRequest::Escape(path[i]);
  }
  return url;
}

// The server lists the leaves below a path; the snapshot is the tree they make.
struct Node {
  std::optional<DatabaseValue> value;
  std::map<std::string, Node> children;  // byte order, as snapshots report them

  DataSnapshot snapshot(const std::string& key) const {
    DataSnapshot s;
    s.key = key;
    s.exists = true;
    // A node that has children reports only those; a value set on it as well is left out.
    if (value && children.empty()) s.value = *value;
    for (const auto& [childKey, child] : children) s.children.push_back(child.snapshot(childKey));
    return s;
  }
};

}  // namespace

RemoteCloudDatabase::RemoteCloudDatabase(WorkerQueue& worker, ServiceFaults& faults, RemoteSession& session)
    : worker_(worker), faults_(faults), session_(session) {}

Task<> RemoteCloudDatabase::Set(const std::vector<std::string>& path, DatabaseValue value) {
  const std::string token = session_.token();
  if (token.empty()) return Task<>::FromError("not signed in to the server");
  // Infinities and NaN have no form in JSON, so they are refused before a request is made.
  if (auto* d = std::get_if<double>(&value); d && !std::isfinite(*d))
    return Task<>::FromError("the database stores finite numbers only");
  RemoteRequest r;
  r.method = "PUT";
  r.url = treeUrl(session_, path);
  r.bearer = token;
  r.timeout = session_.timeout();
  r.body = RemoteJson::TreeWrite(value);
  // Writing the empty value counts as a removal, so planned faults can tell it from an ordinary
  // set.
  const char* operation = std::holds_alternative<std::monostate>(value) ? "database.remove" : "database.set";
  return RunOnWorker<std::monostate>(worker_, faults_, operation,
                                     [this, r](std::monostate&, std::string& error) {
                                       HttpResponse response = session_.Send(r);
                                       // The error is copied even on success, which does no harm:
                                       // RunOnWorker reads it only when the work returns false.
                                       error = response.error;
                                       return response.ok();
                                     });
}

Task<DataSnapshot> RemoteCloudDatabase::Get(const std::vector<std::string>& path) {
  const std::string token = session_.token();
  if (token.empty()) return Task<DataSnapshot>::FromError("not signed in to the server");
  RemoteRequest r;
  r.url = treeUrl(session_, path);
  r.bearer = token;
  r.timeout = session_.timeout();
  const std::string key = path.empty() ? std::string() : path.back();
  return RunOnWorker<DataSnapshot>(
      worker_, faults_, "database.get", [this, r, key](DataSnapshot& out, std::string& error) {
        HttpResponse response = session_.Send(r);
        if (!response.ok()) {
          error = response.error;
          return false;
        }
        rapidjson::Document doc;
        const rapidjson::Value* leaves = nullptr;
        if (!RemoteJson::Parse(response.body, doc) || !(leaves = Json::GetArray(doc, "leaves"))) {
          error = "the server's answer from the database is not understood";
          return false;
        }
        Node root;
        for (const auto& leaf : leaves->GetArray()) {
          const rapidjson::Value* segments = leaf.IsObject() ? Json::GetArray(leaf, "path") : nullptr;
          std::optional<DatabaseValue> value =
              leaf.IsObject() && leaf.HasMember("value") ? RemoteJson::ToValue(leaf["value"]) : std::nullopt;
          // One leaf that cannot be read fails the whole call, so a caller never gets part of a
          // tree.
          if (!segments || !value) {
            error = "the server's answer from the database is not understood";
            return false;
          }
          // Leaf paths start at the requested path. Leaves ["a","b"] = 1 and ["a","c"] = 2 make
          // one child "a" with children "b" and "c"; an empty leaf path puts the value on the root
          // itself.
          Node* node = &root;
          for (const auto& s : segments->GetArray()) {
            if (!s.IsString()) {
              error = "the server's answer from the database is not understood";
              return false;
            }
            // Creates the levels that are missing and reuses those an earlier leaf made.
            node = &node->children[s.GetString()];
          }
          node->value = std::move(value);
        }
        // No leaves means nothing is stored there. This is a success, but it must not go through
        // Node::snapshot, which marks what it builds as existing.
        if (leaves->Empty()) {
          out = DataSnapshot{};
          out.key = key;
          return true;
        }
        out = root.snapshot(key);
        return true;
      });
}

}  // namespace engine
