// The single-precision trigonometry: values pinned by its shortcuts, range limits and reductions
// (compared bit for bit, so +0 and -0 differ), and sweeps against the extended-precision library.
#include "numeric/trig.h"
#include "numeric/trig_reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace cnc {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

uint32_t Bits(float v) {
  return std::bit_cast<uint32_t>(v);
}
float Up(float v) {
  return std::nextafter(v, kInf);
}

struct Pinned {
  const char* what;
  float got;
  float want;
};

TEST(Trig, PinnedValues) {
  const Pinned cases[] = {
      // Shortcuts: both zeros give +0 and 1.
      {"SinF(+0)", SinF(0.0f), 0.0f},
      {"SinF(-0)", SinF(-0.0f), 0.0f},
      {"CosF(+0)", CosF(0.0f), 1.0f},
      {"CosF(-0)", CosF(-0.0f), 1.0f},
      // No shortcut for the tangent: 0 / 1 out of the core.
      {"TanF(0)", TanF(0.0f), 0.0f},
      // Range limits: beyond them the result is 0 instead of an error.
      {"SinF(above 12867)", SinF(Up(12867.0f)), 0.0f},
      {"SinF(below -12867)", SinF(-Up(12867.0f)), 0.0f},
      {"SinF(inf)", SinF(kInf), 0.0f},
      {"CosF(12866)", CosF(12866.0f), 0.0f},  // 12866 + pi/2, stored, exceeds 12867
      {"CosF(-12866)", CosF(-12866.0f), 0.0f},
      {"TanF(above 6433)", TanF(Up(6433.0f)), 0.0f},
      {"TanF(below -6433)", TanF(-Up(6433.0f)), 0.0f},
      // pi/4 through the 2 - sqrt(3) reduction.
      {"ArcTanF(1)", ArcTanF(1.0f), 0.7853982f},
      {"ArcTanF(-1)", ArcTanF(-1.0f), -0.7853982f},
      {"ArcTanF(-0)", ArcTanF(-0.0f), 0.0f},  // -0 does not count as below 0
      {"ArcTan2F(1, 0)", ArcTan2F(1.0f, 0.0f), 1.5707964f},
      {"ArcTan2F(-1, 0)", ArcTan2F(-1.0f, 0.0f), -1.5707964f},
      {"ArcTan2F(0, 0)", ArcTan2F(0.0f, 0.0f), 0.0f},
      {"ArcTan2F(-0, -0)", ArcTan2F(-0.0f, -0.0f), 0.0f},
      {"ArcTan2F(+0, -1)", ArcTan2F(0.0f, -1.0f), 3.1415927f},
      {"ArcTan2F(-0, -1)", ArcTan2F(-0.0f, -1.0f), -3.1415927f},
      // |y| >= |x|: pi/2 - ArcTanF(1), stored: one float below ArcTanF(1).
      {"ArcTan2F(1, 1)", ArcTan2F(1.0f, 1.0f), 0.78539813f},
      {"ArcTan2F(-1, -1)", ArcTan2F(-1.0f, -1.0f), -2.3561945f},
  };
  for (const Pinned& c : cases)
    EXPECT_EQ(Bits(c.got), Bits(c.want)) << c.what << " gave " << c.got;

  EXPECT_EQ(ArcTan2F(1.0f, 1.0f), std::nextafter(ArcTanF(1.0f), 0.0f));
}

// Next to a multiple of pi the reduced argument is so small (f * f below 5.96e-8) that it is the
// result itself, and it shows the split pi: 3.140625 + 0.0009676535897 is 9.3e-14 short of pi,
// which moves these results by about 13 and 1 float spacings from the true sine and cosine.
TEST(Trig, TinyReducedArgumentCarriesTheSplitPi) {
  const float fourPi = 12.566370964050293f;  // the float nearest 4 pi, 3.5e-7 above it
  const long double fourPiFrac = 12.566370964050293L - 12;
  float sinWant = static_cast<float>(((12 - 4 * 3.140625L) + fourPiFrac) - 4 * 0.0009676535897L);
  EXPECT_EQ(Bits(SinF(fourPi)), Bits(sinWant));
  EXPECT_EQ(Bits(SinF(-fourPi)), Bits(-sinWant));

  // The cosine reduces x itself against (n - 1/2) pi, here n = 1: odd, so negated.
  const float halfPi = 1.5707963705062866f;  // the float nearest pi/2
  const long double halfPiFrac = 1.5707963705062866L - 1;
  float cosWant = -static_cast<float>(((1 - 0.5L * 3.140625L) + halfPiFrac) - 0.5L * 0.0009676535897L);
  EXPECT_EQ(Bits(CosF(halfPi)), Bits(cosWant));
  EXPECT_NE(Bits(cosWant), Bits(static_cast<float>(cosl(halfPi))));
}

