/*
 * Tests both outputs of the Debug log: lines in a file and entries collected in memory by
 * LogCapture. The file tests open the log, write, close it and read the file back, and their
 * fixture closes it again at the end because the open file is state of the whole process. The
 * capture tests cover levels, threads, nesting and the hook that supplies an object's name.
 */
#include "engine/platform/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/platform/file_io.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

class LogFile : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so the log does not stay open into the next test.
  void TearDown() override { Debug::CloseFile(); }
  // A file that cannot be read becomes visible text in the failed comparison instead of an empty
  // optional to handle.
  std::string read(const std::string& path) { return FileIO::ReadFile(path).value_or("<missing>"); }
  testing_support::ScratchDir dir_;
};

TEST_F(LogFile, LinesCarryATimestampTheLevelAndTheMessage) {
  const std::string path = (dir_.path() / Debug::kFileName).string();
  ASSERT_TRUE(Debug::OpenFile(path));
  LogCapture quiet;  // keeps the terminal clean; the file still gets every line
  Debug::Log("hello");
  Debug::LogWarning("careful");
  Debug::LogError("broken\nFAKE INFO line");
  // 17 counts the NUL; without the length the string would end after "nul".
  Debug::Log(std::string("nul\0byte\x1b[31m\tend", 17));
  Debug::Log("after");
  Debug::CloseFile();

  // Each line has to match in full, so the rest of a broken message, standing on a line without a
  // timestamp, would fail.
  std::regex line(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) (INFO|WARN|ERROR) (.*))");
  std::string text = read(path);
  std::vector<std::string> got;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::smatch m;
    std::string l = text.substr(start, end - start);
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    // The timestamp changes from run to run and is dropped after its form has been checked.
    got.push_back(m[2].str() + " " + m[3].str());
  }
  // A message with a line break stays one line, so it cannot forge an entry of its own.
  // A NUL byte or a terminal escape is written as an escape: the line goes on after it and
  // the next entry keeps its own line.
  EXPECT_EQ(got, (std::vector<std::string>{"INFO hello", "WARN careful", "ERROR broken\\nFAKE INFO line",
                                           "INFO nul\\x00byte\\x1b[31m\\tend", "INFO after"}));
}

TEST_F(LogFile, AVeryLongMessageIsCutWithANoteOfWhatWasLeftOut) {
  const std::string path = (dir_.path() / Debug::kFileName).string();
  ASSERT_TRUE(Debug::OpenFile(path));
  LogCapture capture;
  // Two-byte letters across the cut: the line keeps whole characters.
  std::string arabic;
  while (arabic.size() < 50000) arabic += "\xD8\xA8";
  // The first row is exactly at the limit and gets no note. In the last, the leading "x" puts the
  // letters at odd offsets, so byte 8192 would split one: 8191 bytes are kept, and 50001 - 8191 =
  // 41810 are left out.
  const struct {
    std::string message;
    std::string expectedTail;
  } cases[] = {
      {std::string(Debug::kMaxMessageBytes, 'a'), std::string(20, 'a')},
      {std::string(Debug::kMaxMessageBytes + 10, 'b'), "bbb ... (10 more bytes left out)"},
      {"x" + arabic, "\xD8\xA8 ... (41810 more bytes left out)"},  // cut before the letter at 8192
  };
  for (const auto& c : cases) Debug::Log(c.message);
  Debug::CloseFile();
  std::istringstream lines(read(path));
  std::string line;
  for (const auto& c : cases) {
    ASSERT_TRUE(std::getline(lines, line));
    // The 80 bytes leave room for what surrounds the message: 29 for timestamp, level and spaces,
    // and 32 for the longest note here.
    EXPECT_LE(line.size(), Debug::kMaxMessageBytes + 80);
    // Guards the subtraction below, which is unsigned and would wrap on a shorter line.
    ASSERT_GE(line.size(), c.expectedTail.size());
    EXPECT_EQ(line.substr(line.size() - c.expectedTail.size()), c.expectedTail);
  }
  EXPECT_EQ(capture.entries()[1].message.size(), Debug::kMaxMessageBytes + 10) << "captures keep it whole";
}

