// hikaya-server as its clients meet it: a real server process on a throwaway PostgreSQL,
// a fresh database per test, spoken to over HTTP.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/crypto.h"
#include "engine/platform/json.h"
#include "engine/services/remote/remote_request.h"
#include "tests/server/support/server_process.h"
#include "tests/server/support/test_cluster.h"
#include "tests/support/scratch_dir.h"

namespace {

using engine::HttpResponse;
using engine::RemoteRequest;
using testing_support::PairedAccount;
using testing_support::ServerProcess;
using testing_support::TestCluster;

std::string Member(const std::string& body, const char* key) {
  rapidjson::Document doc;
  std::string value;
  if (engine::Json::Parse(body, doc, "answer") && doc.IsObject()) engine::Json::Get(doc, key, value);
  return value;
}

class HikayaServer : public ::testing::Test {
 protected:
  struct Session {
    PairedAccount account;
    std::string serverCode, token;
  };

  void SetUp() override {
    cluster_ = TestCluster::Shared();
    if (!cluster_) GTEST_SKIP() << TestCluster::unavailableReason();
    std::string error;
    db_ = cluster_->NewDatabase(error);
    ASSERT_FALSE(db_.empty()) << error;
    server_ = StartServer("server.log");
  }

  std::unique_ptr<ServerProcess> StartServer(const std::string& logName) {
    auto server = std::make_unique<ServerProcess>(db_, (dir_.path() / logName).string());
    std::string error;
    EXPECT_TRUE(server->Start(error)) << error;
    return server;
  }

  HttpResponse Call(const std::string& method, const std::string& path, const std::string& bearer = {},
                    const std::string& body = {}, const ServerProcess* server = nullptr) {
    RemoteRequest r;
    r.method = method;
    r.url = (server ? server : server_.get())->url() + path;
    r.bearer = bearer;
    r.body = body;
    r.timeout = std::chrono::seconds(20);
    return r.Send();
  }

  Session SignIn(const std::string& name) {
    Session s;
    s.account = ServerProcess::AddAccount(db_, name);
    EXPECT_FALSE(s.account.pairingCode.empty()) << "add-account " << name << " failed";
    HttpResponse a =
        Call("POST", "/v1/signin", {},
             R"({"account":")" + name + R"(","pairingCode":")" + s.account.pairingCode + R"("})");
    EXPECT_EQ(a.status, 200) << a.body;
    s.serverCode = Member(a.body, "serverAuthCode");
    HttpResponse t = Call("POST", "/v1/token", {}, R"({"serverAuthCode":")" + s.serverCode + R"("})");
    EXPECT_EQ(t.status, 200) << t.body;
    s.token = Member(t.body, "token");
    return s;
  }

  std::string Sql(const std::string& sql) {
    std::string error, value;
    EXPECT_TRUE(cluster_->Exec(db_, sql, &error, &value)) << sql << ": " << error;
    return value;
  }

