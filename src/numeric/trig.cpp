// Single-precision sine, cosine, tangent and arctangents (Cody and Waite): the argument is reduced
// against a constant split into a short high part and a low part, then one short polynomial or
// rational function is evaluated. Every value the algorithm keeps is rounded to float at that point;
// the arithmetic in between runs in long double, so each operand is cast explicitly. SinF and CosF
// run the same steps in double wherever that provably keeps the same floats.
#include "numeric/trig.h"

#include <bit>
#include <cstdint>

#include "numeric/real.h"
#include "numeric/trig_reference.h"

namespace cnc {
namespace {

// Constants held in single precision (all exact binary fractions).
constexpr float kHalf = 0.5f;
constexpr float kOne = 1.0f;
constexpr float kSinCosLimit = 12867.0f;
constexpr float kPiHigh = 3.140625f;  // 201/64
constexpr float kTanLimit = 6433.0f;
constexpr float kHalfPiHigh = 1.5703125f;  // 201/128

// Constants held in extended precision: the extended value nearest to each decimal as written.
constexpr Ext kCosShift = 1.5707963267948966193L;
constexpr Ext kInvPi = 0.3183098862L;
constexpr Ext kPiLow = 0.0009676535897L;
constexpr Ext kSinSmallG = 5.96046e-8L;
constexpr Ext kR1 = -0.1666665668L;
constexpr Ext kR2 = 0.008333025139L;
constexpr Ext kR3 = -0.0001980741872L;
constexpr Ext kR4 = 2.601903036e-6L;

constexpr Ext kTwoOverPi = 0.6366197724L;
constexpr Ext kHalfPiLow = 0.000483826794897L;
constexpr Ext kTanSmall = 0.00024414062L;
constexpr Ext kTanP1 = -0.0958017723L;
constexpr Ext kTanQ1 = -0.429135777L;
constexpr Ext kTanQ2 = 0.00971685835L;

constexpr Ext kTwoMinusSqrt3 = 0.2679491924L;
constexpr Ext kSqrt3 = 1.7320508076L;
constexpr Ext kAtanSmall = 0.00024414062L;
constexpr Ext kAtanP0 = -0.4708325141L;
constexpr Ext kAtanP1 = -0.05090958253L;
constexpr Ext kAtanQ0 = 1.41250074L;

constexpr Ext kAtan2HalfPi = 1.5707963268L;
constexpr Ext kAtan2Pi = 3.1415926535897932385L;

// The arctangent's offsets 0, pi/6, pi/2, pi/3 as the floats nearest to them.
constexpr float FloatBits(uint32_t bits) {
  return std::bit_cast<float>(bits);
}
constexpr float kAtanOffset[4] = {FloatBits(0x00000000u), FloatBits(0x3F060A92u), FloatBits(0x3FC90FDBu),
                                  FloatBits(0x3F860A92u)};

inline Ext X(float v) {
  return static_cast<Ext>(v);
}

// Shared core of SinF and CosF in extended precision. The cosine runs as the sine of |x| + pi/2,
// but reduces the argument itself (not the rounded sum) against (n - 1/2) pi, so the shift costs
// no precision.
float SinCosReference(float x, bool cosine) {
  float y;
  bool negate = false;
  if (cosine) {
    y = Store(std::fabs(X(x)) + kCosShift);
  } else if (x < 0) {
    y = -x;
    negate = true;
  } else {
    y = x;
  }
  if (y > kSinCosLimit) return 0.0f;

  // y / pi rounded half up; y is never negative here, so Trunc of y/pi + 1/2 does it.
  int32_t n = Trunc(X(y) * kInvPi + X(kHalf));
  if (n % 2 != 0) negate = !negate;

  float xn = Store(static_cast<Ext>(n));
  if (cosine) xn = Store(X(xn) - X(kHalf));

  // |x| split into its whole and fractional parts keeps the reduction exact as long as possible.
  float a = Store(std::fabs(X(x)));
  float xi = Store(static_cast<Ext>(Trunc(X(a))));
  float xf = Store(X(a) - X(xi));
  float f = Store(((X(xi) - X(xn) * X(kPiHigh)) + X(xf)) - X(xn) * kPiLow);

  float g = Store(X(f) * X(f));
  if (!(X(g) <= kSinSmallG)) {
    float r = Store((((kR4 * X(g) + kR3) * X(g) + kR2) * X(g) + kR1) * X(g));
    f = Store(X(f) * X(r) + X(f));
  }
  return negate ? -f : f;
}

// The same algorithm in double precision (SSE), which is several times cheaper than the x87 with
// its stores to memory. Each value the algorithm keeps is computed in double and kept only when
// every number within a bound of it rounds the same way (to the same float for a store, to the same
// integer for the truncation); the extended evaluation lies within that bound, so it would have
// kept the same value. Otherwise the whole computation runs again in extended precision.
//
// The bounds, for |x| <= 12867 (u = 2^-53, one rounding in double; the extended evaluation's own
// error, with 2^-64 per rounding, is far below each):
// - Each double constant is the double nearest to the extended one: relative difference <= u.
// - y = |x| + pi/2 (cosine): constant <= u * 2, rounding <= u * |y|: < 2^-50 * |y|.
// - y / pi + 1/2 (below 4097): constant u * 0.32 * 12867 < 2^-41, product and sum 2^-41 each:
//   < 2^-39 absolute.
// - The reduction: xn * 3.140625 and xi minus it are exact in both (at most 22 bits); adding xf
//   (below 8 in magnitude) rounds by <= 2^-51, xn * pi_low (below 4) by 2^-52 plus 4097 times the
//   constant's 2^-63, the difference (below 2) by 2^-53: < 2^-49 absolute. With xn = 0 (the sine
//   below about pi/2) the sum is xi + xf = |x|, exact in both.
// - g = f * f is the exact product rounded once, in float as in the extended store.
// - The polynomial in g <= 2.47: each sum is dominated by its constant (the largest ratio of the
//   magnitudes summed to the sum is 1.3), so eight roundings and four constants stay below
//   2^-48 * |r|.
// - f * r + f: the product is exact in both (48 bits), |f * r| < 0.42 |f|, one rounding:
//   < 2^-52 * |result|.
// The margins: 2^12 units in the last place of the double (at least 2^-41 of its magnitude) for
// the stores, 2^-44 absolute for a reduced argument below 1/16, 2^-30 for the truncation: at least
// 2^4 times each bound. No fused multiply-add is assumed (the build turns contraction off); it
// would only make the double values more accurate.
constexpr double kCosShiftD = static_cast<double>(kCosShift);
constexpr double kInvPiD = static_cast<double>(kInvPi);
constexpr double kPiLowD = static_cast<double>(kPiLow);
constexpr double kR1D = static_cast<double>(kR1);
constexpr double kR2D = static_cast<double>(kR2);
constexpr double kR3D = static_cast<double>(kR3);
constexpr double kR4D = static_cast<double>(kR4);

constexpr double kReductionMargin = 0x1p-44;
constexpr double kSmallReduced = 0.0625;  // below this the reduced argument's bound is absolute
constexpr double kTruncMargin = 0x1p-30;

// The largest float not above the extended constant: g is a float, so g <= kSinSmallG holds
// exactly when g <= this.
constexpr float FloatAtOrBelow(Ext v) {
  const float f = static_cast<float>(v);
  return static_cast<Ext>(f) > v ? FloatBits(std::bit_cast<uint32_t>(f) - 1) : f;
}
constexpr float kSinSmallGF = FloatAtOrBelow(kSinSmallG);
static_assert(kSinSmallGF > 0 && static_cast<Ext>(kSinSmallGF) <= kSinSmallG);

// Whether d, whose float is a normal number, lies more than kUlpMargin units of its own last place
// from every midpoint between two floats. The low 29 of the 52 significand bits decide the rounding
// to float; the midpoint inside d's float interval is where they read 2^28, and every other one is
// at least 2^27 units away (the nearest one across a power of two, too).
constexpr uint64_t kUlpMargin = uint64_t{1} << 12;
constexpr uint64_t kLow29 = (uint64_t{1} << 29) - 1;
inline bool ClearOfMidpoint(double d) {
  const uint64_t fromBelow = (std::bit_cast<uint64_t>(d) + kUlpMargin - (uint64_t{1} << 28)) & kLow29;
  return fromBelow > 2 * kUlpMargin;
}

// Stores d as a float when everything within margin of d rounds to the same float. Rounding is
// monotonic, so it is enough that both ends of the interval round alike; d rounds as they do.
inline bool StoreClear(double d, double margin, float& out) {
  out = static_cast<float>(d - margin);
  return static_cast<float>(d + margin) == out;
}

// Shared core of SinF and CosF in double. The sign flips are applied to the bits, without branches:
// the parity of n and the sign of x are as good as random to the predictor when angles jump around.
float SinCosFast(float x, bool cosine) {
  const float a = std::fabs(x);
  // NaN, infinities and the values beyond the limit take the extended path, which knows them.
  if (!(a <= kSinCosLimit)) return SinCosReference(x, cosine);

  float y = a;
  uint32_t negate = cosine ? 0 : std::bit_cast<uint32_t>(x) & 0x80000000u;
  if (cosine) {
    const double shifted = static_cast<double>(a) + kCosShiftD;
    if (!ClearOfMidpoint(shifted)) return SinCosReference(x, cosine);
    y = static_cast<float>(shifted);
    if (y > kSinCosLimit) return 0.0f;
  }

  const double half = static_cast<double>(y) * kInvPiD + 0.5;  // at least 1/2, below 4097
  const int32_t n = static_cast<int32_t>(half);
  // The fraction of half must stay kTruncMargin away from both integers around it.
  if (std::fabs((half - n) - 0.5) > 0.5 - kTruncMargin) return SinCosReference(x, cosine);
  negate ^= static_cast<uint32_t>(n) << 31;

  double xn = n;
  if (cosine) xn -= 0.5;
  const double xi = static_cast<double>(static_cast<int32_t>(a));
  const double xf = a - xi;
  const double reduced = ((xi - xn * kPiHigh) + xf) - xn * kPiLowD;
  float f = static_cast<float>(reduced);
  if (std::fabs(reduced) >= kSmallReduced) {
    if (!ClearOfMidpoint(reduced)) return SinCosReference(x, cosine);
  } else if (!StoreClear(reduced, xn == 0 ? 0.0 : kReductionMargin, f)) {
    return SinCosReference(x, cosine);
  }

  const float g = f * f;
  if (!(g <= kSinSmallGF)) {
    const double gd = g;
    const double rd = (((kR4D * gd + kR3D) * gd + kR2D) * gd + kR1D) * gd;
    if (!ClearOfMidpoint(rd)) return SinCosReference(x, cosine);
    const float r = static_cast<float>(rd);
    const double fd = static_cast<double>(f) * r + f;
    if (!ClearOfMidpoint(fd)) return SinCosReference(x, cosine);
    f = static_cast<float>(fd);
  }
  return std::bit_cast<float>(std::bit_cast<uint32_t>(f) ^ negate);
}

}  // namespace

int SignBit(float v) {
  return static_cast<int>(std::bit_cast<uint32_t>(v) >> 31);
}

float SinFReference(float x) {
  if (x == 0) return 0.0f;  // both zeros
  return SinCosReference(x, false);
}

float CosFReference(float x) {
  if (x == 0) return 1.0f;
  return SinCosReference(x, true);
}

float SinF(float x) {
  if (x == 0) return 0.0f;  // both zeros
  return SinCosFast(x, false);
}

float CosF(float x) {
  if (x == 0) return 1.0f;
  return SinCosFast(x, true);
}

// No shortcut for 0: TanF(0) comes out of the core as 0 / 1.
float TanF(float x) {
  if (std::fabs(X(x)) > X(kTanLimit)) return 0.0f;

  // x / (pi/2) rounded half away from zero.
  int32_t n = X(x) > 0 ? Trunc(X(x) * kTwoOverPi + X(kHalf)) : Trunc(X(x) * kTwoOverPi - X(kHalf));

  float xn = Store(static_cast<Ext>(n));
  float xi = Store(static_cast<Ext>(Trunc(X(x))));
  float xf = Store(X(x) - X(xi));
  float f = Store(((X(xi) - X(xn) * X(kHalfPiHigh)) + X(xf)) - X(xn) * kHalfPiLow);

  float num, den;
  if (std::fabs(X(f)) < kTanSmall) {
    num = f;
    den = kOne;
  } else {
    float g = Store(X(f) * X(f));
    num = Store((kTanP1 * X(g)) * X(f) + X(f));
    den = Store((kTanQ2 * X(g) + kTanQ1) * X(g) + X(kOne));
  }
  // Near an odd multiple of pi/2 the result is -den/num with a tiny but non-zero num.
  if (n % 2 == 0) return Store(X(num) / X(den));
  return Store(-X(den) / X(num));
}

float ArcTanF(float x) {
  float f = Store(std::fabs(X(x)));
  int m = 0;
  if (f > kOne) {
    f = Store(X(kOne) / X(f));
    m = 2;
  }
  if (!(X(f) <= kTwoMinusSqrt3)) {
    f = Store((X(f) * kSqrt3 - X(kOne)) / (kSqrt3 + X(f)));
    m = m + 1;
  }

  Ext r;
  if (std::fabs(X(f)) < kAtanSmall) {
    r = X(f);
  } else {
    float g = Store(X(f) * X(f));
    r = X(Store((((kAtanP1 * X(g) + kAtanP0) * X(g)) * X(f)) / (kAtanQ0 + X(g)) + X(f)));
  }
  if (m > 1) r = -r;
  float result = Store(r + X(kAtanOffset[m]));
  // -0 does not count as below 0, so ArcTanF(-0) is +0.
  if (x < 0) result = -result;
  return result;
}

float ArcTan2F(float y, float x) {
  if (x == 0 && y == 0) return 0.0f;

  if (std::fabs(X(y)) >= std::fabs(X(x))) {
    float q = Store(X(x) / X(y));
    Ext r = -X(ArcTanF(q));
    r = y >= 0 ? r + kAtan2HalfPi : r - kAtan2HalfPi;
    return Store(r);
  }

  float q = Store(X(y) / X(x));
  float r = ArcTanF(q);
  if (x >= 0) return r;
  // Left of the origin the sign bit of y picks the side of the cut: +0 gives +pi, -0 gives -pi.
  return Store(SignBit(y) == 1 ? X(r) - kAtan2Pi : X(r) + kAtan2Pi);
}

}  // namespace cnc
