/*
 * Serves accounts, stored objects and a tree of values as JSON over HTTP, with PostgreSQL holding
 * all the state. Register installs the routes; each handler runs inside one guard, and a check
 * that fails throws a Refusal, which the guard turns into a status and an error body. A client
 * trades its pairing code for a short-lived code at /v1/signin, trades that for a bearer token at
 * /v1/token, and sends the token with its storage and tree requests. The database holds only
 * digests of codes and tokens, so each lookup digests what the client sent.
 */
#include "server/api.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <map>
#include <vector>

#include "server/secrets.h"
#include "server/server_log.h"
#include "server/validation.h"

namespace hikaya_server {

namespace {

using Json = rapidjson::Writer<rapidjson::StringBuffer>;

// A refusal: the status and the message the client shows.
struct Refusal {
  int status;
  std::string message;
};

// The account behind a request. The ownership checks go by userId; displayName is only passed back
// to the client.
struct User {
  std::string userId, displayName;
};

void reply(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

// The message may quote names taken from the request. Going through the writer escapes them, so
// the error body stays valid JSON.
void refuse(httplib::Response& res, const Refusal& r) {
  rapidjson::StringBuffer out;
  Json w(out);
  w.StartObject();
  w.Key("error");
  w.String(r.message);
  w.EndObject();
  reply(res, r.status, out.GetString());
}

// Runs `write` on a fresh writer and returns the text. The callback has to write one complete
// value, with each object and array it starts also ended.
template <class F>
std::string json(F&& write) {
  rapidjson::StringBuffer out;
  Json w(out);
  write(w);
  return out.GetString();
}

// Throws a 400 unless the root is an object, so callers may use FindMember on the result without
// testing its type. An empty body is a parse error and is refused the same way.
rapidjson::Document parseBody(const httplib::Request& req) {
  rapidjson::Document doc;
  // Iterative: a body nested a million levels deep is refused, not a stack overflow.
  doc.Parse<rapidjson::kParseIterativeFlag>(req.body.c_str(), req.body.size());
  if (doc.HasParseError() || !doc.IsObject()) throw Refusal{400, "the request body is not a JSON object"};
  return doc;
}

// A missing member and a null one count as the same: a 400 when required, otherwise empty text. A
// member of another type is refused even when optional. An empty string that is present satisfies
// `required`, so callers check the content themselves.
std::string textMember(const rapidjson::Document& doc, const char* key, bool required = true) {
  auto it = doc.FindMember(key);
  if (it == doc.MemberEnd() || it->value.IsNull()) {
    if (required) throw Refusal{400, std::string("the request needs \"") + key + "\""};
    return {};
  }
  if (!it->value.IsString()) throw Refusal{400, std::string("\"") + key + "\" must be text"};
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

// The part of the request target after `prefix`, without the query: still percent-encoded.
std::string rawTail(const httplib::Request& req, const std::string& prefix) {
  // Only the length of `prefix` is used, without comparing it, so it must equal the literal start
  // of the route. With "/v1/storage/", the target /v1/storage/a%20b?x=1 gives a%20b. Without a
  // "?", find returns npos and substr keeps the whole target.
  std::string target = req.target.substr(0, req.target.find('?'));
  return target.size() >= prefix.size() ? target.substr(prefix.size()) : std::string();
}

// The name is decoded before it is checked, so the check sees the same bytes that later go into
// the query and the ownership test.
std::string objectName(const httplib::Request& req, const std::string& prefix) {
  std::optional<std::string> name = PercentDecode(rawTail(req, prefix));
  if (!name) throw Refusal{400, "the object name holds a malformed %-escape"};
  if (std::string problem = CheckObjectName(*name); !problem.empty()) throw Refusal{400, problem};
  return *name;
}

// Unlike objectName, this hands the tail on while it is still percent-encoded; ParseTreePath gives
// either the segments or the text for a 400.
std::vector<std::string> treePath(const httplib::Request& req, const std::string& prefix) {
  std::string error;
  auto segments = ParseTreePath(rawTail(req, prefix), error);
  if (!segments) throw Refusal{400, error};
  return *segments;
}

// Gives an empty string for a missing header, another scheme or a scheme with nothing after it.
// The scheme is compared byte for byte, so "bearer x" does not count. Callers must treat the empty
// result as no token at all.
std::string bearer(const httplib::Request& req) {
  const std::string header = req.get_header_value("Authorization");
  const std::string scheme = "Bearer ";
  if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0) return {};
  return header.substr(scheme.size());
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Rows of `tree` at or below a path: the path itself, and every path that starts with it
// and a "/". In byte order those lie between "P/" and "P0", as "0" follows "/".
constexpr const char* kSubtree = "(path = $1 OR (path >= $1 || '/' AND path < $1 || '0'))";

// `column` is pasted into the SQL text, not bound as a parameter, so pass only names written in
// the code. The quoted T and Z in the pattern are literal letters; the conversion to UTC is what
// makes the Z true.
std::string utcColumn(const char* column) {
  return std::string("to_char(") + column + " AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";
}

// Metadata columns, in the order writeMetadata reads them.
const std::string kMetadataColumns =
    "name, content_type, custom_metadata::text, size_bytes, md5, " + utcColumn("updated");

// Reads row 0 by position, so the order here and in kMetadataColumns must change together. The
// caller has already started the JSON object and made sure that there is a row.
void writeMetadata(Json& w, const Rows& rows) {
  w.Key("name");
  w.String(rows.text(0, 0));
  w.Key("contentType");
  w.String(rows.text(0, 1));
  w.Key("customMetadata");
  const std::string custom = rows.text(0, 2);
  // The column already holds JSON text. Written raw it nests as an object; String would send it as
  // one quoted text.
  w.RawValue(custom.c_str(), custom.size(), rapidjson::kObjectType);
  w.Key("sizeBytes");
  w.Int64(std::stoll(rows.text(0, 3)));
  w.Key("md5Hash");
  w.String(rows.text(0, 4));
  w.Key("updated");
  w.String(rows.text(0, 5));
}

// Turns the stored text back into the JSON type it had when the tree's PUT handler wrote it. The
// kinds "b", "i" and "d" must match that handler; anything else is sent as text.
void writeLeafValue(Json& w, const std::string& kind, const std::string& value) {
  if (kind == "b")
    w.Bool(value == "true");
  else if (kind == "i")
    w.Int64(std::stoll(value));
  else if (kind == "d")
    w.Double(std::stod(value));
  else
    w.String(value);
}

// Sends the rows as a flat list of leaves, each with its path relative to `base` as an array of
// segments. No rows give an empty "leaves" array.
std::string treeJson(const Rows& rows, const std::vector<std::string>& base) {
  const std::string prefix = JoinPath(base);
  return json([&](Json& w) {
    w.StartObject();
    w.Key("leaves");
    w.StartArray();
    for (int r = 0; r < rows.size(); ++r) {
      const std::string path = rows.text(r, 0);
      // Cuts off the base and the slash after it: with prefix "a/b", the path "a/b/c/d" leaves
      // "c/d". A leaf at the base itself leaves nothing and gets an empty path array. An empty
      // prefix has no slash to skip, so the cut is at 0.
      std::string rest =
          path.size() > prefix.size() ? path.substr(prefix.empty() ? 0 : prefix.size() + 1) : "";
      w.StartObject();
      w.Key("path");
      w.StartArray();
      size_t start = 0;
      // `rest` never changes, so the condition only skips the empty case and the break ends the
      // loop. For "c/d" the first pass writes "c" and moves start to 2; the second finds no slash,
      // writes "d" and stops.
      while (!rest.empty()) {
        size_t slash = rest.find('/', start);
        w.String(rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
      }
      w.EndArray();
      w.Key("value");
      writeLeafValue(w, rows.text(r, 1), rows.text(r, 2));
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  });
}

// The root needs its own query: with an empty path, kSubtree would look for paths that begin with
// a slash and miss the stored ones.
Rows readTree(Connection& c, const std::vector<std::string>& segments) {
  if (segments.empty()) return c.Exec("SELECT path, kind, value FROM tree ORDER BY path");
  return c.Exec(std::string("SELECT path, kind, value FROM tree WHERE ") + kSubtree + " ORDER BY path",
                {JoinPath(segments)});
}

// Tests length and alphabet before the text is sent to the database for decoding. "=" passes only
// in the last two places, which is 6 and 7 in a text of eight. Empty text passes, so an object may
// have no content.
bool base64Shaped(const std::string& text) {
  if (text.size() % 4 != 0) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool alpha =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (alpha) continue;
    if (c == '=' && i + 2 >= text.size()) continue;
    return false;
  }
  return true;
}

}  // namespace

// Failures come back as nullopt with `error` and `status` set instead of a thrown Refusal; on
// success both stay untouched. The result holds the pairing code in plain form while the table
// gets only its hash, so the caller has to pass the code on.
std::optional<NewAccount> Api::CreateAccount(PgPool& pool, const std::string& name,
                                             const std::string& displayName, std::string& error,
                                             int& status) {
  if (std::string problem = CheckAccountName(name); !problem.empty()) {
    error = problem;
    status = 400;
    return std::nullopt;
  }
  NewAccount account{name, displayName.empty() ? name : displayName, Secrets::NewUserId(),
                     Secrets::NewPairingCode()};
  // The display name obeys the same rule as the account name. The prefix tells the caller which of
  // the two was refused.
  if (std::string problem = CheckAccountName(account.displayName); !problem.empty()) {
    error = "display name: " + problem;
    status = 400;
    return std::nullopt;
  }
  const std::string hash = Secrets::HashPairingCode(account.pairingCode);
  if (hash.empty()) {
    error = "the pairing code could not be hashed";
    status = 500;
    return std::nullopt;
  }
  try {
    pool.With([&](Connection& c) {
      c.Exec("INSERT INTO accounts (user_id, name, display_name, pairing_hash) VALUES ($1, $2, $3, $4)",
             {account.userId, account.name, account.displayName, hash});
    });
  } catch (const DbError& e) {
    // 23505 is PostgreSQL's unique violation. The insert itself detects a taken name, with no
    // query beforehand, so two requests racing for one name cannot both slip past a check.
    status = e.sqlState == "23505" ? 409 : e.connectionLost ? 503 : 500;
    error = e.sqlState == "23505" ? "an account named " + inQuotes(name) + " exists already"
                                  : std::string("the account could not be stored: ") + e.what();
    return std::nullopt;
  }
  return account;
}

// The handlers capture `this`, so the Api must outlive the server's use of them. The helper
// lambdas below are locals of this method, which is why handlers capture them by copy.
void Api::Register(httplib::Server& server) {
  // Every handler runs inside this guard: refusals become their status, database faults a
  // 503 (unreachable) or 500, and nothing escapes into the HTTP library.
  auto guarded = [](auto handler) {
    return [handler](const httplib::Request& req, httplib::Response& res) {
      try {
        handler(req, res);
      } catch (const Refusal& r) {
        // Refusal is a plain struct, not a std::exception, so the last catch would not see it.
        refuse(res, r);
      } catch (const DbError& e) {
        if (e.connectionLost) {
          ServerLog::Warning(std::string("database unreachable: ") + e.what());
          refuse(res, {503, "the database is unavailable; try again shortly"});
        } else {
          // The database's own text goes to the log; the client gets only a general sentence.
          ServerLog::Error(std::string("database error ") + e.sqlState + ": " + e.what());
          refuse(res, {500, "the database refused the request"});
        }
      } catch (const std::exception& e) {
        ServerLog::Error(std::string("request failed: ") + e.what());
        refuse(res, {500, "the request failed on the server"});
      }
    };
  };

  auto authenticate = [this](const httplib::Request& req) {
    const std::string token = bearer(req);
    if (token.empty()) throw Refusal{401, "sign in first: the request carries no bearer token"};
    User user;
    bool expired = false, found = false;
    // Finds the token by its digest and lets the database clock judge the expiry, the same clock
    // that set it. The results leave the lambda as flags, and the refusals follow once With has
    // returned.
    pool_.With([&](Connection& c) {
      Rows rows = c.Exec(
          "SELECT a.user_id, a.display_name, t.expires <= now() FROM tokens t JOIN accounts a USING "
          "(user_id) "
          "WHERE t.token_digest = $1",
          {Param::Bytes(Secrets::TokenDigest(token))});
      found = !rows.empty();
      if (found) {
        user = {rows.text(0, 0), rows.text(0, 1)};
        // PostgreSQL writes a boolean as "t" or "f" in its text form.
        expired = rows.text(0, 2) == "t";
      }
    });
    if (!found) throw Refusal{401, "the token is not valid; sign in again"};
    if (expired) throw Refusal{401, "the token has expired; sign in again"};
    return user;
  };

  auto requireAdmin = [this](const httplib::Request& req) {
    // This has to come before the comparison: bearer gives an empty string when the header is
    // missing, and that must never be matched against an empty configured token.
    if (config_.adminToken.empty())
      throw Refusal{403, "administration is off: the server has no admin token set"};
    if (!Secrets::SameSecret(bearer(req), config_.adminToken))
      throw Refusal{401, "the admin token is not right"};
  };

  server.Get("/health", guarded([this](const httplib::Request&, httplib::Response& res) {
               // The query makes the answer cover the database too: when it cannot be reached, the
               // guard replies 503 instead of ok.
               pool_.With([](Connection& c) { c.Exec("SELECT 1"); });
               reply(res, 200, R"({"status":"ok"})");
             }));

  server.Post("/v1/signin", guarded([this](const httplib::Request& req, httplib::Response& res) {
                rapidjson::Document body = parseBody(req);
                const std::string name = textMember(body, "account");
                const std::string code = textMember(body, "pairingCode");
                if (std::string problem = CheckAccountName(name); !problem.empty())
                  throw Refusal{400, problem};
                // Stays empty when no account has the name. The check below then still does its
                // work but ends as a refusal, and `user` is dereferenced only after that.
                std::optional<User> user;
                std::string hash;
                pool_.With([&](Connection& c) {
                  Rows rows = c.Exec(
                      "SELECT user_id, display_name, pairing_hash FROM accounts WHERE name = $1", {name});
                  if (!rows.empty()) {
                    user = User{rows.text(0, 0), rows.text(0, 1)};
                    hash = rows.text(0, 2);
                  }
                });
                // One answer and about one duration for a wrong code and an unknown name:
                // the sign-in tells nobody which accounts exist.
                const bool ok = user ? Secrets::VerifyPairingCode(hash, code)
                                     : (Secrets::VerifyAgainstNothing(code), false);
                if (!ok) throw Refusal{401, "the account name or the pairing code is not right"};
                // This code is not yet a bearer token. It goes to the client in plain form, only
                // its digest is stored, and /v1/token must redeem it before it expires.
                const std::string serverCode = Secrets::NewToken();
                pool_.With([&](Connection& c) {
                  // The lifetime is bound as a count and multiplied by one second, so 300 would
                  // mean five minutes from the database's now().
                  c.Exec(
                      "INSERT INTO auth_codes (code_digest, user_id, expires) VALUES ($1, $2, now() + $3 * "
                      "interval '1 second')",
                      {Param::Bytes(Secrets::TokenDigest(serverCode)), user->userId,
                       std::to_string(config_.codeLifetime.count())});
                });
                reply(res, 200, json([&](Json& w) {
                        w.StartObject();
                        w.Key("serverAuthCode");
                        w.String(serverCode);
                        w.Key("userId");
                        w.String(user->userId);
                        w.Key("displayName");
                        w.String(user->displayName);
                        w.EndObject();
                      }));
              }));

  server.Post("/v1/token", guarded([this](const httplib::Request& req, httplib::Response& res) {
                rapidjson::Document body = parseBody(req);
                const std::string code = textMember(body, "serverAuthCode");
                const std::string token = Secrets::NewToken();
                std::optional<User> user;
                bool expired = false;
                pool_.With([&](Connection& c) {
                  // One transaction covers spending the code and storing the token, so a code is
                  // not used up unless the token is stored with it.
                  c.Exec("BEGIN");
                  // Deleting is redeeming: of two requests with one code, one gets the row.
                  Rows rows = c.Exec(
                      "DELETE FROM auth_codes WHERE code_digest = $1 RETURNING user_id, expires <= now()",
                      {Param::Bytes(Secrets::TokenDigest(code))});
                  if (!rows.empty()) {
                    // An expired code is also deleted by the statement above, and the COMMIT keeps
                    // it deleted. The refusal waits until after the COMMIT, because throwing here
                    // would skip it.
                    expired = rows.text(0, 1) == "t";
                    if (!expired) {
                      Rows account = c.Exec("SELECT user_id, display_name FROM accounts WHERE user_id = $1",
                                            {rows.text(0, 0)});
                      user = User{account.text(0, 0), account.text(0, 1)};
                      // Clears out this account's expired tokens only. Those still valid stay, so
                      // a sign-in on one device does not end the session on another.
                      c.Exec("DELETE FROM tokens WHERE user_id = $1 AND expires < now()", {user->userId});
                      c.Exec(
                          "INSERT INTO tokens (token_digest, user_id, expires) VALUES ($1, $2, now() + $3 * "
                          "interval '1 second')",
                          {Param::Bytes(Secrets::TokenDigest(token)), user->userId,
                           std::to_string(config_.tokenLifetime.count())});
                    }
                  }
                  c.Exec("COMMIT");
                });
                // Tested before `user`, since an expired code leaves `user` empty as well and
                // would otherwise get the message for an unknown code.
                if (expired) throw Refusal{401, "the server authorisation code has expired; sign in again"};
                if (!user)
                  throw Refusal{401, "the server authorisation code is not valid or was already used"};
                reply(res, 200, json([&](Json& w) {
                        w.StartObject();
                        w.Key("token");
                        w.String(token);
                        w.Key("expiresIn");
                        w.Int64(config_.tokenLifetime.count());
                        w.Key("user");
                        w.StartObject();
                        w.Key("userId");
                        w.String(user->userId);
                        w.Key("displayName");
                        w.String(user->displayName);
                        w.EndObject();
                        w.EndObject();
                      }));
              }));

  server.Post("/v1/signout",
              guarded([this, authenticate](const httplib::Request& req, httplib::Response& res) {
                // Called only for its refusal: an unknown or expired token gets a 401 here. Below,
                // just the token that was presented is deleted, so the account's other sessions go
                // on.
                authenticate(req);
                pool_.With([&](Connection& c) {
                  c.Exec("DELETE FROM tokens WHERE token_digest = $1",
                         {Param::Bytes(Secrets::TokenDigest(bearer(req)))});
                });
                reply(res, 200, "{}");
              }));

  server.Get("/v1/me", guarded([authenticate](const httplib::Request& req, httplib::Response& res) {
               // The join in authenticate has already fetched both fields, so no second query is
               // needed.
               User user = authenticate(req);
               reply(res, 200, json([&](Json& w) {
                       w.StartObject();
                       w.Key("userId");
                       w.String(user.userId);
                       w.Key("displayName");
                       w.String(user.displayName);
                       w.EndObject();
                     }));
             }));

  // Storage ------------------------------------------------------------------------------------
  auto ownObject = [authenticate](const httplib::Request& req, const std::string& prefix) {
    // The order sets which refusal wins: 401 without a valid token, then 400 for a bad name, then
    // 403 for another account's object.
    User user = authenticate(req);
    std::string name = objectName(req, prefix);
    if (!OwnsObject(user.userId, name))
      throw Refusal{403, "the object " + inQuotes(name) + " belongs to another account"};
    return std::make_pair(user, name);
  };

  server.Put(
      R"(/v1/storage/[\s\S]+)",
      guarded([this, ownObject](const httplib::Request& req, httplib::Response& res) {
        auto [user, name] = ownObject(req, "/v1/storage/");
        rapidjson::Document body = parseBody(req);
        std::string contentType = textMember(body, "contentType", false);
        if (contentType.empty()) contentType = "application/octet-stream";
        if (contentType.size() > 255 || !IsValidUtf8(contentType))
          throw Refusal{400, "the content type is not a short UTF-8 text"};
        const std::string content = textMember(body, "contentBase64");
        if (!base64Shaped(content)) throw Refusal{400, "\"contentBase64\" is not base64"};
        // Estimates the decoded size before the database decodes anything, at three bytes for four
        // characters. Padding can make that up to two too high, hence the + 2. With a limit of 10,
        // an object of 10 bytes arrives as 16 characters; 16 / 4 * 3 is 12, which is not above 12,
        // so it passes.
        if (content.size() / 4 * 3 > config_.maxObjectBytes + 2)
          throw Refusal{413, "objects are at most " + std::to_string(config_.maxObjectBytes) + " bytes"};
        std::map<std::string, std::string> custom;
        if (auto it = body.FindMember("customMetadata"); it != body.MemberEnd() && !it->value.IsNull()) {
          if (!it->value.IsObject()) throw Refusal{400, "\"customMetadata\" must be an object of texts"};
          if (it->value.MemberCount() > 64) throw Refusal{400, "at most 64 custom metadata items"};
          for (auto m = it->value.MemberBegin(); m != it->value.MemberEnd(); ++m) {
            if (!m->value.IsString()) throw Refusal{400, "custom metadata values must be text"};
            std::string key(m->name.GetString(), m->name.GetStringLength());
            std::string value(m->value.GetString(), m->value.GetStringLength());
            if (key.empty() || key.size() > 128 || value.size() > 4096 || !IsValidUtf8(key) ||
                !IsValidUtf8(value))
              throw Refusal{400, "custom metadata keys are 1 to 128 bytes, values at most 4096"};
            // When a key is repeated, the later value wins, though each repeat counts towards the
            // 64 items.
            custom[key] = value;
          }
        }
        // Built again from the checked map, so the column receives only keys and values that
        // passed the tests above. Without customMetadata this gives an empty object, so a new
        // upload clears the metadata stored before.
        const std::string customJson = json([&](Json& w) {
          w.StartObject();
          for (const auto& [k, v] : custom) {
            w.Key(k.c_str(), rapidjson::SizeType(k.size()));
            w.String(v.c_str(), rapidjson::SizeType(v.size()));
          }
          w.EndObject();
        });
        std::string answer;
        pool_.With([&](Connection& c) {
          // The WITH clause decodes once, so content, size and md5 come from the same bytes. On an
          // existing name the row is replaced only if the owner is the same; otherwise nothing is
          // written and RETURNING gives no row.
          Rows rows = c.Exec(
              "WITH c AS (SELECT decode($5, 'base64') AS b) "
              "INSERT INTO objects (name, owner, content_type, custom_metadata, content, size_bytes, md5, "
              "updated) SELECT $1, $2, $3, $4::jsonb, c.b, length(c.b), md5(c.b), now() FROM c "
              "ON CONFLICT (name) DO UPDATE SET content_type = EXCLUDED.content_type, custom_metadata = "
              "EXCLUDED.custom_metadata, content = EXCLUDED.content, size_bytes = EXCLUDED.size_bytes, md5 = "
              "EXCLUDED.md5, updated = EXCLUDED.updated WHERE objects.owner = EXCLUDED.owner RETURNING " +
                  kMetadataColumns,
              {name, user.userId, contentType, customJson, content});
          // No row means that the name exists under another owner. This backs up the check of the
          // name in ownObject with the owner actually stored.
          if (rows.empty())
            throw Refusal{403, "the object " + inQuotes(name) + " belongs to another account"};
          answer = json([&](Json& w) {
            w.StartObject();
            writeMetadata(w, rows);
            w.EndObject();
          });
        });
        reply(res, 200, answer);
      }));

  auto getObject = [this, ownObject](const std::string& prefix, bool withContent) {
    // Makes the handler for both GET routes. `prefix` is a reference to a temporary in the calls
    // below, so the handler must keep its own copy.
    return [this, ownObject, prefix, withContent](const httplib::Request& req, httplib::Response& res) {
      auto [user, name] = ownObject(req, prefix);
      std::string answer;
      pool_.With([&](Connection& c) {
        // PostgreSQL breaks long base64 into lines; translate removes the line breaks so that the
        // client gets one unbroken text.
        Rows rows = c.Exec("SELECT " + kMetadataColumns +
                               (withContent ? ", translate(encode(content, 'base64'), E'\\n', '')" : "") +
                               " FROM objects WHERE name = $1 AND owner = $2",
                           {name, user.userId});
        if (rows.empty()) throw Refusal{404, "object " + inQuotes(name) + " does not exist"};
        answer = json([&](Json& w) {
          w.StartObject();
          writeMetadata(w, rows);
          if (withContent) {
            w.Key("contentBase64");
            // Column 6 follows the six of kMetadataColumns, so adding a column there moves this
            // index.
            w.String(rows.text(0, 6));
          }
          w.EndObject();
        });
      });
      reply(res, 200, answer);
    };
  };
  // [\s\S] matches line breaks too, which "." would not, so a name holding one still reaches
  // objectName and gets its verdict there.
  server.Get(R"(/v1/storage/[\s\S]+)", guarded(getObject("/v1/storage/", true)));
  server.Get(R"(/v1/metadata/[\s\S]+)", guarded(getObject("/v1/metadata/", false)));

  server.Delete(
      R"(/v1/storage/[\s\S]+)",
      guarded([this, ownObject](const httplib::Request& req, httplib::Response& res) {
        auto [user, name] = ownObject(req, "/v1/storage/");
        long long removed = 0;
        pool_.With([&](Connection& c) {
          removed =
              c.Exec("DELETE FROM objects WHERE name = $1 AND owner = $2", {name, user.userId}).affected();
        });
        // The count of deleted rows tells whether the object was there, so deleting it a second
        // time gives 404.
        if (removed == 0) throw Refusal{404, "object " + inQuotes(name) + " does not exist"};
        reply(res, 200, "{}");
      }));

  // The value tree ---------------------------------------------------------------------------------
  server.Put(
      R"(/v1/tree/[\s\S]*)",
      guarded([this, authenticate](const httplib::Request& req, httplib::Response& res) {
        User user = authenticate(req);
        std::vector<std::string> segments = treePath(req, "/v1/tree/");
        if (!OwnsTreePath(user.userId, segments))
          throw Refusal{403, "this account may not write at " + inQuotes(JoinPath(segments))};
        rapidjson::Document body = parseBody(req);
        auto it = body.FindMember("value");
        if (it == body.MemberEnd()) throw Refusal{400, "the request needs \"value\""};
        const rapidjson::Value& v = it->value;
        // `kind` stays empty for null, and the transaction below takes that as a removal without
        // an insert.
        std::string kind, text;
        // The order matters, as an integer is also a number: 5 is stored as "i", while 5.0 and
        // integers too large for 64 signed bits fall through to "d".
        if (v.IsBool()) {
          kind = "b";
          text = v.GetBool() ? "true" : "false";
        } else if (v.IsInt64()) {
          kind = "i";
          text = std::to_string(v.GetInt64());
        } else if (v.IsNumber()) {
          kind = "d";
          char buf[32];
          // Seventeen significant digits bring a double back exactly: 0.1 is stored as
          // 0.10000000000000001 and reads back as the same value. The longest result, with sign
          // and exponent, is 24 characters, so it fits the buffer.
          std::snprintf(buf, sizeof buf, "%.17g", v.GetDouble());
          text = buf;
        } else if (v.IsString()) {
          kind = "s";
          text.assign(v.GetString(), v.GetStringLength());
          if (text.size() > 65536 || !IsValidUtf8(text))
            throw Refusal{400, "text values are UTF-8, at most 64 KiB"};
        } else if (!v.IsNull()) {
          throw Refusal{400, "a value is null, true, false, a number or a text"};
        }
        const std::string path = JoinPath(segments);
        pool_.With([&](Connection& c) {
          // Writers lock the path they replace and share the locks of its ancestors:
          // a node and a leaf below it are never written at once (by any instance),
          // while writes to different places, the common case of many readers'
          // ratings, go side by side. Locks are taken root first, so two writers
          // wait for each other in one order.
          for (int attempt = 0;; ++attempt) {
            // Each pass is a whole transaction. Only a deadlock, 40P01, is tried again, with
            // attempt going from 0 to 8, so at most nine times; other errors leave at once.
            try {
              c.Exec("BEGIN");
              // For a/b/c this shares the locks of "a" and "a/b", and the next statement takes
              // "a/b/c" alone. A path of one segment has no ancestors and skips the loop.
              for (size_t n = 1; n < segments.size(); ++n)
                c.Exec("SELECT pg_advisory_xact_lock_shared(7, hashtext($1))",
                       {JoinPath(std::vector<std::string>(segments.begin(), segments.begin() + long(n)))});
              // The first key must be the same as in the shared call, or the two kinds of lock
              // would never meet. Both last until the transaction ends, so nothing unlocks them by
              // hand.
              c.Exec("SELECT pg_advisory_xact_lock(7, hashtext($1))", {path});
              // Clears the path and all below it first, so a value that replaces a whole branch
              // leaves no leaves stranded under it.
              c.Exec(std::string("DELETE FROM tree WHERE ") + kSubtree, {path});
              // A value below a leaf replaces the leaf.
              for (size_t n = 1; n < segments.size(); ++n)
                c.Exec("DELETE FROM tree WHERE path = $1",
                       {JoinPath(std::vector<std::string>(segments.begin(), segments.begin() + long(n)))});
              if (!kind.empty())
                c.Exec("INSERT INTO tree (path, kind, value, writer) VALUES ($1, $2, $3, $4)",
                       {path, kind, text, user.userId});
              c.Exec("COMMIT");
              return;
            } catch (const DbError& e) {
              // On a lost connection there is nothing left to roll back; the guard answers 503.
              if (e.connectionLost) throw;
              // After an error PostgreSQL refuses further statements until the transaction is
              // rolled back, so a new attempt needs this. A failure of the rollback itself is
              // swallowed, which leaves the first error to decide what happens next.
              try {
                c.Exec("ROLLBACK");
              } catch (const DbError&) {
              }
              // Two paths whose lock keys collide can deadlock; PostgreSQL ends one.
              if (e.sqlState != "40P01" || attempt >= 8) throw;
            }
          }
        });
        reply(res, 200, "{}");
      }));

  server.Get(R"(/v1/tree/[\s\S]*)",
             guarded([this, authenticate](const httplib::Request& req, httplib::Response& res) {
               User user = authenticate(req);
               std::vector<std::string> segments = treePath(req, "/v1/tree/");
               // Reading is bound by the same ownership rule as writing.
               if (!OwnsTreePath(user.userId, segments))
                 throw Refusal{403, "this account may not read at " + inQuotes(JoinPath(segments))};
               std::string answer;
               // A path with nothing stored is not an error: the reply is 200 with no leaves.
               pool_.With([&](Connection& c) { answer = treeJson(readTree(c, segments), segments); });
               reply(res, 200, answer);
             }));

  // Administration ---------------------------------------------------------------------------------
  server.Post("/admin/accounts",
              guarded([this, requireAdmin](const httplib::Request& req, httplib::Response& res) {
                requireAdmin(req);
                rapidjson::Document body = parseBody(req);
                std::string error;
                int status = 500;
                auto account = CreateAccount(pool_, textMember(body, "name"),
                                             textMember(body, "displayName", false), error, status);
                // CreateAccount reports instead of throwing, so its status and text become a
                // Refusal here and take the same way out as the others.
                if (!account) throw Refusal{status, error};
                ServerLog::Info("account " + inQuotes(account->name) + " created");
                reply(res, 201, json([&](Json& w) {
                        w.StartObject();
                        w.Key("name");
                        w.String(account->name);
                        w.Key("userId");
                        w.String(account->userId);
                        w.Key("pairingCode");
                        // Only the hash was stored, so the code cannot be read back later. The log
                        // line above names the account but leaves the code out.
                        w.String(account->pairingCode);
                        w.EndObject();
                      }));
              }));

  server.Get(R"(/admin/tree/[\s\S]*)",
             guarded([this, requireAdmin](const httplib::Request& req, httplib::Response& res) {
               requireAdmin(req);
               std::vector<std::string> segments = treePath(req, "/admin/tree/");
               std::string answer;
               // No ownership test here: the admin token opens the tree at any path, the root
               // included.
               pool_.With([&](Connection& c) { answer = treeJson(readTree(c, segments), segments); });
               reply(res, 200, answer);
             }));

  // Refusals the HTTP library makes itself (an oversized body, an unknown route) get the same
  // JSON form as ours.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // The library calls this for each error status, those set by refuse included. A body that is
    // already there holds the handler's own message, which would otherwise be overwritten.
    if (!res.body.empty()) return;
    std::string message = res.status == 413   ? "the request body is too large"
                          : res.status == 404 ? "there is nothing at this address"
                                              : "the request was refused";
    refuse(res, {res.status, message});
  });
}

}  // namespace hikaya_server
