// The walking and multiplying divisions against the definition of the floor and the ceiling of a
// quotient: q·d <= n < (q + 1)·d for a positive divisor (the other way round for a negative one).
#include "numeric/int_div.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace cnc {
namespace {

using Wide = __int128;

// Whether q is floor(n / d), and whether c is ceil(n / d), by the definition.
bool IsFloor(int64_t n, int64_t d, int64_t q) {
  const Wide lo = Wide{q} * d, hi = Wide{q + 1} * d;
  return d > 0 ? (lo <= n && n < hi) : (hi < n && n <= lo);
}
bool IsCeil(int64_t n, int64_t d, int64_t c) {
  const Wide at = Wide{c} * d, below = Wide{c - 1} * d;
  return d > 0 ? (below < n && n <= at) : (at <= n && n < below);
}

TEST(IntDiv, WalksFollowTheQuotientTermByTerm) {
  std::mt19937_64 rng(11);
  const int64_t divisors[] = {1, 2, 3, 7, 32, 33, -1, -7, int64_t{1} << 24, (int64_t{1} << 25) + 3, -(int64_t{1} << 25) - 3};
  for (const int64_t d : divisors) {
    for (int trial = 0; trial < 40; ++trial) {
      // Numerators and steps of the sizes a capsule's scan lines give: up to 2^50, steps small or
      // large, either way.
      const auto n0 = static_cast<int64_t>(rng() % (uint64_t{1} << 50)) - (int64_t{1} << 49);
      const int64_t span = trial % 2 == 0 ? 64 : (int64_t{1} << 40);
      const auto step = static_cast<int64_t>(rng() % static_cast<uint64_t>(2 * span + 1)) - span;
      FloorDivWalk floor(n0, d, step);
      CeilDivWalk ceil(n0, d, step);
      int64_t n = n0;
      for (int k = 0; k < 300; ++k, n += step, floor.Next(), ceil.Next()) {
        ASSERT_TRUE(IsFloor(n, d, floor.Value())) << n << " / " << d << " term " << k << " gave " << floor.Value();
        ASSERT_TRUE(IsCeil(n, d, ceil.Value())) << n << " / " << d << " term " << k << " gave " << ceil.Value();
      }
    }
  }
}

TEST(IntDiv, FixedDivisorGivesTheExactQuotient) {
  std::mt19937_64 rng(12);
  for (int64_t d = 1; d <= 40; ++d) {
    const FixedDivisor div(d);
    for (int64_t n = -4 * d - 3; n <= 4 * d + 3; ++n) {  // every numerator around 0, multiples included
      ASSERT_TRUE(IsFloor(n, d, div.Floor(n))) << n << " / " << d;
      ASSERT_TRUE(IsCeil(n, d, div.Ceil(n))) << n << " / " << d;
    }
  }
  for (const int64_t d : {int64_t{3}, int64_t{7}, int64_t{1} << 23, (int64_t{1} << 24) - 1}) {
    const FixedDivisor div(d);
    for (int trial = 0; trial < 20000; ++trial) {
      // Large numerators, and ones a hair beside a multiple, where the floating quotient rounds.
      auto n = static_cast<int64_t>(rng() % (uint64_t{1} << 51)) - (int64_t{1} << 50);
      if (trial % 2 == 0) n = (n / d) * d + static_cast<int64_t>(rng() % 3) - 1;
      ASSERT_TRUE(IsFloor(n, d, div.Floor(n))) << n << " / " << d;
      ASSERT_TRUE(IsCeil(n, d, div.Ceil(n))) << n << " / " << d;
    }
  }
}

}  // namespace
}  // namespace cnc
