/*
 * Exercises whole-file reads and atomic writes inside scratch folders that the tests make for
 * themselves. A write also sweeps temporaries of its own target whose names carry the id of a dead
 * process, so one test builds such names by hand and watches which of them survive. Failures are
 * read from the returned value and from the optional error text.
 */
#include "engine/platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

TEST(FileIO, AtomicWriteCreatesFoldersReplacesContentAndLeavesNoTemporaryFile) {
  testing_support::ScratchDir dir;
  const std::string path = (dir.path() / "a" / "b" / "Guest.json").string();
  ASSERT_TRUE(FileIO::WriteFileAtomically(path, "a much longer first content"));
  // Shorter than the first content and with a NUL inside, so leftover old bytes or a cut at the
  // NUL would both show up in the comparison.
  ASSERT_TRUE(FileIO::WriteFileAtomically(path, std::string("[]\0x", 4)));
  EXPECT_EQ(FileIO::ReadFile(path), std::string("[]\0x", 4));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(fs::path(path).parent_path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(FileIO, TemporariesOfKilledWritersAreSweptAndOthersKept) {
  testing_support::ScratchDir dir;
  const std::string path = (dir.path() / "Guest.json").string();
  // A child that exits at once: its pid names a process that no longer exists.
  pid_t gone = fork();
  // _exit skips the exit handlers and stdio buffers that the child inherited from the test
  // program.
  if (gone == 0) _exit(0);
  // Until it is waited for, an ended child remains a zombie and its pid still counts as existing,
  // so the sweep could take it for a running writer.
  waitpid(gone, nullptr, 0);
  const std::string stale = path + ".tmp-" + std::to_string(gone) + "-0";
  const std::string live = path + ".tmp-" + std::to_string(getppid()) + "-3";  // a running process
  const std::string other = (dir.path() / "Other.json.tmp-1-0").string();      // another file's
  // These writes have targets of their own, so none of them may sweep `stale`; the check below
  // confirms that it is still there before `path` is written.
  for (const auto& f : {stale, live, other}) ASSERT_TRUE(FileIO::WriteFileAtomically(f, "x"));
  ASSERT_TRUE(fs::exists(stale));

  ASSERT_TRUE(FileIO::WriteFileAtomically(path, "[]"));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(FileIO::ReadFile(path), "[]");

  // Download landing files carry their own marker and are swept by it.
  const std::string landed = path + ".download-" + std::to_string(gone) + "-1";
  const std::string landing = path + ".download-" + std::to_string(getppid()) + "-2";
  for (const auto& f : {landed, landing}) ASSERT_TRUE(FileIO::WriteFileAtomically(f, "x"));
  // Here the sweep is called directly, and the marker argument selects which family of temporaries
  // it looks at.
  FileIO::RemoveStaleTemporaries(path, ".download-");
  EXPECT_FALSE(fs::exists(landed));
  EXPECT_TRUE(fs::exists(landing));
}

TEST(FileIO, ReadsFilesWholeWhetherOrNotTheyTellTheirSize) {
  testing_support::ScratchDir dir;
  const std::string path = (dir.path() / "big.json").string();
  std::string big(300000, 'x');
  // Changing a byte every 997 positions, starting with a NUL at 0, makes lost or swapped blocks
  // visible in an otherwise uniform text.
  for (size_t i = 0; i < big.size(); i += 997) big[i] = char(i % 251);
  ASSERT_TRUE(FileIO::WriteFileAtomically(path, big));
  EXPECT_EQ(FileIO::ReadFile(path), big);
  ASSERT_TRUE(FileIO::WriteFileAtomically(path, ""));
  // An empty file is a successful read: the optional holds "", unlike the nullopt of a missing
  // file.
  EXPECT_EQ(FileIO::ReadFile(path), "");
  // Files under /proc have a size of 0 and content all the same.
  const auto status = FileIO::ReadFile("/proc/self/status");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->rfind("Name:", 0), 0u);
  EXPECT_EQ(status->back(), '\n');
}

TEST(FileIO, FailuresSayWhatAndWhere) {
  testing_support::ScratchDir dir;
  std::string error;
  const std::string missing = (dir.path() / "missing.json").string();
  EXPECT_EQ(FileIO::ReadFile(missing, &error), std::nullopt);
  EXPECT_EQ(error, "cannot open " + missing + ": No such file or directory");
  EXPECT_EQ(FileIO::ReadFile(dir.str(), &error), std::nullopt);
  EXPECT_EQ(error, "cannot open " + dir.str() + ": it is a folder");

  // A folder sits where the file should go: the write fails and the folder is untouched.
  fs::create_directories(dir.path() / "taken" / "inside");
  const std::string taken = (dir.path() / "taken").string();
  EXPECT_FALSE(FileIO::WriteFileAtomically(taken, "x", &error));
  EXPECT_EQ(error.rfind("cannot write " + taken + ": ", 0), 0u) << error;
  // The nested folder makes `taken` non-empty, so a write that cleared the way for itself would be
  // noticed here.
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken" / "inside"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);  // no temporary file left behind
}

}  // namespace
}  // namespace engine