  testing_support::ScratchDir dir_{"hikaya-server-test"};
  TestCluster* cluster_ = nullptr;
  std::string db_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(HikayaServer, APairedAccountSignsInOnceWithEachServerCodeAndGetsAToken) {
  PairedAccount layla = ServerProcess::AddAccount(db_, "Layla");
  ASSERT_EQ(layla.userId.size(), 28u);
  // Typed the way people type codes: lower case, without the dashes.
  std::string typed;
  for (char c : layla.pairingCode)
    if (c != '-') typed.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  HttpResponse a = Call("POST", "/v1/signin", {}, R"({"account":"Layla","pairingCode":")" + typed + R"("})");
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(Member(a.body, "userId"), layla.userId);
  EXPECT_EQ(Member(a.body, "displayName"), "Layla");
  const std::string code = Member(a.body, "serverAuthCode");

  HttpResponse t = Call("POST", "/v1/token", {}, R"({"serverAuthCode":")" + code + R"("})");
  ASSERT_EQ(t.status, 200) << t.body;
  const std::string token = Member(t.body, "token");
  ASSERT_EQ(token.size(), 64u);
  HttpResponse me = Call("GET", "/v1/me", token);
  EXPECT_EQ(me.status, 200);
  EXPECT_EQ(Member(me.body, "userId"), layla.userId);

  HttpResponse again = Call("POST", "/v1/token", {}, R"({"serverAuthCode":")" + code + R"("})");
  EXPECT_EQ(again.status, 401);
  EXPECT_EQ(again.error, "401: the server authorisation code is not valid or was already used");

  // Signing out revokes the token on the server, not only in the client.
  EXPECT_EQ(Call("POST", "/v1/signout", token, "{}").status, 200);
  EXPECT_EQ(Call("GET", "/v1/me", token).status, 401);
}

TEST_F(HikayaServer, AWrongCodeAndAnUnknownNameGetTheSameRefusal) {
  PairedAccount omar = ServerProcess::AddAccount(db_, "Omar");
  HttpResponse wrong =
      Call("POST", "/v1/signin", {}, R"({"account":"Omar","pairingCode":"AAAA-BBBB-CCCC-DDDD"})");
  HttpResponse unknown =
      Call("POST", "/v1/signin", {}, R"({"account":"Nobody","pairingCode":")" + omar.pairingCode + R"("})");
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(wrong.error, unknown.error);
  std::string out;
  EXPECT_TRUE(ServerProcess::AddAccount(db_, "Omar", &out).name.empty());
  EXPECT_NE(out.find("an account named \"Omar\" exists already"), std::string::npos) << out;
}

TEST_F(HikayaServer, EveryRefusalHasItsStatusAndAClearMessage) {
  Session layla = SignIn("Layla");
  Session omar = SignIn("Omar");
  const std::string own = "/v1/storage/" + layla.account.userId + ".json";
  const std::string upload = R"({"contentType":"application/json","contentBase64":"W10="})";
  ASSERT_EQ(Call("PUT", "/v1/storage/" + omar.account.userId + ".json", omar.token, upload).status, 200);

  // An expired token and an expired server code are refused as expired, not as unknown.
  Session late = SignIn("Late");
  Sql("UPDATE tokens SET expires = now() - interval '1 second' WHERE user_id = '" + late.account.userId +
      "'");
  HttpResponse lateCode = Call("POST", "/v1/signin", {},
                               R"({"account":"Late","pairingCode":")" + late.account.pairingCode + R"("})");
  Sql("UPDATE auth_codes SET expires = now() - interval '1 second'");

  struct Case {
    std::string method, path, bearer, body;
    int status;
    std::string message;
  };
  const std::string forged(64, 'a');
  const Case cases[] = {
      {"GET", "/v1/me", "", "", 401, "sign in first: the request carries no bearer token"},
      {"GET", "/v1/me", forged, "", 401, "the token is not valid; sign in again"},
      {"GET", "/v1/me", late.token, "", 401, "the token has expired; sign in again"},
      {"POST", "/v1/token", "", R"({"serverAuthCode":")" + Member(lateCode.body, "serverAuthCode") + R"("})",
       401, "the server authorisation code has expired; sign in again"},
      {"GET", "/v1/storage/" + omar.account.userId + ".json", layla.token, "", 403,
       "the object \"" + omar.account.userId + ".json\" belongs to another account"},
      {"PUT", "/v1/storage/" + omar.account.userId + ".json", layla.token, upload, 403,
       "the object \"" + omar.account.userId + ".json\" belongs to another account"},
      {"GET", "/v1/storage/" + layla.account.userId + "%2F..%2F" + omar.account.userId + ".json", layla.token,
       "", 400, "object names may not hold empty, \".\" or \"..\" parts between slashes"},
      {"GET", "/v1/storage/a%0Ab", layla.token, "", 400, "object names may not hold control characters"},
      {"GET", "/v1/storage/a%zz", layla.token, "", 400, "the object name holds a malformed %-escape"},
      {"GET", own, layla.token, "", 404, "object \"" + layla.account.userId + ".json\" does not exist"},
      {"PUT", own, layla.token, "{not json", 400, "the request body is not a JSON object"},
      {"PUT", own, layla.token, R"({"contentBase64":)" + std::string(1u << 20, '['), 400,
       "the request body is not a JSON object"},
      {"PUT", own, layla.token, R"({"contentBase64":"@@@@"})", 400, "\"contentBase64\" is not base64"},
      {"PUT", own, layla.token, R"({"contentBase64":"W10=","customMetadata":{"a":1}})", 400,
       "custom metadata values must be text"},
      {"PUT", "/v1/tree/ratings/The.Park/" + layla.account.userId + "/rating", layla.token, R"({"value":4})",
       400,
       "invalid database path: the path segment \"The.Park\" holds '.', which may not appear in a node name"},
      {"PUT", "/v1/tree/ratings/The%20Park/" + omar.account.userId + "/rating", layla.token, R"({"value":4})",
       403, "this account may not write at \"ratings/The Park/" + omar.account.userId + "/rating\""},
      {"GET", "/v1/tree/ratings/The%20Park", layla.token, "", 403,
       "this account may not read at \"ratings/The Park\""},
      {"PUT", "/v1/tree/ratings/b/" + layla.account.userId, layla.token, R"({"value":{"x":1}})", 400,
       "a value is null, true, false, a number or a text"},
      {"POST", "/admin/accounts", layla.token, R"({"name":"Sneaky"})", 401, "the admin token is not right"},
      {"GET", "/v1/nothing", "", "", 404, "there is nothing at this address"},
  };
  for (const Case& c : cases) {
    HttpResponse r = Call(c.method, c.path, c.bearer, c.body);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << ": " << r.body;
    EXPECT_EQ(r.error, std::to_string(c.status) + ": " + c.message) << c.method << " " << c.path;
  }
  // Omar's object came through all that untouched.
  HttpResponse kept = Call("GET", "/v1/storage/" + omar.account.userId + ".json", omar.token);
  EXPECT_EQ(Member(kept.body, "contentBase64"), "W10=");
}

TEST_F(HikayaServer, AnOversizedBodyIsRefusedBeforeItIsRead) {
  Session layla = SignIn("Layla");
  const std::string huge = R"({"contentBase64":")" + std::string(3u << 20, 'A') + R"("})";
  HttpResponse r = Call("PUT", "/v1/storage/" + layla.account.userId + ".json", layla.token, huge);
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(r.error, "413: the request body is too large");
  // Under the body cap but over the object cap: refused by size, as 413 too.
  const std::string big = R"({"contentBase64":")" + std::string((1u << 20) / 3 * 4 + 400, 'A') + R"("})";
  EXPECT_EQ(Call("PUT", "/v1/storage/" + layla.account.userId + ".json", layla.token, big).status, 413);
}

TEST_F(HikayaServer, HostileTextReachesTheDatabaseOnlyAsData) {
  Session layla = SignIn("Layla");
  const std::string book = "'); DROP TABLE tree; --";
  const std::string path =
      "/v1/tree/ratings/" + RemoteRequest::Escape(book) + "/" + layla.account.userId + "/rating";
  ASSERT_EQ(Call("PUT", path, layla.token, R"({"value":5})").status, 200);
  HttpResponse all = Call("GET", "/admin/tree/ratings", ServerProcess::kAdminToken);
  ASSERT_EQ(all.status, 200) << all.body;
  EXPECT_EQ(all.body, R"({"leaves":[{"path":[")" + std::string("'); DROP TABLE tree; --") + R"(",")" +
                          layla.account.userId + R"(","rating"],"value":5}]})");
}

