// Round, Round64 and Trunc against the library's rintl and truncl: the conversions take a shortcut
// below 2^61 and must give the library's result for every value, at the halves, at the edges of
// the shortcut and of the 32-bit range, and for NaN and infinities.
#include "numeric/real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace cnc {
namespace {

// The conversions as plainly written with the library: the reference.
int64_t LibraryRound64(Ext v) {
  if (std::isnan(v)) return 0;
  Ext r = std::rintl(v);
  if (r >= static_cast<Ext>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  if (r <= static_cast<Ext>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

int32_t Clamp32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t LibraryTrunc(Ext v) {
  if (std::isnan(v)) return 0;
  Ext t = std::truncl(v);
  if (t >= static_cast<Ext>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (t <= static_cast<Ext>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

void ExpectLikeTheLibrary(Ext v) {
  ASSERT_EQ(Round64(v), LibraryRound64(v)) << static_cast<double>(v);
  ASSERT_EQ(Round(v), Clamp32(LibraryRound64(v))) << static_cast<double>(v);
  ASSERT_EQ(Trunc(v), LibraryTrunc(v)) << static_cast<double>(v);
}

// Each value with its neighbours one extended spacing away and with the halves around it.
void ExpectAround(Ext v) {
  for (Ext w : {v, std::nextafterl(v, -INFINITY), std::nextafterl(v, INFINITY)}) {
    ExpectLikeTheLibrary(w);
    ExpectLikeTheLibrary(-w);
    ExpectLikeTheLibrary(w + 0.5L);
    ExpectLikeTheLibrary(w - 0.5L);
  }
}

TEST(RealConversions, EdgesGiveTheLibrarysResult) {
  const Ext p61 = std::ldexp(1.0L, 61), p62 = std::ldexp(1.0L, 62), p63 = std::ldexp(1.0L, 63);
  const std::vector<Ext> edges = {0.0L,
                                  0.5L,
                                  1.0L,
                                  1.5L,
                                  2.5L,
                                  1e-30L,
                                  std::numeric_limits<Ext>::denorm_min(),
                                  2147483647.0L,
                                  2147483648.0L,
                                  2147483646.5L,
                                  4294967296.0L,
                                  p61,
                                  p61 - 0.5L,
                                  p61 + 1,
                                  p62,
                                  p62 - 0.25L,
                                  p63,
                                  p63 - 1,
                                  std::ldexp(1.0L, 64),
                                  std::numeric_limits<Ext>::max()};
  for (Ext v : edges)
    ExpectAround(v);
  for (Ext v : {std::numeric_limits<Ext>::infinity(), -std::numeric_limits<Ext>::infinity(),
                std::numeric_limits<Ext>::quiet_NaN(), -std::numeric_limits<Ext>::quiet_NaN()})
    ExpectLikeTheLibrary(v);
  EXPECT_EQ(Round(-0.5L), 0);
  EXPECT_EQ(Round(2.5L), 2);
  EXPECT_EQ(Round(3.5L), 4);
  EXPECT_EQ(Trunc(-1.5L), -1);
  EXPECT_EQ(Trunc(-0.0L), 0);
}

// Values of every magnitude the geometry meets, and halves of them: products of stored floats
// and step counts, and the quotients of the angle reduction.
TEST(RealConversions, RandomValuesGiveTheLibrarysResult) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> exponent(-40, 70);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  for (int i = 0; i < 200000; ++i) {
    const Ext v = std::ldexp(static_cast<Ext>(mantissa(random)), exponent(random)) * (i % 2 ? -1 : 1);
    ExpectLikeTheLibrary(v);
    ExpectLikeTheLibrary(std::rintl(v) + 0.5L);
    ExpectLikeTheLibrary(static_cast<Ext>(static_cast<float>(v)) * 0.013427734375L);
  }
}

}  // namespace
}  // namespace cnc
