#include "src/books/book_progress.h"

#include <gtest/gtest.h>

namespace hikaya {
namespace {

BookProgress Record(std::optional<std::string> name, int pages, int current, int read,
                    std::optional<std::string> language, int stars) {
  return {std::move(name), pages, current, read, std::move(language), stars};
}

TEST(ProfileFile, WritesCompactRecordsWithTheKeysInOrder) {
  EXPECT_EQ(ProfileFile::Write({}), "[]");
  EXPECT_EQ(
      ProfileFile::Write({Record("The Park", 24, 10, 12, "English", 4)}),
      R"([{"name":"The Park","pageCount":24,"currentPage":10,"readPageCount":12,"language":"English","reviewStars":4}])");
  // A record made by a rating: no language. Two records are separated by a bare comma.
  EXPECT_EQ(
      ProfileFile::Write(
          {Record("A", 0, 0, 0, std::nullopt, 3), Record(std::nullopt, -1, 2, 3, "Arabic", 0)}),
      R"([{"name":"A","pageCount":0,"currentPage":0,"readPageCount":0,"language":null,"reviewStars":3},)"
      R"({"name":null,"pageCount":-1,"currentPage":2,"readPageCount":3,"language":"Arabic","reviewStars":0}])");
}

TEST(ProfileFile, EscapesEverythingOutsidePrintableAsciiInUpperCaseHex) {
  struct Case {
    std::string text, quoted;
  } cases[] = {
      {"plain ~ text", R"("plain ~ text")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash /", R"("back\\slash /")"},
      {"\xD8\xA8\xD9\x8A\xD8\xAA", R"("\u0628\u064A\u062A")"},  // an Arabic word
      {"tab\tline\n\x7F", R"("tab\u0009line\u000A\u007F")"},
      {"\xC3\xA9", R"("\u00E9")"},
      {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},  // beyond U+FFFF: a surrogate pair
      {"bad\xFF", R"("bad\uFFFD")"},              // a stray byte is written as the replacement character
      {std::string("nul\0", 4), R"("nul\u0000")"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileFile::Quote(c.text), c.quoted);
  const std::string file = ProfileFile::Write({Record("\xD8\xA8", 1, 1, 1, "Arabic", 1)});
  for (char ch : file) EXPECT_TRUE(ch >= 32 && ch <= 126) << int(ch);
}

TEST(ProfileFile, ReadsBackWhatItWrites) {
  const std::vector<BookProgress> records{
      Record("The Park", 24, 10, 12, "English", 4),
      Record("\xD8\xA8\xD9\x8A\xD8\xAA \"q\" \\ \xF0\x9F\x98\x80", 0, 0, 0, std::nullopt, 5),
      Record(std::nullopt, 2147483647, -2147483647 - 1, 0, "Arabic", 0)};
  auto back = ProfileFile::Read(ProfileFile::Write(records));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, records);
}

TEST(ProfileFile, ReadsByKeyNameWhateverTheLayout) {
  auto records = ProfileFile::Read(
      "\xEF\xBB\xBF[ {\"reviewStars\": 2, \"extra\": {\"x\": [1]}, \"name\": \"B\"},\n"
      "  null,\n  {\"currentPage\": 3.0, \"currentPage\": 4, \"language\": null} ]");
  ASSERT_TRUE(records);
  EXPECT_EQ(*records, (std::vector<BookProgress>{Record("B", 0, 0, 0, std::nullopt, 2),
                                                 Record(std::nullopt, 0, 4, 0, std::nullopt, 0)}));
  auto none = ProfileFile::Read("null");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto empty = ProfileFile::Read("[]");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(ProfileFile, RefusesMalformedProfilesWholeAndSaysWhere) {
  struct Case {
    const char* text;
    const char* error;  // the start of the message
  } cases[] = {
      {"", "profile:"},
      {"[{\"name\":\"A\"", "profile:"},
      {"{\"name\":\"A\"}", "a profile must be an array of records, not an object"},
      {"[{\"name\":\"A\"}, 5]", "record 1 must be an object, not a number"},
      {"[{\"name\":7}]", "record 0: member 'name' must be a string or null, not a number"},
      {"[{\"language\":[\"English\"]}]",
       "record 0: member 'language' must be a string or null, not an array"},
      {"[{\"pageCount\":\"12\"}]", "record 0: member 'pageCount' must be an integer, not a string"},
      {"[{\"currentPage\":null}]", "record 0: member 'currentPage' must be an integer, not null"},
      {"[{\"reviewStars\":2.5}]", "record 0: member 'reviewStars' must be an integer, not a number"},
      {"[{\"readPageCount\":4294967296}]", "record 0: member 'readPageCount' is outside the integer range"},
      {"[] []", "profile:"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ProfileFile::Read(c.text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
  }
}

TEST(ProfileFile, FileNamesComeOnlyFromIdsThatCannotSteerThePath) {
  struct Case {
    std::string id, name;
  } cases[] = {
      {"Guest", "Guest.json"},
      {"0f3c2a9e-1b7d-4c1e-9f00-123456789abc", "0f3c2a9e-1b7d-4c1e-9f00-123456789abc.json"},
      {"d41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f00b204e9800998ecf8427e.json"},
      {"..json", "..json.json"},  // dots inside a name are harmless
      {"", ""},
      {".", ""},
      {"..", ""},
      {"../settings", ""},
      {"a/b", ""},
      {"a\\b", ""},
      {std::string("a\0b", 3), ""},
      {"line\nbreak", ""},
      {std::string(201, 'x'), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileFile::FileName(c.id), c.name) << c.id;
}

}  // namespace
}  // namespace hikaya