TEST_F(HikayaServer, ObjectsKeepTheirMetadataAndAreReplacedWhole) {
  Session layla = SignIn("Layla");
  const std::string path = "/v1/storage/" + layla.account.userId + ".json";
  HttpResponse put =
      Call("PUT", path, layla.token,
           R"({"contentType":"application/json","customMetadata":{"UserId":")" + layla.account.userId +
               R"(","Name":"\u0644\u064a\u0644\u0649","Platform":"Linux"},)"
               R"("contentBase64":"W3sibmFtZSI6IlRoZSBQYXJrIn1d"})");
  ASSERT_EQ(put.status, 200) << put.body;
  rapidjson::Document doc;
  ASSERT_TRUE(engine::Json::Parse(put.body, doc, "answer"));
  EXPECT_EQ(std::string(doc["contentType"].GetString()), "application/json");
  EXPECT_EQ(std::string(doc["customMetadata"]["Name"].GetString()), "\xd9\x84\xd9\x8a\xd9\x84\xd9\x89");
  EXPECT_EQ(doc["sizeBytes"].GetInt64(), 21);
  EXPECT_EQ(std::string(doc["md5Hash"].GetString()), engine::Md5::HexDigest(R"([{"name":"The Park"}])"));
  EXPECT_EQ(std::string(doc["updated"].GetString()).size(), 20u);  // 2026-12-23T03:27:42Z

  // A shorter copy replaces the longer one whole.
  ASSERT_EQ(Call("PUT", path, layla.token, R"({"contentBase64":"W10="})").status, 200);
  HttpResponse got = Call("GET", path, layla.token);
  EXPECT_EQ(Member(got.body, "contentBase64"), "W10=");
  EXPECT_EQ(Member(got.body, "md5Hash"), "d751713988987e9331980363e24189ce");  // MD5 of "[]"
  EXPECT_EQ(Member(got.body, "contentType"), "application/octet-stream");
  EXPECT_EQ(Call("DELETE", path, layla.token).status, 200);
  EXPECT_EQ(Call("GET", path, layla.token).status, 404);
}

