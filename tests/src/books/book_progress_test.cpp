/*
 * Pins down the text format of a reading profile: a JSON array of progress records that is written
 * compactly, read back, and refused whole when damaged. Writing sticks to one form, printable
 * ASCII with keys in a fixed order, while reading accepts more, such as other key orders, comments
 * and null records. The last tests cover the escaping that turns ids into file names and text into
 * database keys, and the way back from each.
 */
#include "src/books/book_progress.h"

#include <gtest/gtest.h>

namespace hikaya {
namespace {

// Name and language are optional because null and the empty string are different values in a
// profile, and each must come back as it was.
BookProgress Record(std::optional<std::string> name, int pages, int current, int read,
                    std::optional<std::string> language, int stars) {
  return {std::move(name), pages, current, read, std::move(language), stars};
}

TEST(ProfileFile, WritesCompactRecordsWithTheKeysInOrder) {
  // No records still make a valid document, an empty array, and not an empty text, which reading
  // refuses.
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
  // The bytes of a raw UTF-8 letter fail here whether char is signed or not: they are negative or
  // above 126.
  for (char ch : file) EXPECT_TRUE(ch >= 32 && ch <= 126) << int(ch);
}

TEST(ProfileFile, ReadsBackWhatItWrites) {
  // The lowest int is spelled as a subtraction because 2147483648 does not fit an int before the
  // minus is applied.
  const std::vector<BookProgress> records{
      Record("The Park", 24, 10, 12, "English", 4),
      Record("\xD8\xA8\xD9\x8A\xD8\xAA \"q\" \\ \xF0\x9F\x98\x80", 0, 0, 0, std::nullopt, 5),
      Record(std::nullopt, 2147483647, -2147483647 - 1, 0, "Arabic", 0)};
  auto back = ProfileFile::Read(ProfileFile::Write(records));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, records);
}

TEST(ProfileFile, ReadsByKeyNameWhateverTheLayout) {
  // The text opens with a byte order mark, which is skipped. The null entry adds no record, so
  // three entries give two; missing members stay at 0 or null, 3.0 passes as an integer, and the
  // second currentPage replaces the first, leaving 4.
  auto records = ProfileFile::Read(
      "\xEF\xBB\xBF[ {\"reviewStars\": 2, \"extra\": {\"x\": [1]}, \"name\": \"B\"},\n"
      "  null,\n  {\"currentPage\": 3.0, \"currentPage\": 4, \"language\": null} ]");
  ASSERT_TRUE(records);
  EXPECT_EQ(*records, (std::vector<BookProgress>{Record("B", 0, 0, 0, std::nullopt, 2),
                                                 Record(std::nullopt, 0, 4, 0, std::nullopt, 0)}));
  // A document that is just null counts as a profile without records: reading succeeds with an
  // empty list, which differs from the empty optional of a refusal.
  auto none = ProfileFile::Read("null");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto empty = ProfileFile::Read("[]");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(ProfileFile, SkipsUnknownMembersWholeAndTakesIntegralNumbers) {
  // The nested value of extra must be passed over to its very end for pageCount to be read after
  // it. 1e0 is accepted since its value is the whole number 1.
  auto records = ProfileFile::Read(
      R"([{"extra":{"a":[1,{"b":[2,"x"]}]},"pageCount":3.0,"name":"A"},null,{"reviewStars":1e0,"more":[]}])");
  ASSERT_TRUE(records);
  EXPECT_EQ(*records, (std::vector<BookProgress>{Record("A", 3, 0, 0, std::nullopt, 0),
                                                 Record(std::nullopt, 0, 0, 0, std::nullopt, 1)}));
  // A hostile file cannot make the skipping recurse without end.
  std::string deep = R"([{"extra":)" + std::string(100, '[') + std::string(100, ']') + "}]";
  // The brackets balance, so the hundred levels of nesting are the sole reason for the refusal.
  std::string error;
  EXPECT_FALSE(ProfileFile::Read(deep, &error));
  EXPECT_EQ(error, "record 0: member 'extra' is nested too deeply");
}

TEST(ProfileFile, UnescapesStringsAndKeysWithoutDisturbingTheirNeighbours) {
  // Strings are decoded over their own bytes: an escape shortens a string, and what follows
  // it, the next key included, must come out whole.
  struct Case {
    const char* text;
    BookProgress record;
  } cases[] = {
      {R"([{"name":"\u0041\u0042","language":"x"}])", Record("AB", 0, 0, 0, "x", 0)},
      {R"([{"n\u0061me":"A","l\u0061nguage":"\u0041rabic"}])", Record("A", 0, 0, 0, "Arabic", 0)},
      {R"([{"name":"a\"b\\c\/d\b\f\n\r\t"}])", Record("a\"b\\c/d\b\f\n\r\t", 0, 0, 0, std::nullopt, 0)},
      {R"([{"name":"\u00e9\ud83d\ude00!"}])", Record("\xC3\xA9\xF0\x9F\x98\x80!", 0, 0, 0, std::nullopt, 0)},
      {R"([{"name":"","language":""}])", Record("", 0, 0, 0, "", 0)},
      {R"([{"extra":"\u0041\u0041\u0041","pageCount":3,"name":"B"}])", Record("B", 3, 0, 0, std::nullopt, 0)},
      // A later duplicate wins, null over a string too.
      {R"([{"name":"A","name":"\u0042","language":"English","language":null}])",
       Record("B", 0, 0, 0, std::nullopt, 0)},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto records = ProfileFile::Read(c.text, &error);
    ASSERT_TRUE(records) << c.text << ": " << error;
    EXPECT_EQ(*records, std::vector<BookProgress>{c.record}) << c.text;
  }
  // The member named in an error is the decoded key.
  std::string error;
  EXPECT_FALSE(ProfileFile::Read(R"([{"na\u006De":7}])", &error));
  EXPECT_EQ(error, "record 0: member 'name' must be a string or null, not a number");
}

