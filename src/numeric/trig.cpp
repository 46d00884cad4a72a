// Single-precision sine, cosine, tangent and arctangents (Cody and Waite): the argument is reduced
// against a constant split into a short high part and a low part, then one short polynomial or
// rational function is evaluated. Every value the algorithm keeps is rounded to float at that point;
// the arithmetic in between runs in long double, so each operand is cast explicitly.
#include "numeric/trig.h"

#include <bit>
#include <cstdint>

#include "numeric/real.h"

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

// Shared core of SinF and CosF. The cosine runs as the sine of |x| + pi/2, but reduces the
// argument itself (not the rounded sum) against (n - 1/2) pi, so the shift costs no precision.
float SinCosCore(float x, bool cosine) {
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

}  // namespace

int SignBit(float v) {
  return static_cast<int>(std::bit_cast<uint32_t>(v) >> 31);
}

float SinF(float x) {
  if (x == 0) return 0.0f;  // both zeros
  return SinCosCore(x, false);
}

float CosF(float x) {
  if (x == 0) return 1.0f;
  return SinCosCore(x, true);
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
