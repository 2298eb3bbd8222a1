/*
 * Checks the local analytics service by reading back what it writes to analytics.log, one JSON
 * object to a line. Logging runs as a task, so the tests finish it before they read the file.
 * Refused names are the exception: their tasks come back already faulted.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>

#include "engine/platform/file_io.h"
#include "engine/platform/json.h"
#include "engine/platform/log.h"
#include "tests/engine/services/services_fixture.h"

namespace engine {
namespace {

class AnalyticsLog : public ServicesTest {
 protected:
  // Yields only lines closed by a newline, so a half-written last line is left out: "a\nb\nc"
  // gives "a" and "b". A file that cannot be read counts as no lines.
  std::vector<std::string> Lines() {
    std::string text = FileIO::ReadFile((dir_.path() / "analytics.log").string()).value_or("");
    std::vector<std::string> out;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    return out;
  }
};

TEST_F(AnalyticsLog, EachEventIsOneJsonLine) {
  Finish(services().analytics().LogEvent("English"));
  // The line break must reach the file escaped; written raw it would split this event and Lines
  // would return three entries.
  Finish(services().analytics().LogEvent("Arabic", {{"from", "line\nbreak \"quoted\""}}));
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  rapidjson::Document first, second;
  ASSERT_TRUE(Json::Parse(lines[0], first, "line 1"));
  ASSERT_TRUE(Json::Parse(lines[1], second, "line 2"));
  EXPECT_STREQ(first["event"].GetString(), "English");
  EXPECT_EQ(std::string(first["time"].GetString()).size(), 20u);
  EXPECT_TRUE(first["parameters"].ObjectEmpty());
  EXPECT_STREQ(second["event"].GetString(), "Arabic");
  EXPECT_STREQ(second["parameters"]["from"].GetString(), "line\nbreak \"quoted\"");
}

TEST_F(AnalyticsLog, BadNamesAreRefusedAndNothingIsWritten) {
  LogCapture log;
  for (const std::string& name :
       std::vector<std::string>{"", "1st", "two words", "a-b", std::string(41, 'a')}) {
    auto task = services().analytics().LogEvent(name);
    EXPECT_TRUE(task.isFaulted());
    EXPECT_TRUE(log.contains("ANALYTICS: refused the event name \"" + name + "\"")) << name;
  }
  // One bad parameter name refuses the whole event, even when the event name is valid.
  EXPECT_TRUE(services().analytics().LogEvent("English", {{"bad key", "x"}}).isFaulted());
  EXPECT_TRUE(log.contains("ANALYTICS: refused the parameter name \"bad key\" of the event English"));
  EXPECT_TRUE(Lines().empty());
  // 40 characters is the longest name accepted; the 41 in the list above are one too many.
  EXPECT_TRUE(LocalAnalytics::IsValidEventName(std::string(40, 'a')));
}

TEST_F(AnalyticsLog, AFailureToRecordIsLogged) {
  LogCapture log;
  LocalServices::faults().failNext("analytics.log", "disk full");
  Finish(services().analytics().LogEvent("English"));
  EXPECT_TRUE(log.contains("ANALYTICS: the event was not recorded: disk full"));
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
}  // namespace engine