TEST_F(LogFile, RotatesOnceTheLimitIsReachedAndKeepsOneOldFile) {
  const std::string path = (dir_.path() / Debug::kFileName).string();
  ASSERT_TRUE(Debug::OpenFile(path, 200));
  LogCapture quiet;
  // A line takes about 61 bytes: 29 before the message, 31 of message and the line break. Three
  // fit into 200, so twelve lines force several rotations, and older files have to be dropped for
  // ".1" to stay the only one.
  for (int i = 0; i < 12; ++i) Debug::Log("line number " + std::to_string(i) + " with some padding");
  Debug::CloseFile();

  ASSERT_TRUE(fs::exists(path + ".1"));
  EXPECT_FALSE(fs::exists(path + ".2"));
  EXPECT_LE(fs::file_size(path), 200u);
  EXPECT_LE(fs::file_size(path + ".1"), 200u);
  EXPECT_NE(read(path).find("line number 11 "), std::string::npos);
  EXPECT_EQ(read(path).find("line number 0 "), std::string::npos);
}

TEST_F(LogFile, ReopeningAFullFileRotatesItFirst) {
  const std::string path = (dir_.path() / Debug::kFileName).string();
  ASSERT_TRUE(FileIO::WriteFileAtomically(path, std::string(300, 'x') + "\n"));
  ASSERT_TRUE(Debug::OpenFile(path, 200));
  LogCapture quiet;
  Debug::Log("fresh");
  Debug::CloseFile();
  // The 300 letters and the line break, moved whole: "fresh" went into a new file and not onto the
  // end of this one.
  EXPECT_EQ(fs::file_size(path + ".1"), 301u);
  EXPECT_NE(read(path).find("INFO fresh"), std::string::npos);
}

TEST_F(LogFile, AFileThatCannotBeOpenedIsReportedAndNothingBreaks) {
  // The temporary stream closes at the end of the statement, leaving a regular file where the log
  // path needs a folder.
  std::ofstream(dir_.path() / "blocker") << "x";
  const std::string path = (dir_.path() / "blocker" / "hikaya.log").string();
  // Has to exist before OpenFile, whose failure is itself reported through the log.
  LogCapture log;
  EXPECT_FALSE(Debug::OpenFile(path));
  EXPECT_TRUE(log.containsText("LOG: cannot open the log file " + path + ": "));
  // An empty path means that no log file is open; logging goes on without one.
  EXPECT_EQ(Debug::filePath(), "");
  Debug::Log("still fine");
  EXPECT_TRUE(log.contains("still fine"));
}

TEST(LogCapture, CollectsExactMessagesByLevelFromEveryThreadAndNests) {
  LogCapture outer;
  {
    LogCapture inner;
    Debug::Log("info");
    // Joining at once ensures that the worker's message has been logged before it is looked for.
    std::thread([] { Debug::LogWarning("from a worker"); }).join();
    EXPECT_EQ(inner.messages(LogLevel::Warning), std::vector<std::string>{"from a worker"});
  }
  Debug::LogError("after inner");
  EXPECT_EQ(outer.messages(LogLevel::Info), std::vector<std::string>{"info"});
  EXPECT_EQ(outer.messages(LogLevel::Error), std::vector<std::string>{"after inner"});
  // The outer capture also received what was logged while the inner one was active. Below,
  // contains() wants the whole message, while containsText() accepts a part of it.
  EXPECT_TRUE(outer.contains("from a worker"));
  EXPECT_FALSE(outer.contains("from a"));
  EXPECT_TRUE(outer.containsText("from a"));
  outer.clear();
  EXPECT_TRUE(outer.entries().empty());
}

TEST(LogCapture, LinesAttachedToAnObjectCarryItsNameThroughTheHook) {
  // The log never looks inside an object, so any address stands in for one here.
  static int bookStandIn = 0;
  const auto* book = reinterpret_cast<const Object*>(&bookStandIn);
  // The hook is a global pointer, so the old one is kept and put back.
  auto* previous = g_logContextName;
  LogCapture log;

  g_logContextName = nullptr;
  Debug::Log("no hook", book);
  // A lambda without captures converts to a plain function pointer; it can still use bookStandIn
  // because that variable is static.
  g_logContextName = [](const Object* o) {
    return o == reinterpret_cast<const Object*>(&bookStandIn) ? std::string("BookController")
                                                              : std::string("?");
  };
  Debug::Log("hooked", book);
  Debug::Log("no object");
  // Put back before the checks, since a failed ASSERT_EQ would return and leave the hook set for
  // later tests.
  g_logContextName = previous;

  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].context, "");
  EXPECT_EQ(entries[1].context, "BookController");
  EXPECT_EQ(entries[1].message, "hooked");
  EXPECT_EQ(entries[2].context, "");
}

}  // namespace
}  // namespace engine
