// Two copies of hikaya on one data folder, started together round after round: one changes
// the interface language, both sign in with the same account and restore the same cloud
// copy. Every change survives whichever copy exits last, and each download is judged on
// its own bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/file_io.h"
#include "engine/platform/settings_store.h"
#include "engine/services/local/local_services.h"
#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::RunHikaya;

constexpr int kRounds = 50;
const std::string kAccount = "Layla";
const std::string kCloudCopy =
    R"([{"name":"The Little Red Kite","pageCount":16,"currentPage":5,"readPageCount":7,"language":"English","reviewStars":3}])";

TEST(TwoCopies, KeepEachOthersSettingsAndJudgeEachDownloadOnItsOwnBytes) {
  testing_support::ScratchDir dir("two-copies");
  const fs::path data = dir.path() / "data";
  const std::string id = engine::LocalSignInClient::UserIdFor(kAccount);
  {
    engine::LocalServices services(data.string());
    ASSERT_TRUE(
        services.storage().PutBytesAsync(id + ".json", kCloudCopy, {}).Wait(std::chrono::seconds(10)));
  }
  const std::vector<std::string> common = {
      "--headless", "--data-dir", data.string(), "--resources", testing_support::BuiltResources(),
      "--account",  kAccount};
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool arabic = round % 2 == 0;
    // Which copy exits last changes every round: the later save must not undo the earlier.
    // Both runs last long enough for their sign-in's download to land even on a loaded
    // machine: a copy that quits first leaves its download unfinished.
    const std::string shortRun = "120", longRun = "160";
    std::vector<std::string> language = common, signInOnly = common;
    language.insert(language.end(),
                    {"--lang", arabic ? "ar" : "en", "--frames", arabic ? shortRun : longRun});
    signInOnly.insert(signInOnly.end(), {"--frames", arabic ? longRun : shortRun});
    ProcessResult a, b;
    std::thread first([&] { a = RunHikaya(language); });
    std::thread second([&] { b = RunHikaya(signInOnly); });
    first.join();
    second.join();

    for (const ProcessResult* run : {&a, &b}) {
      const std::string log = run->out + run->err;
      ASSERT_EQ(run->exitCode, 0) << run->err.substr(0, 3000);
      EXPECT_NE(log.find("File downloaded. Path "), std::string::npos) << log.substr(0, 3000);
      EXPECT_EQ(log.find("is not a profile"), std::string::npos) << log.substr(0, 3000);
      EXPECT_EQ(log.find("cannot replace"), std::string::npos) << log.substr(0, 3000);
      EXPECT_EQ(log.find("cannot keep a copy"), std::string::npos) << log.substr(0, 3000);
    }
    engine::SettingsStore settings;
    ASSERT_TRUE(settings.Open((data / engine::SettingsStore::kFileName).string()));
    EXPECT_EQ(settings.GetInt("CurrentLanguage", -1), arabic ? 1 : 0);
    EXPECT_EQ(settings.GetString("PlayerId"), id);
    EXPECT_EQ(settings.GetString("PlayerName"), kAccount);
    settings.Abandon();  // read only: nothing of the test's own goes into the file

    EXPECT_EQ(engine::FileIO::ReadFile((data / (id + ".json")).string()).value_or("<none>"), kCloudCopy);
    size_t kept = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
      const std::string name = entry.path().filename().string();
      EXPECT_NE(name.rfind(id + ".json.download", 0), 0u) << name << " left behind";
      if (name.rfind(id + ".json.before-restore-", 0) == 0) ++kept;
    }
    if (round > 0) {
      EXPECT_GE(kept, 1u) << "the file each restore replaced is kept";
    }
    EXPECT_LE(kept, 4u) << "the newest three, and one more while two copies restore at once";
    if (HasFailure()) break;  // one broken round says it all
  }
}

}  // namespace
