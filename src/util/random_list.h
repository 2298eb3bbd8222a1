#pragma once
// Random bags: items handed out in random order without repeats, cycle after cycle, and
// never the same item twice in a row across the seam between two cycles.
//
//   RandomIndex next(3);       // 0, 1, 2 in some order, then again...
//   int tile = next.Next();

#include <random>
#include <string>
#include <vector>

#include "engine/platform/log.h"

namespace hikaya {

// The generator shared by the random helpers (GetRandom, the bags). Seeded from the system
// once per process; tests that want a repeatable run reseed it.
std::mt19937& SharedRandom();
void SeedSharedRandom(uint32_t seed);
// Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
int RandomRange(int minInclusive, int maxExclusive);

template <class T>
class RandomList {
 public:
  // Keeps the caller's array (it is reordered in place); it must outlive the bag.
  explicit RandomList(std::vector<T>& items) : list(&items) {}

  // The next item of the current cycle (see the header comment). An empty list is a
  // caller's mistake: logged as an error, and a default item is returned.
  T Next() {
    std::vector<T>& items = *list;
    const int length = int(items.size());
    if (length == 0) {
      engine::Debug::LogError("list is empty");
      return T{};
    }
    if (length == 1) return items[0];
    int upper = length;
    if (current >= length) {
      // The item handed out last sits in the last slot: leave it out of the first draw.
      current = 0;
      upper = length - 1;
    }
    const int k = RandomRange(current, upper);
    T item = items[k];
    if (k != current) std::swap(items[k], items[current]);
    ++current;
    return item;
  }

  std::vector<T>* list;  // the items, reordered in place: handed-out ones gather in front
  int current = 0;       // items handed out in the current cycle

 protected:
  RandomList() : list(nullptr) {}
};

// A bag of the indices 0 .. count − 1.
class RandomIndex : public RandomList<int> {
 public:
  explicit RandomIndex(int count) {
    for (int i = 0; i < count; ++i) owned_.push_back(i);
    list = &owned_;
  }
  RandomIndex(const RandomIndex& other) : RandomList<int>(), owned_(other.owned_) {
    list = &owned_;
    current = other.current;
  }
  RandomIndex& operator=(const RandomIndex& other) {
    owned_ = other.owned_;
    list = &owned_;
    current = other.current;
    return *this;
  }

 private:
  std::vector<int> owned_;
};

}  // namespace hikaya