// SinF and CosF evaluate in double and hand over to the extended formulation where a kept value
// lies too near a rounding boundary to tell which float the extended one would store. These inputs
// take that hand-over at each kept value: the shifted cosine argument (1.03e-7), the reduced
// argument (1.59e-8, 1.5707887, and whole runs of neighbours near 2288 and 4576), the polynomial
// (0.000245902571) and the result (0.000443630794). Either sign, both functions.
TEST(Trig, NearRoundingBoundariesSinCosMatchTheExtendedFormulation) {
  const uint32_t inputs[] = {0x33ddde18u, 0x32888389u, 0x3fc90f9bu, 0x3980ec7cu,
                             0x39e8971eu, 0x450efe20u, 0x458f012fu};
  for (uint32_t bits : inputs) {
    for (uint32_t sign : {0u, 0x80000000u}) {
      const float x = std::bit_cast<float>(bits | sign);
      EXPECT_EQ(Bits(SinF(x)), Bits(SinFReference(x))) << "SinF(" << x << ")";
      EXPECT_EQ(Bits(CosF(x)), Bits(CosFReference(x))) << "CosF(" << x << ")";
    }
  }
}

TEST(Trig, AtTheRangeLimitsStillComputes) {
  EXPECT_NE(SinF(12867.0f), 0.0f);
  EXPECT_NE(CosF(12865.0f), 0.0f);
  EXPECT_NE(TanF(6433.0f), 0.0f);
  EXPECT_NE(TanF(-6433.0f), 0.0f);
}

TEST(Trig, TanNearHalfPiIsLargeAndFinite) {
  const float halfPi = static_cast<float>(M_PI_2);  // just above pi/2: n = 1, a tiny numerator
  float t = TanF(halfPi);
  EXPECT_TRUE(std::isfinite(t));
  EXPECT_LT(t, -1e7f);
  EXPECT_EQ(Bits(TanF(-halfPi)), Bits(-t));
}

TEST(Trig, SignBit) {
  const struct {
    float v;
    int want;
  } cases[] = {{0.0f, 0}, {-0.0f, 1}, {1.0f, 0}, {-1.0f, 1}, {kInf, 0}, {-kInf, 1}, {-1e-45f, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(SignBit(c.v), c.want) << c.v;
}

// The spacing of floats at the reference value.
long double Spacing(long double ref) {
  float r = std::fabs(static_cast<float>(ref));
  float spacing = std::nextafter(r, kInf) - r;
  return spacing == 0 ? std::numeric_limits<float>::denorm_min() : spacing;
}

// Distance from the reference in units of that spacing.
double Ulps(float got, long double ref) {
  return static_cast<double>(std::fabs(static_cast<long double>(got) - ref) / Spacing(ref));
}

constexpr double kMaxUlps = 4;

// Near a zero of the sine the result is tiny, and the low part of pi (0.0009676535897, short of
// the true value by 9.3e-14) shifts it by that much per multiple of pi: allowed on top.
TEST(Trig, SinCosSweepAgainstExtendedPrecision) {
  for (long double a = -4 * M_PIl; a <= 4 * M_PIl; a += 1e-4L) {
    float x = static_cast<float>(a);
    long double reduction = 9.4e-14L * (std::fabs(static_cast<long double>(x)) / M_PIl + 1);
    long double sinRef = sinl(x), cosRef = cosl(x);
    ASSERT_LE(Ulps(SinF(x), sinRef), kMaxUlps + reduction / Spacing(sinRef)) << "SinF(" << x << ")";
    ASSERT_LE(Ulps(CosF(x), cosRef), kMaxUlps + reduction / Spacing(cosRef)) << "CosF(" << x << ")";
  }
}

// Up to the cosine's limit (|x| + pi/2 at most 12867).
TEST(Trig, SinCosWholeRangeWithinFloatSpacingOfOne) {
  for (long double a = -12865; a <= 12865; a += 0.0137L) {
    float x = static_cast<float>(a);
    ASSERT_LE(std::fabs(SinF(x) - sinl(x)), 2 * 0x1p-23L) << "SinF(" << x << ")";
    ASSERT_LE(std::fabs(CosF(x) - cosl(x)), 2 * 0x1p-23L) << "CosF(" << x << ")";
  }
}

TEST(Trig, TanSweepAgainstExtendedPrecision) {
  for (long double a = -1.5707L; a <= 1.5707L; a += 1e-5L) {
    float x = static_cast<float>(a);
    ASSERT_LE(Ulps(TanF(x), tanl(x)), kMaxUlps) << "TanF(" << x << ")";
  }
}

TEST(Trig, ArcTanSweepAgainstExtendedPrecision) {
  for (long double a = -100; a <= 100; a += 1e-4L) {
    float x = static_cast<float>(a);
    ASSERT_LE(Ulps(ArcTanF(x), atanl(x)), kMaxUlps) << "ArcTanF(" << x << ")";
  }
}

TEST(Trig, ArcTan2SweepAroundTheCircle) {
  for (long double radius : {1e-3L, 1.0L, 1000.0L, 65535.0L, 1e7L}) {
    for (int i = 0; i < 200000; ++i) {
      long double a = -M_PIl + 2 * M_PIl * i / 200000;
      float y = static_cast<float>(radius * sinl(a)), x = static_cast<float>(radius * cosl(a));
      ASSERT_LE(Ulps(ArcTan2F(y, x), atan2l(y, x)), kMaxUlps)
          << "ArcTan2F(" << y << ", " << x << ") at radius " << static_cast<double>(radius);
    }
  }
}

}  // namespace
}  // namespace cnc
