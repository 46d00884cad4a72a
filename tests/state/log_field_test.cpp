// The log's real field against printf's "%*.*Lf": the field takes a faster path for values that
// are exact doubles and must give the same characters, also where the value lies exactly halfway
// between two decimals (printf rounds such ties to even).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "state/run_log.h"

namespace cnc {
namespace {

// printf in the C locale (the test never sets another), with the log's rule that a value rounding
// to zero carries no sign.
std::string Printf(long double v, int width, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*Lf", decimals, v);
  std::string text = buf;
  if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

void ExpectLikePrintf(long double v, int width, int decimals) {
  std::string field;
  AppendReal(field, v, width, decimals);
  ASSERT_EQ(field, Printf(v, width, decimals)) << static_cast<double>(v) << " with " << decimals;
}

TEST(LogField, TiesAndSignsAreWrittenAsPrintfWritesThem) {
  for (int decimals = 0; decimals <= 6; ++decimals) {
    for (long double v : {0.5L, 1.5L, 2.5L, -0.5L, -2.5L, 0.125L, 0.375L, -0.125L, 0.0L, -0.0L, 1e-7L, -1e-7L,
                          3.0000005L, 1234567.5L, 16777216.0L, 1e30L, -1e30L}) {
      ExpectLikePrintf(v, 6, decimals);
    }
  }
  for (long double v : {INFINITY, -INFINITY})
    ExpectLikePrintf(v, 6, 0);
}

// Stored floats of every magnitude, halves of whole steps, and long doubles that are no double.
TEST(LogField, RandomValuesAreWrittenAsPrintfWritesThem) {
  std::mt19937 random(11);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 100000; ++i) {
    float f;
    const uint32_t b = bits(random);
    std::memcpy(&f, &b, sizeof f);
    if (!std::isfinite(f) || std::fabs(f) > 1e30f) continue;
    const int decimals = i % 7;
    ExpectLikePrintf(f, 6, decimals);
    ExpectLikePrintf(std::ldexp(static_cast<long double>(b % 4096) + 0.5L, -static_cast<int>(i % 12)), 3,
                     decimals);
    ExpectLikePrintf(static_cast<long double>(f) / 3.0L, 6, decimals);
  }
}

}  // namespace
}  // namespace cnc
