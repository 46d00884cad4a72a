// Number helpers shared by every subsystem: the stored 32-bit float, extended-precision arithmetic,
// and the two integer conversions (Round: nearest, halves to even; Trunc: toward zero).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace cnc {

// Arithmetic between stores runs in x87 extended precision (64-bit significand).
using Ext = long double;

// A value the system keeps is a 32-bit float; every store goes through here so that no step
// silently stays in extended precision.
inline float Store(Ext v) { return static_cast<float>(v); }

// Nearest integer, halves to the even neighbour. NaN gives 0 and values beyond the range saturate,
// so no input can make the conversion undefined.
inline int64_t Round64(Ext v) {
  if (std::isnan(v)) return 0;
  // rintl rounds like nearbyintl in the default rounding mode; nearbyintl also saves and restores
  // the floating-point environment, which costs about fifteen times as much per call.
  Ext r = std::rintl(v);
  if (r >= static_cast<Ext>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  if (r <= static_cast<Ext>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// Round to a 32-bit signed result, saturating at the ends of the range.
inline int32_t Round(Ext v) {
  int64_t r = Round64(v);
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// Toward zero, saturating like Round.
inline int32_t Trunc(Ext v) {
  if (std::isnan(v)) return 0;
  Ext t = std::truncl(v);
  if (t >= static_cast<Ext>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (t <= static_cast<Ext>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

// The low 16 bits of a 32-bit value: the wrap of the machine's X and Y position.
inline uint16_t Low16(int64_t v) { return static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu); }

// pi and 2*pi as the system's extended constants.
inline constexpr Ext kPi = 3.1415926535897932385L;
inline constexpr Ext kTwoPi = 6.283185307179586477L;

}  // namespace cnc
