/*
 * Checks where voice recordings live and how they are looked up, using real files in a scratch
 * data folder. A recording sits in a folder named after its book under Recordings, in a file named
 * after its page. The tests build the expected paths themselves, then compare them with what
 * naming, lookup and removal return. Refusals come back as an empty path or false, and bad names
 * and pages outside the book are also logged.
 */
#include "src/narration/voice_recordings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using hikaya::VoiceRecordings;

class VoiceRecordingsTest : public ::testing::Test {
 protected:
  // The override is global to the process, so TearDown clears it again for whatever test runs
  // next.
  void SetUp() override { engine::Paths::SetDataDirOverride(data.str()); }
  void TearDown() override { engine::Paths::SetDataDirOverride(""); }

  fs::path book(const std::string& resourceName) const { return data.path() / "Recordings" / resourceName; }
  // The content is only a stub, since these tests ask whether a file is there and never play it.
  void put(const fs::path& file) const {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "RIFF";
  }

  testing_support::ScratchDir data{"recordings"};
};

// The page count sets the width, not the page: page 99 is 99 in a book of 99 but 099 in one of
// 120. FileName accepts page 99 of 99, although PathFor refuses a page equal to the count.
TEST_F(VoiceRecordingsTest, PagesAreNumberedAtTheWidthOfTheBooksPageImages) {
  struct Case {
    int page, pagesCount;
    const char* name;
  } cases[] = {
      {0, 24, "Page_00.wav"},   {7, 24, "Page_07.wav"},    {99, 99, "Page_99.wav"},
      {7, 100, "Page_007.wav"}, {99, 120, "Page_099.wav"}, {120, 999, "Page_120.wav"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VoiceRecordings::FileName(c.page, c.pagesCount), c.name) << c.page << " of " << c.pagesCount;
  EXPECT_EQ(VoiceRecordings::PathFor("Park", 7, 24), (book("Park") / "Page_07.wav").string());
}

// ClipPath is given no page count, so it has to find the file under either width.
TEST_F(VoiceRecordingsTest, ARecordingIsFoundAtEitherWidthAndOnlyForItsPage) {
  EXPECT_EQ(VoiceRecordings::ClipPath("Park", 7), "") << "no recording yet";
  put(book("Park") / "Page_07.wav");
  put(book("Long") / "Page_007.wav");
  EXPECT_EQ(VoiceRecordings::ClipPath("Park", 7), (book("Park") / "Page_07.wav").string());
  EXPECT_EQ(VoiceRecordings::ClipPath("Long", 7), (book("Long") / "Page_007.wav").string());
  EXPECT_EQ(VoiceRecordings::ClipPath("Park", 8), "");
  EXPECT_EQ(VoiceRecordings::ClipPath("Other", 7), "") << "recordings belong to their book";
  EXPECT_EQ(VoiceRecordings::ClipPath("Park", -1), "");
  fs::create_directories(book("Park") / "Page_09.wav");
  EXPECT_EQ(VoiceRecordings::ClipPath("Park", 9), "") << "a folder is no recording";
}

// The result tells whether a recording was deleted, so the second call for the same page returns
// false.
TEST_F(VoiceRecordingsTest, RemoveDeletesOnlyThatPagesRecording) {
  put(book("Park") / "Page_07.wav");
  put(book("Park") / "Page_08.wav");
  EXPECT_TRUE(VoiceRecordings::Remove("Park", 7));
  EXPECT_EQ(VoiceRecordings::ClipPath("Park", 7), "");
  EXPECT_NE(VoiceRecordings::ClipPath("Park", 8), "");
  EXPECT_FALSE(VoiceRecordings::Remove("Park", 7)) << "nothing left to remove";
}

// The two files lie where an unchecked name would lead: ".." from Recordings reaches the first,
// "." or an empty name the second. The last name is given its length because a plain literal would
// end at the null character.
TEST_F(VoiceRecordingsTest, ANameThatIsNotOneFolderIsRefusedEverywhere) {
  put(data.path() / "Page_07.wav");
  put(data.path() / "Recordings" / "Page_07.wav");
  const std::string names[] = {"", ".", "..", "../..", "a/b", "a\\b", std::string("a\0b", 3)};
  for (const std::string& name : names) {
    // A fresh capture for each name, so that an earlier name's message cannot satisfy the check.
    engine::LogCapture log;
    EXPECT_EQ(VoiceRecordings::ClipPath(name, 7), "") << name;
    EXPECT_EQ(VoiceRecordings::PathFor(name, 7, 24), "") << name;
    EXPECT_FALSE(VoiceRecordings::Remove(name, 7)) << name;
    EXPECT_TRUE(log.containsText("is not one folder name")) << name;
  }
  EXPECT_TRUE(fs::exists(data.path() / "Page_07.wav")) << "nothing outside a book's folder is touched";
  EXPECT_TRUE(fs::exists(data.path() / "Recordings" / "Page_07.wav"));
}

// Pages count from 0, so 23 is the last of 24 and 24 is the first one refused.
TEST_F(VoiceRecordingsTest, APageOutsideTheBookHasNoPlaceForARecording) {
  for (int page : {-1, 24, 1000}) {
    engine::LogCapture log;
    EXPECT_EQ(VoiceRecordings::PathFor("Park", page, 24), "") << page;
    EXPECT_TRUE(log.contains("VoiceRecordings: page " + std::to_string(page) +
                             " is outside the 24 pages of \"Park\""))
        << page;
  }
}

}  // namespace