TEST(ProfileFile, TakesIntegersOfTheIntRangeAndSkipsAnyValueOfAnUnknownMember) {
  // Both ends of the int range are accepted, and -0 is read as 0. The range applies to known
  // members only: 99999999999 under the unknown key a is skipped without complaint. Comments and a
  // trailing comma before a closing brace are allowed as well.
  struct Case {
    const char* text;
    BookProgress record;
  } cases[] = {
      {R"([{"pageCount":2147483647,"currentPage":-2147483648,"readPageCount":-0}])",
       Record(std::nullopt, 2147483647, -2147483647 - 1, 0, std::nullopt, 0)},
      {R"([{"a":99999999999,"b":-1.5e3,"c":true,"d":false,"e":null,"f":"x\u0000y","reviewStars":2}])",
       Record(std::nullopt, 0, 0, 0, std::nullopt, 2)},
      {"[\n\t{ \"name\" : \"A\" ,\r\n \"pageCount\" : 7 } ,\n null ]\n",
       Record("A", 7, 0, 0, std::nullopt, 0)},
      {R"([{"name":"A",/* a note */"pageCount":7,}])", Record("A", 7, 0, 0, std::nullopt, 0)},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto records = ProfileFile::Read(c.text, &error);
    ASSERT_TRUE(records) << c.text << ": " << error;
    EXPECT_EQ(*records, std::vector<BookProgress>{c.record}) << c.text;
  }
}

TEST(ProfileFile, RefusesEveryTruncationOfAProfile) {
  const std::string text = ProfileFile::Write({Record("\xD8\xA8 \"q\"", 24, 10, 12, "Arabic", 4),
                                               Record("The Park", -7, 0, 2147483647, std::nullopt, 1)});
  // The closing bracket is the last character, so each shorter prefix, the empty one included, is
  // incomplete. The whole text is read after the loop to show that the cuts alone cause the
  // refusals.
  for (size_t length = 0; length < text.size(); ++length) {
    std::string error;
    EXPECT_FALSE(ProfileFile::Read(text.substr(0, length), &error)) << text.substr(0, length);
    EXPECT_EQ(error.rfind("profile:", 0), 0u) << text.substr(0, length) << " gave: " << error;
  }
  EXPECT_TRUE(ProfileFile::Read(text));
  // A NUL byte ends a string no more than the text.
  EXPECT_FALSE(ProfileFile::Read(std::string("[{\"name\":\"a\0b\"}]", 16)));
}

TEST(ProfileFile, RefusesDeepNestingWithoutExhaustingTheStack) {
  const size_t deep = 200000;  // far more frames than a thread's stack holds
  // Nesting is tried with arrays and with objects, closed and left open, at the top of the text
  // and inside an unknown member that has to be skipped.
  const std::string texts[] = {
      std::string(deep, '['),
      std::string(deep, '[') + std::string(deep, ']'),
      [&] {
        std::string s;
        for (size_t i = 0; i < deep; ++i) s += "{\"a\":";
        return s;
      }(),
      R"([{"extra":)" + std::string(deep, '[') + std::string(deep, ']') + "}]",
      R"([{"extra":)" + std::string(deep, '['),
  };
  for (const std::string& text : texts) {
    std::string error;
    // A failure message shows just the first 40 characters, as each text is at least 200000 long.
    EXPECT_FALSE(ProfileFile::Read(text, &error)) << text.substr(0, 40);
    EXPECT_FALSE(error.empty()) << text.substr(0, 40);
  }
}

