// The server's checks of what requests name: every refusal here is a name or path that
// could otherwise reach another account's data or a place no client can show.
#include "server/validation.h"

#include <gtest/gtest.h>

namespace hikaya_server {
namespace {

// An empty string from CheckObjectName means the name is accepted; anything else is the refusal.
// The table compares that emptiness with `accepted`, so the wording of a refusal is free to
// change.
TEST(ServerValidation, ObjectNamesRefuseTraversalControlAndBrokenText) {
  struct Case {
    std::string name;
    bool accepted;
  };
  // The NUL case needs its explicit length 3, since a plain literal would end at "a" and pass as a
  // good name. The overlong case works out as 0xC0 & 0x1F = 0 and 0xAF & 0x3F = 0x2F, which a lax
  // UTF-8 decoder would turn into "/".
  const Case cases[] = {
      {"4f1a.json", true},
      {"4f1a/backups/1.json", true},
      {"\xd9\x84\xd9\x8a\xd9\x84\xd9\x89.json", true},  // Arabic letters
      {"", false},
      {"../x.json", false},
      {"4f1a/../other.json", false},
      {"4f1a//x", false},
      {"/4f1a.json", false},
      {"4f1a/", false},
      {"4f1a/./x", false},
      {"a\nb", false},
      {std::string("a\0b", 3), false},
      {"a\\b", false},
      {"\xc0\xaf", false},      // an overlong "/"
      {"\xed\xa0\x80", false},  // a lone surrogate
      {"\xe2\x82", false},      // cut short
      {std::string(1025, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckObjectName(c.name).empty(), c.accepted) << c.name;
}

TEST(ServerValidation, TreeSegmentsFollowTheClientsRules) {
  struct Case {
    std::string segment;
    bool accepted;
  };
  // SQL text is accepted because a segment is plain data here; only the listed marks, control
  // characters, emptiness and length count. The limit lies exactly between 768 and 769 bytes.
  const Case cases[] = {
      {"ratings", true},
      {"The Park", true},
      {"'); DROP TABLE tree; --", true},
      {"The.Park", false},
      {"a$b", false},
      {"a#b", false},
      {"a[b", false},
      {"a]b", false},
      {"a/b", false},
      {"", false},
      {"a\tb", false},
      {std::string(769, 'x'), false},
      {std::string(768, 'x'), true},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckSegment(c.segment).empty(), c.accepted) << c.segment;
}

TEST(ServerValidation, TreePathsAreDecodedPerSegmentSoAnEscapedSlashCannotSplitOne) {
  std::string error;
  auto path = ParseTreePath("ratings/The%20Park/u1/rating", error);
  ASSERT_TRUE(path) << error;
  EXPECT_EQ(*path, (std::vector<std::string>{"ratings", "The Park", "u1", "rating"}));
  // Decoded, this segment would be "a/b". It must be refused, not split into two segments, and the
  // message has to name the slash.
  EXPECT_FALSE(ParseTreePath("ratings/a%2Fb/u1", error));
  EXPECT_NE(error.find("'/'"), std::string::npos) << error;
  EXPECT_FALSE(ParseTreePath("ratings/%zz/u1", error));
  EXPECT_FALSE(ParseTreePath("ratings//u1", error));
  EXPECT_FALSE(ParseTreePath("ratings/%", error));
  // The empty path is the root: a present result holding no segments, which callers must tell
  // apart from the absent result of a failure.
  auto root = ParseTreePath("", error);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->empty());
}

TEST(ServerValidation, AnAccountOwnsOnlyWhatIsNamedAfterItsUserId) {
  EXPECT_TRUE(OwnsObject("u1", "u1.json"));
  EXPECT_TRUE(OwnsObject("u1", "u1/old.json"));
  EXPECT_FALSE(OwnsObject("u1", "u12.json"));  // a longer id that starts the same
  EXPECT_FALSE(OwnsObject("u1", "u1"));
  EXPECT_FALSE(OwnsObject("u1", "u2.json"));
  // Without a rule for the empty user id, "" + ".json" would match this name.
  EXPECT_FALSE(OwnsObject("", ".json"));

  using P = std::vector<std::string>;
  // Ownership depends on position: the id is the third segment under "ratings" and the second
  // under "users". A path that stops before the id covers other accounts too, so it is refused.
  EXPECT_TRUE(OwnsTreePath("u1", P{"ratings", "The Park", "u1", "rating"}));
  EXPECT_TRUE(OwnsTreePath("u1", P{"ratings", "The Park", "u1"}));
  EXPECT_TRUE(OwnsTreePath("u1", P{"users", "u1", "anything"}));
  EXPECT_FALSE(OwnsTreePath("u1", P{"ratings", "The Park", "u2", "rating"}));
  EXPECT_FALSE(OwnsTreePath("u1", P{"ratings", "The Park"}));  // every reader's ratings of the book
  EXPECT_FALSE(OwnsTreePath("u1", P{"ratings"}));
  EXPECT_FALSE(OwnsTreePath("u1", P{}));
  EXPECT_FALSE(OwnsTreePath("u1", P{"other", "x", "u1"}));
}

}  // namespace
}  // namespace hikaya_server