TEST_F(HikayaServer, TheTreeReplacesLeavesAndNodesLikeAJsonTree) {
  Session s = SignIn("Layla");
  const std::string base = "/v1/tree/users/" + s.account.userId;
  struct Step {
    std::string path, value, expected;  // expected: the leaves under base afterwards
  };
  const Step steps[] = {
      {"/a", "4", R"({"leaves":[{"path":["a"],"value":4}]})"},
      {"/b", "2.5", R"({"leaves":[{"path":["a"],"value":4},{"path":["b"],"value":2.5}]})"},
      // A value below a leaf replaces the leaf.
      {"/a/x", "\"text\"", R"({"leaves":[{"path":["a","x"],"value":"text"},{"path":["b"],"value":2.5}]})"},
      {"/a/y", "true",
       R"({"leaves":[{"path":["a","x"],"value":"text"},{"path":["a","y"],"value":true},{"path":["b"],"value":2.5}]})"},
      // A value on a node replaces everything below it.
      {"/a", "7", R"({"leaves":[{"path":["a"],"value":7},{"path":["b"],"value":2.5}]})"},
      // Null removes; a sibling whose name starts the same stays.
      {"/ab", "1",
       R"({"leaves":[{"path":["a"],"value":7},{"path":["ab"],"value":1},{"path":["b"],"value":2.5}]})"},
      {"/a", "null", R"({"leaves":[{"path":["ab"],"value":1},{"path":["b"],"value":2.5}]})"},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(Call("PUT", base + step.path, s.token, R"({"value":)" + step.value + "}").status, 200)
        << step.path;
    EXPECT_EQ(Call("GET", base, s.token).body, step.expected) << "after " << step.path << " = " << step.value;
  }
}

TEST_F(HikayaServer, ConcurrentWritesAllLandAndNeverLeaveANodeWithALeafBelowIt) {
  auto second = StartServer("second.log");
  std::vector<Session> readers;
  for (int i = 0; i < 6; ++i) readers.push_back(SignIn("Reader " + std::to_string(i)));
  // Many readers rating one book at once, through both instances: every rating lands.
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (size_t i = 0; i < readers.size(); ++i)
    threads.emplace_back([&, i] {
      const ServerProcess* via = i % 2 ? second.get() : server_.get();
      for (int n = 1; n <= 10; ++n) {
        HttpResponse r = Call("PUT", "/v1/tree/ratings/The%20Park/" + readers[i].account.userId + "/rating",
                              readers[i].token, R"({"value":)" + std::to_string(n) + "}", via);
        if (r.status != 200) ++refused;
      }
    });
  // Meanwhile one reader writes a node and a leaf below it, over and over.
  const std::string base = "/v1/tree/users/" + readers[0].account.userId;
  threads.emplace_back([&] {
    for (int n = 0; n < 20; ++n)
      if (Call("PUT", base + "/a", readers[0].token, R"({"value":1})", second.get()).status != 200) ++refused;
  });
  threads.emplace_back([&] {
    for (int n = 0; n < 20; ++n)
      if (Call("PUT", base + "/a/x", readers[0].token, R"({"value":2})").status != 200) ++refused;
  });
  for (auto& t : threads) t.join();
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(Sql("SELECT count(*) FROM tree WHERE path LIKE 'ratings/The Park/%' AND value = '10'"), "6");
  const std::string shape = Call("GET", base, readers[0].token).body;
  EXPECT_TRUE(shape == R"({"leaves":[{"path":["a"],"value":1}]})" ||
              shape == R"({"leaves":[{"path":["a","x"],"value":2}]})")
      << shape;
}

TEST_F(HikayaServer, TwoInstancesOnOneDatabaseServeOneSession) {
  auto second = StartServer("second.log");
  PairedAccount layla = ServerProcess::AddAccount(db_, "Layla");
  HttpResponse a = Call("POST", "/v1/signin", {},
                        R"({"account":"Layla","pairingCode":")" + layla.pairingCode + R"("})", server_.get());
  HttpResponse t = Call("POST", "/v1/token", {},
                        R"({"serverAuthCode":")" + Member(a.body, "serverAuthCode") + R"("})", second.get());
  ASSERT_EQ(t.status, 200) << t.body;
  const std::string token = Member(t.body, "token");
  const std::string path = "/v1/storage/" + layla.userId + ".json";
  ASSERT_EQ(Call("PUT", path, token, R"({"contentBase64":"W10="})", server_.get()).status, 200);
  EXPECT_EQ(Member(Call("GET", path, token, {}, second.get()).body, "contentBase64"), "W10=");
  // Both found the schema in place: migrated once.
  EXPECT_EQ(Sql("SELECT count(*) FROM schema_version"), "1");
}

