// The real hikaya program on a real hikaya-server: a child rates a book at home and goes
// back to the categories, which backs the profile up; the school tablet, a second data
// folder signed in with the same account, restores it; the rating is in the tree under
// ratings / book / player / rating. No bearer token is in any log or file of either side.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "engine/platform/file_io.h"
#include "engine/platform/settings_store.h"
#include "engine/services/remote/remote_request.h"
#include "engine/services/remote/remote_services.h"
#include "server/secrets.h"
#include "tests/server/support/server_process.h"
#include "tests/server/support/test_cluster.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PairedAccount;
using testing_support::RunProgram;
using testing_support::ServerProcess;
using testing_support::TestCluster;

class HikayaOnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    cluster_ = TestCluster::Shared();
    if (!cluster_) GTEST_SKIP() << TestCluster::unavailableReason();
    if (!fs::exists(std::string(HIKAYA_BINARY_DIR) + "/main/hikaya")) GTEST_SKIP() << "hikaya is not built";
    std::string error;
    db_ = cluster_->NewDatabase(error);
    ASSERT_FALSE(db_.empty()) << error;
    server_ = std::make_unique<ServerProcess>(db_, (dir_.path() / "server.log").string());
    ASSERT_TRUE(server_->Start(error)) << error;
    account_ = ServerProcess::AddAccount(db_, "Layla");
    ASSERT_FALSE(account_.pairingCode.empty());
  }

  // Runs hikaya headless on `data` with a script; answers its standard output and error.
  std::string Run(const std::string& data, const std::string& script, bool withServer = true) {
    const std::string scriptPath = (dir_.path() / "run.script").string();
    std::ofstream(scriptPath) << script;
    std::vector<std::string> args = {"env",
                                     std::string("HIKAYA_PAIRING_CODE=") + account_.pairingCode,
                                     std::string(HIKAYA_BINARY_DIR) + "/main/hikaya",
                                     "--headless",
                                     "--landscape",
                                     "--lang",
                                     "en",
                                     "--resources",
                                     std::string(HIKAYA_BINARY_DIR) + "/resources",
                                     "--data-dir",
                                     data,
                                     "--account",
                                     "Layla",
                                     "--script",
                                     scriptPath};
    if (withServer) args.insert(args.end(), {"--server", server_->url()});
    std::string out;
    int code = RunProgram(args, "", 180, &out);
    EXPECT_EQ(code, 0) << out;
    return out;
  }

  // The centre of a dumped object whose path ends with `suffix`.
  static bool Centre(const std::string& out, const std::string& suffix, int& x, int& y) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] != '{') continue;
      rapidjson::Document dump;
      dump.Parse(line.c_str());
      if (dump.HasParseError() || !dump.HasMember("objects") || !dump["objects"].IsArray()) continue;
      for (const auto& o : dump["objects"].GetArray()) {
        std::string path = o["path"].GetString();
        if (path.size() < suffix.size() ||
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
          continue;
        const auto& r = o["rect"];
        x = int(r[0].GetDouble() + r[2].GetDouble() / 2);
        y = int(r[1].GetDouble() + r[3].GetDouble() / 2);
        return true;
      }
    }
    return false;
  }

  // Every run of 64 hex digits in `text` that is the digest of a live or expired token.
  int TokensIn(const std::string& text) {
    static const std::regex hex64("[0-9a-f]{64}");
    int found = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), hex64); it != std::sregex_iterator();
         ++it) {
      std::string digest = hikaya_server::Secrets::TokenDigest(it->str()), hex, count;
      static const char digits[] = "0123456789abcdef";
      for (unsigned char c : digest) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
      }
      std::string error;
      EXPECT_TRUE(
          cluster_->Exec(db_, "SELECT count(*) FROM tokens WHERE token_digest = decode('" + hex + "', 'hex')",
                         &error, &count))
          << error;
      found += count == "1";
    }
    return found;
  }

  int TokensInFolder(const std::string& folder) {
    int found = 0;
    std::error_code ec;
    for (const auto& file : fs::recursive_directory_iterator(folder, ec))
      if (file.is_regular_file())
        found += TokensIn(engine::FileIO::ReadFile(file.path().string()).value_or(""));
    return found;
  }

  testing_support::ScratchDir dir_{"hikaya-app-cloud"};
  TestCluster* cluster_ = nullptr;
  std::string db_;
  std::unique_ptr<ServerProcess> server_;
  PairedAccount account_;
};

