#include "src/localization/insertion_order.h"

#include <algorithm>

namespace hikaya {

void ResolveInsertionOrder(const std::vector<int>& at, std::vector<int>& order, std::vector<int>& tree) {
  const int n = static_cast<int>(at.size());
  order.assign(n, 0);
  if (n <= kDirectInsertionLimit) {
    // Replay on a buffer with room on both sides: most insertions go to the front (a
    // right-to-left line reverses its letters), which then costs nothing; an insertion
    // at i moves the i items in front of it one place forward.
    tree.assign(2 * n + 1, 0);
    int start = n, count = 0;
    for (int k = 0; k < n; ++k) {
      const int i = std::clamp(at[k], 0, k);
      --start;
      for (int j = 0; j < i; ++j) tree[start + j] = tree[start + j + 1];
      tree[start + i] = k;
      ++count;
    }
    std::copy(tree.begin() + start, tree.begin() + start + count, order.begin());
    return;
  }
  // Item k ends up in the at[k]-th slot (0-based) among those left free by every later
  // item, so walking backwards and taking free slots gives every final place.
  tree.assign(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    tree[i] += 1;
    const int parent = i + (i & -i);
    if (parent <= n) tree[parent] += tree[i];
  }
  int top = 1;
  while (top * 2 <= n) top *= 2;
  for (int k = n - 1; k >= 0; --k) {
    int want = std::clamp(at[k], 0, k) + 1, pos = 0;
    for (int step = top; step > 0; step /= 2) {
      if (pos + step <= n && tree[pos + step] < want) {
        pos += step;
        want -= tree[pos];
      }
    }
    order[pos] = k;  // slot pos + 1 in the tree's 1-based counting
    for (int i = pos + 1; i <= n; i += i & -i) tree[i] -= 1;
  }
}

}  // namespace hikaya
