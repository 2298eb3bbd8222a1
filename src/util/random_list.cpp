/*
 * Draws for the random helpers come from one process-wide generator, created at its first use.
 */
#include "src/util/random_list.h"

namespace hikaya {

std::mt19937& SharedRandom() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

void SeedSharedRandom(uint32_t seed) { SharedRandom().seed(seed); }

int RandomRange(int minInclusive, int maxExclusive) {
  // Tested first because a uniform distribution needs its low bound not above its high one.
  if (maxExclusive <= minInclusive) return minInclusive;
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(SharedRandom());
}

}  // namespace hikaya