TEST_F(HikayaServer, InstancesStartingTogetherOnAFreshDatabaseMigrateItOnce) {
  std::string error;
  const std::string fresh = cluster_->NewDatabase(error);
  ASSERT_FALSE(fresh.empty()) << error;
  std::vector<std::thread> starts;
  std::atomic<int> failed{0};
  for (int i = 0; i < 4; ++i)
    starts.emplace_back([&] {
      std::string out;
      if (testing_support::RunProgram(
              {"env", "HIKAYA_DATABASE_URL=" + fresh, ServerProcess::binary(), "migrate"}, "", 60, &out) != 0)
        ++failed;
    });
  for (auto& t : starts) t.join();
  EXPECT_EQ(failed.load(), 0);
  std::string versions;
  ASSERT_TRUE(
      cluster_->Exec(fresh, "SELECT count(*) || ' ' || max(version) FROM schema_version", &error, &versions))
      << error;
  EXPECT_EQ(versions, "1 1");
}

TEST_F(HikayaServer, ItReconnectsAfterPostgresRestarts) {
  Session s = SignIn("Layla");
  const std::string path = "/v1/tree/users/" + s.account.userId + "/n";
  ASSERT_EQ(Call("PUT", path, s.token, R"({"value":1})").status, 200);
  std::string error;
  ASSERT_TRUE(cluster_->Restart(error)) << error;
  // Every pooled connection was cut; the first request on each resets it and goes on.
  for (int i = 0; i < 6; ++i) {
    HttpResponse r = Call("PUT", path, s.token, R"({"value":)" + std::to_string(i + 2) + "}");
    EXPECT_EQ(r.status, 200) << "request " << i << ": " << r.body;
  }
  EXPECT_EQ(Call("GET", "/health").status, 200);
  EXPECT_EQ(Call("GET", "/v1/tree/users/" + s.account.userId, s.token).body,
            R"({"leaves":[{"path":["n"],"value":7}]})");
}

TEST_F(HikayaServer, SecretsAreStoredAsHashesAndNeverLogged) {
  Session s = SignIn("Layla");
  ASSERT_EQ(
      Call("PUT", "/v1/storage/" + s.account.userId + ".json", s.token, R"({"contentBase64":"W10="})").status,
      200);
  EXPECT_EQ(Sql("SELECT pairing_hash LIKE '$argon2id$%' FROM accounts"), "t");
  EXPECT_EQ(Sql("SELECT count(*) FROM tokens WHERE encode(token_digest, 'hex') = '" + s.token + "'"), "0");
  EXPECT_EQ(Sql("SELECT count(*) FROM tokens"), "1");
  ASSERT_TRUE(server_->Stop());
  const std::string log = server_->log();
  EXPECT_NE(log.find("PUT /v1/storage/" + s.account.userId + ".json 200"), std::string::npos) << log;
  for (const std::string& secret : {s.token, s.serverCode, s.account.pairingCode})
    EXPECT_EQ(log.find(secret), std::string::npos) << "a secret is in the server's log";
}

TEST_F(HikayaServer, AdminsCreateAccountsWithTheAdminTokenOfTheSettings) {
  HttpResponse made = Call("POST", "/admin/accounts", ServerProcess::kAdminToken,
                           R"({"name":"Class 3B","displayName":"Miss Huda's class"})");
  ASSERT_EQ(made.status, 201) << made.body;
  const std::string code = Member(made.body, "pairingCode");
  EXPECT_EQ(code.size(), 19u);  // four groups of four and three dashes
  HttpResponse a =
      Call("POST", "/v1/signin", {}, R"({"account":"Class 3B","pairingCode":")" + code + R"("})");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(Member(a.body, "displayName"), "Miss Huda's class");
  EXPECT_EQ(Call("POST", "/admin/accounts", ServerProcess::kAdminToken, R"({"name":"Class 3B"})").status,
            409);
  EXPECT_EQ(Call("POST", "/admin/accounts", ServerProcess::kAdminToken, R"({"name":" padded"})").status, 400);
}

}  // namespace