TEST(ProfileFile, RefusesMalformedProfilesWholeAndSaysWhere) {
  struct Case {
    const char* text;
    // Messages beginning with "profile:" report broken syntax, the others a well-formed value in
    // the wrong place. Syntax comes first: in the last case the name 7 is a fault too, but the
    // error points at column 14, where oops starts. 4294967296 must be refused and not cut down to
    // 32 bits, which would give 0.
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
      {"[{\"pageCount\":2147483648}]", "record 0: member 'pageCount' is outside the integer range"},
      {"[{\"pageCount\":01}]", "profile:"},
      {"[{\"pageCount\":-}]", "profile:"},
      {"[{\"name\":\"\\ud800\"}]", "profile:"},  // half of a surrogate pair
      {"[] []", "profile:"},
      // Damaged text is reported as damaged, not by the first value the reader disliked.
      {"{broken", "profile:1:2: Missing a name for object member."},
      {"[{\"name\":7}, oops]", "profile:1:14: Invalid value."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ProfileFile::Read(c.text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
  }
}

TEST(ProfileFile, OrdinaryIdsKeepTheirFileNameAndOthersAreEscapedReversibly) {
  struct Case {
    // The limit is on the escaped name: 240 letters fit, 241 do not, and 81 slashes at three bytes
    // each make 243 and are refused with an empty name. The empty id still gets .json, so an empty
    // result means a refusal and nothing else.
    std::string id, name;
  } cases[] = {
      {"Guest", "Guest.json"},
      {"0f3c2a9e-1b7d-4c1e-9f00-123456789abc", "0f3c2a9e-1b7d-4c1e-9f00-123456789abc.json"},
      {"d41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f00b204e9800998ecf8427e.json"},
      {"Layla_01", "Layla_01.json"},
      {"", ".json"},
      {".", "%2E.json"},
      {"..", "%2E%2E.json"},
      {"../settings", "%2E%2E%2Fsettings.json"},
      {"a\\b", "a%5Cb.json"},
      {"C:x", "C%3Ax.json"},
      {std::string("a\0b", 3), "a%00b.json"},
      {"line\nbreak\x7F", "line%0Abreak%7F.json"},
      {"100%", "100%25.json"},
      {std::string(240, 'x'), std::string(240, 'x') + ".json"},
      {std::string(241, 'x'), ""},  // no file system takes a name that long
      {std::string(81, '/'), ""},   // 243 bytes once escaped
  };
  for (const Case& c : cases) {
    const std::string name = ProfileFile::FileName(c.id);
    EXPECT_EQ(name, c.name) << c.id;
    if (name.empty()) continue;
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(ProfileFile::IdFromFileName(name), c.id) << name;
  }
}

TEST(ProfileFile, OnlyNamesTheEscapeWritesReadBackAsIds) {
  // Reading back is strict so that an id has one file name: %2e has a lower-case digit, %41 stands
  // for A, which writing leaves as it is, and a.b holds a dot that would have been written as %2E.
  for (const char* name : {"a%2.json", "a%2e.json", "a%41.json", "a.b.json", "Guest", "a/b.json", "%G0.json"})
    EXPECT_EQ(ProfileFile::IdFromFileName(name), std::nullopt) << name;
}

TEST(ProfileFile, DatabaseKeysHoldNoCharacterTheDatabaseRefuses) {
  // The percent sign is escaped too, or a title holding the text %2E would read back as a dot.
  struct Case {
    std::string text, key;
  } cases[] = {
      {"The Park", "The Park"},
      {"\xD8\xA8\xD9\x8A\xD8\xAA", "\xD8\xA8\xD9\x8A\xD8\xAA"},  // Arabic titles stay readable
      {"Mr. Fox", "Mr%2E Fox"},
      {"a/b", "a%2Fb"},
      {"#1 $5 [x]", "%231 %245 %5Bx%5D"},
      {"tab\there", "tab%09here"},
      {"50%", "50%25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileFile::DatabaseKey(c.text), c.key) << c.text;
    EXPECT_EQ(ProfileFile::FromDatabaseKey(c.key), c.text) << c.key;
  }
  EXPECT_EQ(ProfileFile::FromDatabaseKey("a.b"), std::nullopt);
}

}  // namespace
}  // namespace hikaya
