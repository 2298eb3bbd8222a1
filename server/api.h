#pragma once
// The HTTP JSON interface of hikaya-server.
//
//   GET    /health                   200 {"status":"ok"} when the database answers, else 503
//   POST   /v1/signin                {"account","pairingCode"} -> {"serverAuthCode","userId","displayName"}
//   POST   /v1/token                 {"serverAuthCode"} -> {"token","expiresIn","user":{...}}
//   POST   /v1/signout               revokes the bearer token
//   GET    /v1/me                    the bearer's user
//   PUT    /v1/storage/NAME          {"contentType","customMetadata":{},"contentBase64"} -> metadata
//   GET    /v1/storage/NAME          metadata and "contentBase64"
//   GET    /v1/metadata/NAME         metadata
//   DELETE /v1/storage/NAME
//   PUT    /v1/tree/PATH             {"value": null | bool | number | text}
//   GET    /v1/tree/PATH             {"leaves":[{"path":[...],"value":...}]}, paths relative to PATH
//   POST   /admin/accounts           {"name","displayName"?} -> {"name","userId","pairingCode"}
//   GET    /admin/tree/PATH          like /v1/tree, over every account
//
// Everything under /v1 except sign-in and token takes "Authorization: Bearer TOKEN"; the
// admin endpoints take the admin token the same way. NAME and PATH are percent-encoded.
// Every refusal is {"error": "..."} with its status. Nothing keeps state between
// requests: any instance on the same database answers any request.

#include <optional>
#include <string>

#include "server/pg_pool.h"
#include "server/server_config.h"

namespace httplib {
class Server;
}

namespace hikaya_server {

struct NewAccount {
  std::string name, displayName, userId, pairingCode;
};

class Api {
 public:
  Api(PgPool& pool, ServerConfig config) : pool_(pool), config_(std::move(config)) {}
  void Register(httplib::Server& server);

  // Creates an account and its pairing code (shown once, stored only as a hash). Sets
  // `error` and `status` (400 bad name, 409 taken) on refusal.
  static std::optional<NewAccount> CreateAccount(PgPool& pool, const std::string& name,
                                                 const std::string& displayName, std::string& error,
                                                 int& status);

 private:
  PgPool& pool_;
  ServerConfig config_;
};

}  // namespace hikaya_server
