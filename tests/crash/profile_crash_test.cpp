// The profile file survives the process being killed at any moment of a save: a helper
// saves two different lists in turn through PlayerProfile::SaveProfile and is killed with
// SIGKILL 200 times (four helpers at a time); after every kill the file reads as a profile
// and holds one of the two lists whole. The kill moments come from a fixed seed; what is
// asserted does not depend on where they land.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/file_io.h"
#include "src/books/book_progress.h"
#include "tests/crash/crash_lists.h"
#include "tests/support/scratch_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using hikaya::ProfileFile;

// A running save loop, killed and reaped by its owner.
class SaveLoop {
 public:
  explicit SaveLoop(const std::string& dataDir) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::string program = HIKAYA_PROFILE_SAVE_LOOP;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(dataDir.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~SaveLoop() {
    if (pid_ > 0) Kill();
    if (out_ >= 0) ::close(out_);
  }
  bool started() const { return pid_ > 0; }

  // Waits until the loop has finished `count` saves; false if it ended instead. The poll
  // limit only keeps a hung helper from hanging the suite.
  bool WaitForSaves(int count) {
    char buffer[64];
    while (saves_ < count) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) return false;
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      saves_ += int(n);
    }
    return true;
  }

  // SIGKILL, then reaps it; true when it was the kill that ended it.
  bool Kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int saves_ = 0;
};

TEST(ProfileCrash, AKilledSaveLeavesTheOldOrTheNewListWhole) {
  // Four loops run side by side, each on its own data folder, so 200 kills (mostly
  // program start-up time) fit in a few seconds.
  constexpr int kLoops = 4, kRounds = 50;
  std::vector<std::unique_ptr<testing_support::ScratchDir>> folders;
  std::vector<std::string> paths;
  const std::vector<hikaya::BookProgress> lists[2] = {crash_test::List(0), crash_test::List(1)};
  for (int i = 0; i < kLoops; ++i) {
    folders.push_back(std::make_unique<testing_support::ScratchDir>("profile-crash"));
    paths.push_back((folders.back()->path() / ProfileFile::FileName(crash_test::kPlayerId)).string());
    ASSERT_TRUE(engine::FileIO::WriteFileAtomically(paths.back(), ProfileFile::Write(lists[0])));
  }

  std::mt19937 random(20261223);
  // Up to a few saves' time after the first finished save, so kills land anywhere in one.
  std::uniform_int_distribution<int> extraSaves(0, 2), delayMicros(0, 8000);
  int found[2] = {0, 0};
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<SaveLoop>> loops;
    for (int i = 0; i < kLoops; ++i) {
      loops.push_back(std::make_unique<SaveLoop>(folders[size_t(i)]->str()));
      ASSERT_TRUE(loops.back()->started()) << "round " << round;
    }
    for (int i = 0; i < kLoops; ++i) {
      const std::string where = "round " + std::to_string(round) + ", loop " + std::to_string(i);
      SaveLoop& loop = *loops[size_t(i)];
      ASSERT_TRUE(loop.WaitForSaves(1 + extraSaves(random))) << where << ": the save loop stopped by itself";
      std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
      ASSERT_TRUE(loop.Kill()) << where;

      std::string error;
      const auto text = engine::FileIO::ReadFile(paths[size_t(i)], &error);
      ASSERT_TRUE(text) << where << ": " << error;
      const auto records = ProfileFile::Read(*text, &error);
      ASSERT_TRUE(records) << where << ": " << error;
      const bool old = *records == lists[0], fresh = *records == lists[1];
      ASSERT_TRUE(old || fresh) << where << ": the file holds " << records->size()
                                << " records of neither list";
      ++found[fresh ? 1 : 0];
    }
  }
  // Both lists turn up, so the kills fell at different points of the loop.
  EXPECT_GT(found[0], 0);
  EXPECT_GT(found[1], 0);
  // Nothing was ever set aside as unreadable. Temporary files of interrupted saves stay
  // behind (nobody removes them yet); their count shows how many kills hit a write.
  int interrupted = 0;
  for (const auto& folder : folders)
    for (const auto& entry : fs::directory_iterator(folder->path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << entry.path();
      interrupted += name.find(".tmp-") != std::string::npos;
    }
  RecordProperty("old", found[0]);
  RecordProperty("new", found[1]);
  RecordProperty("interruptedWrites", interrupted);
}

}  // namespace
