#pragma once
// Resolving a sequence of "insert item k at index at[k]" into the final list order.
//
// The shaper builds each line by inserting segments at computed indexes; replaying that on
// a vector costs n squared on long lines, so the order is resolved once the line is done.

#include <vector>

namespace hikaya {

// at[k] is the index item k was inserted at, into a list of k items (clamped to 0..k).
// Fills `order` with the item numbers in final list order. `tree` is scratch space.
void ResolveInsertionOrder(const std::vector<int>& at, std::vector<int>& order, std::vector<int>& tree);

// Above this many items the order is resolved over a Fenwick tree instead of by replaying
// the insertions on a small index array.
inline constexpr int kDirectInsertionLimit = 256;

}  // namespace hikaya
