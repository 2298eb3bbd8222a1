/*
 * Checks the local tree database through references, tasks and snapshots. A reference is built
 * from path segments, a write or read on it returns a task, and a finished read gives a snapshot
 * that Show turns into text, so whole trees compare as one string. A write replaces whatever it
 * covers, and writing null removes the node. The data lives in a file under the fixture's
 * directory, which lets tests restart the services or damage the file between operations.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/log.h"
#include "tests/engine/services/services_fixture.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

class Database : public ServicesTest {
 protected:
  DatabaseReference Root() { return services().database().RootReference(); }
  DatabaseReference Rating(const std::string& book, const std::string& player) {
    return Root().Child("ratings").Child(book).Child(player).Child("rating");
  }
  void Set(const DatabaseReference& ref, DatabaseValue value) {
    auto task = ref.SetValueAsync(std::move(value));
    Finish(task);
    // ASSERT leaves only this helper, not the calling test, which goes on after a failed write.
    ASSERT_TRUE(task.isSucceeded()) << task.error();
  }
  DataSnapshot Get(const DatabaseReference& ref) {
    auto task = ref.GetValueAsync();
    Finish(task);
    // EXPECT here, because ASSERT needs a function that returns void.
    EXPECT_TRUE(task.isSucceeded()) << task.error();
    return task.result();
  }
  // The tree below a reference as text, "key=value" leaves in key order: easy to compare.
  static std::string Show(const DataSnapshot& s) {
    // A missing node must look different from one without a value, which gives "null" below.
    if (!s.exists) return "none";
    if (s.children.empty()) {
      return std::visit(
          [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The branches are chosen at compile time because to_string accepts neither monostate
            // nor a string. bool has its own branch since to_string would turn it into 1 or 0.
            // Numbers fall through: the integer 4 gives "4", the double 2.5 gives "2.500000".
            if constexpr (std::is_same_v<V, std::monostate>)
              return "null";
            else if constexpr (std::is_same_v<V, bool>)
              return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, std::string>)
              return "'" + v + "'";
            else
              return std::to_string(v);
          },
          s.value);
    }
    std::string out = "{";
    // The size is 1 while only the opening brace is there, so the space goes between children and
    // not before the first.
    for (const auto& c : s.children) out += (out.size() > 1 ? " " : "") + c.key + "=" + Show(c);
    return out + "}";
  }
};

TEST_F(Database, RatingsAreStoredByBookAndPlayer) {
  Set(Rating("Lion", "p1"), int64_t(4));
  Set(Rating("Lion", "p2"), int64_t(2));
  Set(Rating("\xd8\xa7\xd9\x84\xd8\xa3\xd8\xb3\xd8\xaf", "p1"), int64_t(5));
  Set(Rating("Lion", "p1"), int64_t(3));  // a second rating replaces the first

  EXPECT_EQ(Show(Get(Rating("Lion", "p1"))), "3");
  EXPECT_EQ(Show(Get(Root().Child("ratings").Child("Lion"))), "{p1={rating=3} p2={rating=2}}");
  auto ratings = Get(Root().Child("ratings"));
  ASSERT_EQ(ratings.children.size(), 2u);
  // 'L' is 0x4c and the other key starts with 0xd8, so the bytes must compare as unsigned; as a
  // signed char 0xd8 is negative and the order would flip.
  EXPECT_EQ(ratings.children[0].key, "Lion");  // byte order: Latin before Arabic
  ASSERT_NE(ratings.Child("Lion"), nullptr);
  EXPECT_EQ(ratings.Child("Lion")->children.size(), 2u);
  EXPECT_EQ(Show(Get(Rating("Lion", "nobody"))), "none");
}

TEST_F(Database, AJsonTreeReplacesWhatANewValueCovers) {
  struct Step {
    const char* path;
    DatabaseValue value;
    const char* treeAfter;
  };
  // Each step works on the tree the one before it left, so the order of the rows matters.
  const Step steps[] = {
      {"a/b", int64_t(1), "{a={b=1}}"},
      {"a/c", std::string("it's"), "{a={b=1 c='it's'}}"},
      {"a/b/deeper", true, "{a={b={deeper=true} c='it's'}}"},  // the leaf a/b becomes a node
      {"a", 2.5, "{a=2.500000}"},                              // the node a becomes a leaf
      {"ab", int64_t(7), "{a=2.500000 ab=7}"},                 // a sibling whose name starts alike
      {"a", std::monostate{}, "{ab=7}"},                       // null removes
      {"ab/x", int64_t(-1), "{ab={x=-1}}"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.path);
    // ChildPath splits its argument at '/', whereas Child takes a single segment and refuses a '/'
    // in it.
    Set(Root().ChildPath(s.path), s.value);
    EXPECT_EQ(Show(Get(Root())), s.treeAfter);
  }
  auto removed = Root().Child("ab").RemoveValueAsync();
  Finish(removed);
  // With its last child gone, the root itself no longer exists.
  EXPECT_EQ(Show(Get(Root())), "none");
}

TEST_F(Database, SegmentsThatCouldReachAnotherNodeAreRefused) {
  Set(Rating("Lion", "p1"), int64_t(4));
  const std::pair<std::string, std::string> cases[] = {
      {"..", "invalid database path: the path segment \"..\" holds '.', which may not appear in a node name"},
      {"Mr. Fox",
       "invalid database path: the path segment \"Mr. Fox\" holds '.', which may not appear in a node name"},
      {"Lion/p1",
       "invalid database path: the path segment \"Lion/p1\" holds '/', which may not appear in a node name"},
      {"a$b",
       "invalid database path: the path segment \"a$b\" holds '$', which may not appear in a node name"},
      {"#", "invalid database path: the path segment \"#\" holds '#', which may not appear in a node name"},
      {"[0]",
       "invalid database path: the path segment \"[0]\" holds '[', which may not appear in a node name"},
      {"", "invalid database path: an empty path segment"},
      {"a\nb", "invalid database path: a path segment with a control character"},
      {std::string(769, 'a'), "invalid database path: a path segment longer than 768 bytes"},
  };
  for (const auto& [segment, error] : cases) {
    // The bad segment sits in the middle: the valid ones added after it must keep its error, not
    // clear it.
    DatabaseReference ref = Root().Child("ratings").Child(segment).Child("p1").Child("rating");
    EXPECT_FALSE(ref.valid());
    EXPECT_EQ(ref.error(), error);
    // The task is expected to be faulted on return, with no Finish.
    auto set = ref.SetValueAsync(int64_t(1));
    EXPECT_TRUE(set.isFaulted());
    EXPECT_EQ(set.error(), error);
    EXPECT_TRUE(ref.GetValueAsync().isFaulted());
  }
  EXPECT_EQ(Show(Get(Root())), "{ratings={Lion={p1={rating=4}}}}");  // nothing else was touched
  EXPECT_TRUE(Root().Child("ok").valid());
  EXPECT_EQ(Root().ChildPath("ratings/Lion/p1").path(), "ratings/Lion/p1");
  EXPECT_FALSE(Root().ChildPath("ratings//p1").valid());
  EXPECT_FALSE(DatabaseReference().SetValueAsync(int64_t(1)).isSucceeded());
}

TEST_F(Database, QuotesAndPercentSignsAreJustText) {
  // A segment shaped like SQL or like a pattern must match only itself.
  Set(Root().Child("a%").Child("x"), int64_t(1));
  Set(Root().Child("a_b").Child("x"), int64_t(2));
  Set(Root().Child("it's'; DROP TABLE nodes; --"), std::string("\"quoted\""));
  EXPECT_EQ(Show(Get(Root().Child("a%"))), "{x=1}");
  // Taken as an SQL LIKE pattern, a% would match a_b too and remove both; the tree below shows
  // that a_b stays.
  Set(Root().Child("a%"), std::monostate{});
  EXPECT_EQ(Show(Get(Root())), "{a_b={x=2} it's'; DROP TABLE nodes; --='\"quoted\"'}");
}

TEST_F(Database, ValuesSurviveARestartOfTheServices) {
  Set(Rating("Lion", "p1"), int64_t(4));
  // The new services are built before the assignment destroys the old ones, so for a moment both
  // exist on the same directory.
  services_ = std::make_unique<LocalServices>(dir_.str());
  EXPECT_EQ(Show(Get(Rating("Lion", "p1"))), "4");
}

TEST_F(Database, ADamagedFileIsMovedAsideAndAFreshDatabaseUsed) {
  // Shut down first, so that these services no longer use the file while it is overwritten.
  services_.reset();
  fs::create_directories(dir_.path() / "cloud");
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the new services are created.
  std::ofstream(dir_.path() / "cloud" / "database.db") << "not a database, not at all";
  services_ = std::make_unique<LocalServices>(dir_.str());
  // Capturing starts after the services are built and still expects the error, so the damage has
  // to be found on use, not in the constructor.
  LogCapture log;
  Set(Rating("Lion", "p1"), int64_t(4));
  EXPECT_EQ(Show(Get(Rating("Lion", "p1"))), "4");
  auto errors = log.messages(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 tests for a prefix; the reason after the bracket is left open.
  EXPECT_EQ(errors[0].rfind(
                "DATABASE: " + (dir_.path() / "cloud" / "database.db").string() + " is unreadable (", 0),
            0u)
      << errors[0];
  bool aside = false;
  for (const auto& e : fs::directory_iterator(dir_.path() / "cloud"))
    aside |= e.path().filename().string().rfind("database.db.corrupt-", 0) == 0;
  EXPECT_TRUE(aside);
}

TEST_F(Database, PlannedFaultsReachTheCaller) {
  LocalServices::faults().failNext("database.set", "permission denied");
  auto set = Rating("Lion", "p1").SetValueAsync(int64_t(4));
  Finish(set);
  EXPECT_EQ(set.error(), "permission denied");
  LocalServices::faults().cancelNext("database.get");
  auto get = Rating("Lion", "p1").GetValueAsync();
  Finish(get);
  EXPECT_TRUE(get.isCanceled());
  // Shows two things: the failed write stored nothing, and the planned cancellation was used up by
  // the read before.
  EXPECT_EQ(Show(Get(Rating("Lion", "p1"))), "none");
}

}  // namespace
}  // namespace engine
