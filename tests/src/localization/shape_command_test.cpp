#include "src/localization/shape_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "src/localization/char_set_control.h"
#include "src/localization/utf8.h"

namespace hikaya {
namespace {

// Input lines: "مرحبا", an empty line, "abc 12", "سلام (عليكم)?" with a CRLF ending.
const std::string kInput =
    "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\n"
    "\n"
    "abc 12\n"
    "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 (\xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85)?\r\n";

TEST(ShapeCommand, WritesDisplayStringsLineByLine) {
  std::istringstream in(kInput);
  std::ostringstream out;
  EXPECT_EQ(RunShapeCommand(in, out, false), 0);
  EXPECT_EQ(out.str(),
            "\xEF\xBA\x8E\xEF\xBA\x92\xEF\xBA\xA3\xEF\xBA\xAE\xEF\xBB\xA3\n"
            "\n"
            "abc 12\n"
            "\xD8\x9F(\xEF\xBB\xA2\xEF\xBB\x9C\xEF\xBB\xB4\xEF\xBB\xA0\xEF\xBB\x8B) "
            "\xEF\xBB\xA1\xEF\xBB\xBC\xEF\xBA\xB3\n");
}

TEST(ShapeCommand, WritesCodePoints) {
  std::istringstream in(kInput);
  std::ostringstream out;
  EXPECT_EQ(RunShapeCommand(in, out, true), 0);
  EXPECT_EQ(out.str(),
            "U+FE8E U+FE92 U+FEA3 U+FEAE U+FEE3\n"
            "\n"
            "U+0061 U+0062 U+0063 U+0020 U+0031 U+0032\n"
            "U+061F U+0028 U+FEE2 U+FEDC U+FEF4 U+FEE0 U+FECB U+0029 U+0020 U+FEE1 U+FEFC U+FEB3\n");
}

// The whole-line display string and what a label shows part where Latin words or
// punctuation stand beside Arabic: a label shapes word by word and reverses the words.
TEST(ShapeCommand, LabelShowsWhatALabelDraws) {
  const std::string kitab = "\u0643\u062A\u0627\u0628", marhaba = "\u0645\u0631\u062D\u0628\u0627";
  const std::string kitabShaped = "\uFE8F\uFE8E\uFE98\uFEDB",
                    marhabaShaped = "\uFE8E\uFE92\uFEA3\uFEAE\uFEE3";
  struct Case {
    std::string in, line, label;
  };
  const Case cases[] = {
      {marhaba, marhabaShaped, marhabaShaped},
      {kitab + " Hello World", "Hello World " + kitabShaped, "World Hello " + kitabShaped},
      {"abc, " + marhaba, marhabaShaped + "abc, ", marhabaShaped + " abc,"},
      {"  " + marhaba + " " + kitab + " ", " " + kitabShaped + " " + marhabaShaped + "  ",
       kitabShaped + " " + marhabaShaped},
      {"Hello  world ", "Hello  world ", "Hello  world "},  // no Arabic letter: as written
  };
  for (const Case& c : cases) {
    for (bool label : {false, true}) {
      std::istringstream in(c.in + "\n");
      std::ostringstream out;
      ShapeOptions options;
      options.label = label;
      EXPECT_EQ(RunShapeCommand(in, out, options), 0);
      EXPECT_EQ(out.str(), (label ? c.label : c.line) + "\n") << c.in << (label ? " as a label" : "");
    }
  }
}

// Input read in chunks: lines that straddle a chunk boundary, and one longer than a chunk,
// come out whole and in order.
TEST(ShapeCommand, LongInputsComeOutLineForLine) {
  const CharSetControl& shaper = CharSetControl::control();
  std::vector<std::string> lines;
  for (int n = 0; n < 6000; ++n)
    lines.push_back(std::to_string(n) + " \u0645\u0631\u062D\u0628\u0627 abc " +
                    std::string(size_t(n % 13), 'x'));
  lines.insert(lines.begin() + 3000, std::string(200000, 'y') + "\u0628");
  std::string input, expected;
  for (const std::string& l : lines) {
    input += l + "\n";
    expected += shaper.displayString(l) + "\n";
  }
  input.pop_back();  // the last line without its break
  std::istringstream in(input);
  std::ostringstream out;
  EXPECT_EQ(RunShapeCommand(in, out, false), 0);
  EXPECT_TRUE(out.str() == expected);
}

TEST(ShapeCommand, InvalidUtf8IsReplacedAndReported) {
  // A lone continuation byte before beh, and a last line without a line break.
  std::istringstream in("ok\n\x80\xD8\xA8");
  std::ostringstream out;
  engine::LogCapture log;
  EXPECT_EQ(RunShapeCommand(in, out, true), 0);
  EXPECT_EQ(out.str(), "U+006F U+006B\nU+FE8F U+FFFD\n");
  EXPECT_EQ(
      log.messages(engine::LogLevel::Warning),
      std::vector<std::string>{"shape: line 2 is not valid UTF-8; its invalid bytes are read as U+FFFD"});
}

// Arbitrary bytes: one valid UTF-8 output line per input line, whatever came in.
TEST(ShapeCommand, ArbitraryBytesGiveOneValidLineEach) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
  std::string input;
  const int lines = 300;
  for (int n = 0; n < lines; ++n) {
    const int len = length(rng);
    for (int i = 0; i < len; ++i) {
      char b = static_cast<char>(byte(rng));
      if (b == '\n') b = '\xD8';  // keep the line count; 0xD8 leads most Arabic letters
      input.push_back(b);
    }
    input.push_back('\n');
  }
  std::istringstream in(input);
  std::ostringstream out;
  engine::LogCapture log;  // the warnings are expected
  EXPECT_EQ(RunShapeCommand(in, out, false), 0);
  const std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), lines);
  std::u32string decoded;
  EXPECT_TRUE(utf8::Decode(text, decoded));
}

TEST(ShapeCommand, FailedOutputIsAnError) {
  std::istringstream in("abc\n");
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  engine::LogCapture log;
  EXPECT_EQ(RunShapeCommand(in, out, false), 1);
  EXPECT_TRUE(log.contains("shape: could not write the output"));
}

TEST(ShapeCommand, CommandLineGlue) {
  int code = -1;
  char prog[] = "hikaya", shape[] = "shape", bad[] = "--bogus", other[] = "--help";
  char* notShape[] = {prog, other, nullptr};
  EXPECT_FALSE(RunShapeCommandLine(2, notShape, code));
  EXPECT_EQ(code, -1);
  char* unknown[] = {prog, shape, bad, nullptr};
  EXPECT_TRUE(RunShapeCommandLine(3, unknown, code));
  EXPECT_EQ(code, 2);
  char* help[] = {prog, shape, other, nullptr};
  EXPECT_TRUE(RunShapeCommandLine(3, help, code));
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace hikaya