TEST_F(HikayaOnServer, AProfileBackedUpAtHomeIsRestoredOnTheSchoolTablet) {
  ASSERT_TRUE(hikaya_server::Secrets::Init());
  const std::string home = (dir_.path() / "home").string();
  const std::string school = (dir_.path() / "school").string();

  // The way to the stars of the first book, found by runs that only look (and sign in nowhere).
  const std::string look = (dir_.path() / "look").string();
  auto tap = [](int x, int y) {
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 120\n";
  };
  int x = 0, y = 0;
  std::string way = "wait 120\n";
  for (const char* target :
       {"CategoriesPage/Category1/Card/Picture", "ShelfPage/Row/Book1", "Chrome/StarsSlot/Stars/Star4"}) {
    ASSERT_TRUE(Centre(Run(look, way + "dump\nquit\n", false), target, x, y))
        << "no " << target << " on screen";
    way += tap(x, y);
  }

  // Home: signed in during the first frames (the server answers in real time, the frames
  // are many), a category, a book, four stars, back to the shelf, back to the categories.
  const std::string homeOut = Run(home, way + "key escape\nwait 60\nkey escape\nwait 150\nquit\n");
  ASSERT_NE(homeOut.find("User signed in successfully: Layla (" + account_.userId + ")"), std::string::npos)
      << homeOut;
  ASSERT_NE(homeOut.find("Finished uploading..."), std::string::npos) << homeOut;
  const std::string homeFile = home + "/" + account_.userId + ".json";
  const auto profile = engine::FileIO::ReadFile(homeFile);
  ASSERT_TRUE(profile) << homeFile;
  rapidjson::Document records;
  records.Parse(profile->c_str());
  ASSERT_TRUE(!records.HasParseError() && records.IsArray() && records.Size() == 1) << *profile;
  EXPECT_EQ(records[0]["reviewStars"].GetInt(), 4) << *profile;
  const std::string book = records[0]["name"].GetString();

  // The rating went to the tree under the player's own place.
  engine::RemoteRequest all;
  all.url = server_->url() + "/admin/tree/ratings";
  all.bearer = ServerProcess::kAdminToken;
  engine::HttpResponse tree = all.Send();
  EXPECT_EQ(tree.body,
            R"({"leaves":[{"path":[")" + book + R"(",")" + account_.userId + R"(","rating"],"value":4}]})");

  // School: a fresh data folder, the same account; the restore replaces the empty list.
  const std::string schoolOut = Run(school, "wait 200\nquit\n");
  EXPECT_NE(schoolOut.find("File downloaded. Path "), std::string::npos) << schoolOut;
  EXPECT_EQ(engine::FileIO::ReadFile(school + "/" + account_.userId + ".json"), profile);

  // No token in either program's output, their data folders, or the server's log.
  ASSERT_TRUE(server_->Stop());
  EXPECT_EQ(TokensIn(homeOut) + TokensIn(schoolOut), 0);
  EXPECT_EQ(TokensInFolder(home) + TokensInFolder(school), 0);
  EXPECT_EQ(TokensIn(server_->log()), 0);
  std::string count, error;
  ASSERT_TRUE(cluster_->Exec(db_, "SELECT count(*) FROM tokens", &error, &count)) << error;
  EXPECT_EQ(count, "2") << "each tablet holds a token the check above looked for";
}

}  // namespace

namespace {

std::string Hikaya(const std::vector<std::string>& options, const std::string& data, int* code) {
  std::vector<std::string> args = {
      std::string(HIKAYA_BINARY_DIR) + "/main/hikaya", "--headless", "--frames", "1", "--resources",
      std::string(HIKAYA_BINARY_DIR) + "/resources",   "--data-dir", data};
  args.insert(args.end(), options.begin(), options.end());
  std::string out;
  *code = RunProgram(args, "", 120, &out);
  return out;
}

TEST(HikayaServerOption, AnAddressThatCannotServeIsAUsageError) {
  if (!fs::exists(std::string(HIKAYA_BINARY_DIR) + "/main/hikaya")) GTEST_SKIP() << "hikaya is not built";
  testing_support::ScratchDir dir("hikaya-server-option");
  struct Case {
    std::string url, message;
  };
  const Case cases[] = {
      {"ftp://example.org", "hikaya: --server: the server address must start with http:// or https://"},
      {"http://", "hikaya: --server: the server address names no host"},
      {"https://family:secret@example.org",
       "hikaya: --server: the server address may not carry a user name or password"},
      {"http://example.org/?next=evil",
       "hikaya: --server: the server address may not hold a query or a fragment"},
      {"http://example.org/a b", "hikaya: --server: the server address holds a space or a control character"},
  };
  for (const Case& c : cases) {
    int code = 0;
    const std::string out = Hikaya({"--server", c.url}, dir.str(), &code);
    EXPECT_EQ(code, 2) << c.url;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

TEST(HikayaServerOption, TheAddressIsStoredOnceGivenAndLocalForgetsIt) {
  if (!fs::exists(std::string(HIKAYA_BINARY_DIR) + "/main/hikaya")) GTEST_SKIP() << "hikaya is not built";
  testing_support::ScratchDir dir("hikaya-server-option");
  const std::string settings = dir.str() + "/" + engine::SettingsStore::kFileName;
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(testing_support::FreePort());
  auto stored = [&] {
    engine::SettingsStore store;
    EXPECT_TRUE(store.Open(settings));
    return store.GetString(engine::RemoteServices::kServerUrlKey, "<none>");
  };
  int code = 0;
  std::string out = Hikaya({"--server", nowhere}, dir.str(), &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(stored(), nowhere);
  out = Hikaya({}, dir.str(), &code);  // later starts use it without being told
  EXPECT_NE(out.find("SERVICES: using hikaya-server at " + nowhere), std::string::npos) << out;
  out = Hikaya({"--server", "local"}, dir.str(), &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(out.find("SERVICES: using hikaya-server"), std::string::npos) << out;
  EXPECT_EQ(stored(), "<none>");
}

}  // namespace
