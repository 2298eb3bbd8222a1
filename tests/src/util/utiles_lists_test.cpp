// UTILES list helpers and the random bags.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/platform/log.h"
#include "src/util/random_list.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

// Valid indices run from 0 to size minus one. With duplicates, IndexOf gives the first position,
// and -1 means not found, a value that ValidIndex rejects.
TEST(UTILES, IndexSearchesAndValidity) {
  const std::vector<int> v{4, 5, 4};
  EXPECT_TRUE(UTILES::ValidIndex(v, 0));
  EXPECT_TRUE(UTILES::ValidIndex(v, 2));
  EXPECT_FALSE(UTILES::ValidIndex(v, 3));
  EXPECT_FALSE(UTILES::ValidIndex(v, -1));
  EXPECT_EQ(UTILES::IndexOf(v, 4), 0);
  EXPECT_EQ(UTILES::IndexOf(v, 9), -1);
  EXPECT_TRUE(UTILES::Find(v, 5));
  EXPECT_FALSE(UTILES::Find(v, 6));
}

TEST(UTILES, PopAndPeekHelpersLogAndLeaveTheListOnBadIndices) {
  std::vector<std::string> v{"a", "b", "c"};
  engine::LogCapture log;
  // A bad index returns a default-constructed element, here an empty string, and the number is
  // appended to the message without a space.
  EXPECT_EQ(UTILES::Popup(v, 5), "");
  EXPECT_TRUE(log.contains("index out of the range5"));
  EXPECT_EQ(UTILES::Popup(v, -1), "");
  EXPECT_TRUE(log.contains("index out of the range-1"));
  EXPECT_EQ(v.size(), 3u);

  // Taking index 1 leaves "a" and "c", which the next two calls remove from either end.
  EXPECT_EQ(UTILES::Popup(v, 1), "b");
  EXPECT_EQ(UTILES::PopupFirst(v), "a");
  EXPECT_EQ(UTILES::PopupLast(v), "c");
  EXPECT_TRUE(v.empty());
  // The count is still two, from the two bad indices above, so successful removals log nothing.
  EXPECT_EQ(log.messages(engine::LogLevel::Error).size(), 2u);

  EXPECT_EQ(UTILES::PopupFirst(v), "");
  EXPECT_EQ(UTILES::PopupLast(v), "");
  EXPECT_EQ(UTILES::FirstItem(v), "");
  EXPECT_EQ(UTILES::LastItem(v), "");
  const auto errors = log.messages(engine::LogLevel::Error);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "list is empty"), 4);

  const std::vector<int> w{7, 8};
  EXPECT_EQ(UTILES::FirstItem(w), 7);
  EXPECT_EQ(UTILES::LastItem(w), 8);
}

TEST(UTILES, ReplaceChangesTheFirstOccurrenceOrLogsMinusOne) {
  std::vector<int> v{1, 2, 1};
  UTILES::Replace(v, 1, 9);
  EXPECT_EQ(v, (std::vector<int>{9, 2, 1}));
  engine::LogCapture log;
  // The value 5 is absent, so the search yields -1, and that index is what gets logged while the
  // list stays as it was.
  UTILES::Replace(v, 5, 0);
  EXPECT_TRUE(log.contains("index out of the range-1"));
  EXPECT_EQ(v, (std::vector<int>{9, 2, 1}));
}

TEST(UTILES, PopulateCallsTheProviderOncePerSlotInOrder) {
  std::vector<int> v(4);
  int calls = 0;
  // The list is filled in place and returned by reference, which allows chaining. Its size decides
  // the number of calls, four here.
  std::vector<int>& same = UTILES::Populate(v, [&] { return calls++ * 10; });
  EXPECT_EQ(&same, &v);
  EXPECT_EQ(v, (std::vector<int>{0, 10, 20, 30}));
}

