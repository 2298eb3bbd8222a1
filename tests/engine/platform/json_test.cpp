/*
 * Checks parsing of JSON text and files into RapidJSON documents, and the typed reading of members
 * from them. Failure is a false return or a null pointer, with the details in an error string that
 * callers may leave out. Parse errors carry name, line and column, while member errors name the
 * member and the kind of value found.
 */
#include "engine/platform/json.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

TEST(Json, HandWrittenFilesMayHaveCommentsAndTrailingCommas) {
  rapidjson::Document doc;
  std::string error;
  ASSERT_TRUE(
      Json::Parse("// the catalogue\n{ \"books\": [1, 2, /* three */ 3,], }", doc, "Books.json", &error))
      << error;
  EXPECT_EQ(doc["books"].Size(), 3u);
}

TEST(Json, ParseErrorsNameTheSourceLineAndColumn) {
  // The first row reports 3:3, where "b" starts, because the missing comma is noticed there. In
  // the third row x is the 8th character but the 10th byte. The NUL rows need explicit lengths, or
  // the text would end at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"{\n  \"a\": 1\n  \"b\": 2\n}", "Books.json:3:3: Missing a comma or '}' after an object member."},
      {"", "Books.json:1:1: The document is empty."},
      {"[\"\xd8\xb9\xd8\xb1\", x]", "Books.json:1:8: Invalid value."},  // columns count characters, not bytes
      {"[1] [2]", "Books.json:1:5: The document root must not be followed by other values."},
      {std::string("\0{\"kind\": 1}", 12), "Books.json:1:1: a NUL byte: this is not a text file, or it was damaged"},
      {std::string("{\n \"a\": \0}", 10), "Books.json:2:7: a NUL byte: this is not a text file, or it was damaged"},
  };
  for (const auto& [text, message] : cases) {
    rapidjson::Document doc;
    std::string error;
    EXPECT_FALSE(Json::Parse(text, doc, "Books.json", &error));
    EXPECT_EQ(error, message);
  }
}

TEST(Json, DeepNestingIsAnErrorNotACrash) {
  rapidjson::Document doc;
  // Neither input may exhaust the stack: the unclosed run of 200000 has to come back as a failure,
  // while 10000 balanced levels must still parse.
  std::string deep(200000, '[');
  EXPECT_FALSE(Json::Parse(deep, doc, "hostile.json"));
  std::string balanced = std::string(10000, '[') + std::string(10000, ']');
  EXPECT_TRUE(Json::Parse(balanced, doc, "deep.json"));
}

TEST(Json, TypedMembersSayWhatWasFoundInstead) {
  rapidjson::Document doc;
  ASSERT_TRUE(Json::Parse(R"({"pages": 24, "whole": 3.0, "half": 2.5, "big": 3000000000, "name": "Lion",
                              "flag": true, "none": null, "list": []})",
                          doc, "t"));
  int i = -1;
  std::string error;
  EXPECT_TRUE(Json::Get(doc, "pages", i, &error));
  EXPECT_EQ(i, 24);
  EXPECT_TRUE(Json::Get(doc, "whole", i, &error));
  EXPECT_EQ(i, 3);
  // Being whole decides, not the spelling: 3.0 was accepted above and 2.5 is refused. 3000000000
  // is whole but exceeds the int maximum of 2147483647, and the same member is read below as
  // int64_t.
  const std::pair<const char*, std::string> intErrors[] = {
      {"half", "member 'half' must be an integer in range, not 2.5"},
      {"big", "member 'big' must be an integer in range, not 3000000000"},
      {"name", "member 'name' must be an integer, not a string"},
      {"none", "member 'none' must be an integer, not null"},
      {"missing", "member 'missing' is missing"},
  };
  for (const auto& [member, message] : intErrors) {
    EXPECT_FALSE(Json::Get(doc, member, i, &error)) << member;
    EXPECT_EQ(error, message);
  }
  int64_t big = 0;
  EXPECT_TRUE(Json::Get(doc, "big", big));
  EXPECT_EQ(big, 3000000000);
  float f = 0;
  EXPECT_TRUE(Json::Get(doc, "pages", f));  // integers are numbers too
  EXPECT_EQ(f, 24.0f);

  std::string name = "kept";
  // Null and absent both count as not given: the call succeeds and leaves the caller's default in
  // place. A value of the wrong kind is still an error.
  EXPECT_TRUE(Json::GetOptional(doc, "none", name));
  EXPECT_TRUE(Json::GetOptional(doc, "missing", name));
  EXPECT_EQ(name, "kept");
  EXPECT_FALSE(Json::GetOptional(doc, "flag", name, &error));
  EXPECT_EQ(error, "member 'flag' must be a string, not a boolean");

  // An empty array still gives a pointer, so null can be kept for failure.
  EXPECT_NE(Json::GetArray(doc, "list"), nullptr);
  EXPECT_EQ(Json::GetObject(doc, "list", &error), nullptr);
  EXPECT_EQ(error, "member 'list' must be an object, not an array");
  // Here the container itself is of the wrong kind, so the message speaks of it and not of member
  // "x".
  EXPECT_FALSE(Json::Get(doc["list"], "x", i, &error));
  EXPECT_EQ(error, "expected an object, not an array");
}

TEST(Json, AFileThatCannotBeReadSaysSo) {
  testing_support::ScratchDir dir;
  rapidjson::Document doc;
  std::string error;
  const std::string path = (dir.path() / "absent.json").string();
  EXPECT_FALSE(Json::ParseFile(path, doc, &error));
  // The error is worded as FileIO::ReadFile words it, with no line and column, since no text was
  // parsed.
  EXPECT_EQ(error, "cannot open " + path + ": No such file or directory");
}

}  // namespace
}  // namespace engine
