// Number helpers shared by every subsystem: the stored 32-bit float, extended-precision arithmetic,
// and the two integer conversions (Round: nearest, halves to even; Trunc: toward zero).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace cnc {

// Arithmetic between stores runs in x87 extended precision (64-bit significand).
using Ext = long double;

// A value the system keeps is a 32-bit float; every store goes through here so that no step
// silently stays in extended precision.
inline float Store(Ext v) {
  return static_cast<float>(v);
}

// The integer nearest to v (as rintl rounds it) for |v| < 2^61, without a library call and without
// touching the x87 control word (a cast to an integer needs two changes of it, each of which stalls
// the floating-point pipeline). The x87 store to a 64-bit integer rounds in the current rounding
// mode, as rintl does. Elsewhere: 3 * 2^62 + v lies between 2^63 and 2^64, where the spacing of
// extended values is exactly 1, so the addition itself rounds v to an integer, and the 64-bit
// significand of that sum is the sum as an integer.
static_assert(std::numeric_limits<Ext>::digits == 64, "Ext must be the x87 extended format");
inline constexpr Ext kFastConvertLimit = 2305843009213693952.0L;  // 2^61
inline int64_t NearestSmall(Ext v) {
#if defined(__x86_64__) && defined(__GNUC__)
  int64_t r;
  asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
  return r;
#else
  const Ext sum = v + 13835058055282163712.0L;  // + 3 * 2^62
  uint64_t significand;
  std::memcpy(&significand, &sum, sizeof significand);
  return static_cast<int64_t>(significand - 0xC000000000000000u);
#endif
}

// A 64-bit integer held to the 32-bit signed range: the one saturating conversion every
// subsystem uses where a 64-bit result goes back into a 32-bit field.
inline constexpr int32_t SaturateToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Nearest integer, halves to the even neighbour. NaN gives 0 and values beyond the range saturate,
// so no input can make the conversion undefined.
inline int64_t Round64(Ext v) {
  if (v > -kFastConvertLimit && v < kFastConvertLimit) return NearestSmall(v);
  if (std::isnan(v)) return 0;
  // rintl rounds like nearbyintl in the default rounding mode; nearbyintl also saves and restores
  // the floating-point environment, which costs about fifteen times as much per call.
  Ext r = std::rintl(v);
  if (r >= static_cast<Ext>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  if (r <= static_cast<Ext>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// Round64 of a double, as Round64(static_cast<Ext>(v)) gives it (the widening is exact), without
// the trip through the x87 unit where the SSE conversion can do it: below 2^61 it rounds in the
// current rounding mode, halves to even, as rintl does.
inline int64_t Round64(double v) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (v > -2305843009213693952.0 && v < 2305843009213693952.0) {
    int64_t r;
    asm("cvtsd2si %1, %0" : "=r"(r) : "x"(v));
    return r;
  }
#endif
  return Round64(static_cast<Ext>(v));
}

// Round to a 32-bit signed result, saturating at the ends of the range.
inline int32_t Round(Ext v) {
  return SaturateToInt32(Round64(v));
}

// Toward zero, saturating like Round. Below 2^61 the nearest integer is corrected by one where it
// lies beyond v (the comparison is exact: the integer converts to Ext without rounding).
inline int32_t Trunc(Ext v) {
  if (v > -kFastConvertLimit && v < kFastConvertLimit) {
    int64_t n = NearestSmall(v);
    if (v >= 0 ? static_cast<Ext>(n) > v : static_cast<Ext>(n) < v) n += v >= 0 ? -1 : 1;
    return SaturateToInt32(n);
  }
  if (std::isnan(v)) return 0;
  Ext t = std::truncl(v);
  if (t >= static_cast<Ext>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (t <= static_cast<Ext>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

// The low 16 bits of a 32-bit value: the wrap of the machine's X and Y position.
inline uint16_t Low16(int64_t v) {
  return static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu);
}

// pi and 2*pi as the system's extended constants.
inline constexpr Ext kPi = 3.1415926535897932385L;
inline constexpr Ext kTwoPi = 6.283185307179586477L;
// Radians per degree: the angle words (G86's I) are in degrees.
inline constexpr Ext kDegToRad = kPi / 180.0L;

}  // namespace cnc