TEST(UTILES, ShufflesArePermutationsAndASeededOneRepeats) {
  std::vector<int> v(20);
  for (int i = 0; i < 20; ++i) v[size_t(i)] = i;
  std::vector<int> a = v, b = v, c = v;
  // This overload takes no generator, so its order is not predictable and only the set of values
  // can be checked. The seeded pair below must agree exactly.
  UTILES::Shuffle(a);
  std::mt19937 g1(42), g2(42);
  UTILES::Shuffle(b, g1);
  UTILES::Shuffle(c, g2);
  EXPECT_EQ(b, c);
  for (auto* shuffled : {&a, &b}) {
    std::vector<int> sorted = *shuffled;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, v);
  }
  std::vector<int> empty, one{3};
  UTILES::Shuffle(empty);
  UTILES::Shuffle(one, g1);
  EXPECT_EQ(one, std::vector<int>{3});
}

// An exclusion removes one occurrence, not all equal values: {1, 2, 2, 3} without {1, 2, 3} leaves
// a single 2. Excluded values that are not in the list, such as 7, have no effect, and if nothing
// remains the result is a default value.
TEST(UTILES, GetRandomDrawsOutsideTheExclusionsWithoutChangingTheList) {
  const std::vector<int> v{1, 2, 2, 3};
  const std::vector<int> allButOneTwo{1, 2, 3};
  const std::vector<int> everything{3, 2, 1, 2, 7};
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(UTILES::GetRandom(v, &allButOneTwo), 2);  // one of the two 2s stays
    const int any = UTILES::GetRandom(v);
    EXPECT_TRUE(any >= 1 && any <= 3);
  }
  EXPECT_EQ(UTILES::GetRandom(v, &everything), 0);
  EXPECT_EQ(UTILES::GetRandom(std::vector<int>{}), 0);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 2, 3}));
}

TEST(RandomIndex, EachCycleHandsOutEveryIndexAndNeverRepeatsAcrossTheSeam) {
  // A fixed seed makes the 200 cycles the same on each run, so a failure can be reproduced.
  SeedSharedRandom(7);
  RandomIndex bag(3);
  int previous = -1;
  for (int cycle = 0; cycle < 200; ++cycle) {
    std::set<int> seen;
    for (int i = 0; i < 3; ++i) {
      const int next = bag.Next();
      // previous lives outside the cycle loop, so this also compares the first index of a cycle
      // with the last of the one before. The initial -1 is never an index.
      EXPECT_NE(next, previous);
      seen.insert(next);
      previous = next;
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  }
}

// With two items, full cycles and no repeat across the seam leave strict alternation as the only
// order. With one item a repeat cannot be avoided.
TEST(RandomList, TwoItemsAlternateAndOneItemRepeats) {
  std::vector<char> two{'a', 'b'};
  RandomList<char> pair(two);
  char last = pair.Next();
  for (int i = 0; i < 20; ++i) {
    const char next = pair.Next();
    EXPECT_NE(next, last);
    last = next;
  }
  std::vector<std::string> one{"solo"};
  RandomList<std::string> single(one);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(single.Next(), "solo");
  EXPECT_EQ(single.current, 0);
}

TEST(RandomList, ReordersTheCallersArrayInHandOutOrder) {
  std::vector<int> items{10, 20, 30, 40};
  RandomList<int> bag(items);
  std::vector<int> handed;
  for (int i = 0; i < 4; ++i) handed.push_back(bag.Next());
  // The caller's own vector is rearranged, so code that needs the original order must hand in a
  // copy. After a full cycle current equals the item count.
  EXPECT_EQ(items, handed);
  EXPECT_EQ(bag.current, 4);
}

TEST(RandomList, AnEmptyBagLogsInsteadOfReadingOutOfRange) {
  std::vector<int> none;
  RandomList<int> bag(none);
  engine::LogCapture log;
  EXPECT_EQ(bag.Next(), 0);
  EXPECT_TRUE(log.contains("list is empty"));
}

// A copy gets its own index list with the same contents and the same position, so it continues the
// cycle from there. With a shared list, a reshuffle by one bag would disturb the other's cycle.
TEST(RandomIndex, CopiesOwnTheirIndices) {
  RandomIndex a(5);
  a.Next();
  RandomIndex b = a;
  EXPECT_NE(b.list, a.list);
  EXPECT_EQ(*b.list, *a.list);
  EXPECT_EQ(b.current, 1);
}

}  // namespace
}  // namespace hikaya
