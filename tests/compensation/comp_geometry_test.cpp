// Arc parameters from R or I/J and the line/circle crossing: the worked values, the records, the
// semicircle and the arc without a centre, and a radius whose square needs more than 32 bits.
#include "compensation/comp_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "comp_scene.h"

namespace cnc::test {
namespace {

constexpr double kPiD = std::numbers::pi;

struct ArcCase {
  const char* name;
  const char* line;  // the words R, I, J are read from here
  ArcOf arc;
  float fromX, fromY, toX, toY;
  bool hasCenter;
  double centerDX, centerDY;
  int32_t radius;
  double startAngle;
};

const ArcCase kArcCases[] = {
    {.name = "R10",
     .line = "G02X10Y0R10",
     .arc = ArcOf::CurBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1000,
     .toY = 0,
     .hasCenter = true,
     .centerDX = 500,
     .centerDY = 866.03,
     .radius = 1000,
     .startAngle = -2 * kPiD / 3},
    {.name = "RMinus10",
     .line = "G02X10Y0R-10",
     .arc = ArcOf::CurBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1000,
     .toY = 0,
     .hasCenter = true,
     .centerDX = 500,
     .centerDY = -866.03,
     .radius = -1000,
     .startAngle = 2 * kPiD / 3},
    {.name = "R10OfNextBlock",
     .line = "G03X10Y0R10",
     .arc = ArcOf::NextBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1000,
     .toY = 0,
     .hasCenter = true,
     .centerDX = 500,
     .centerDY = 866.03,
     .radius = 1000,
     .startAngle = -2 * kPiD / 3},
    // Chord exactly 2R: arccos(1) = 0, the centre is the chord's middle.
    {.name = "Semicircle",
     .line = "G02X10Y0R5",
     .arc = ArcOf::CurBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1000,
     .toY = 0,
     .hasCenter = true,
     .centerDX = 500,
     .centerDY = 0,
     .radius = 500,
     .startAngle = -kPiD},
    {.name = "SemicircleMinusR",
     .line = "G02X10Y0R-5",
     .arc = ArcOf::CurBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1000,
     .toY = 0,
     .hasCenter = true,
     .centerDX = 500,
     .centerDY = 0,
     .radius = -500,
     .startAngle = -kPiD},
    // 2R = 1414.2 steps, the chord sqrt(2) * 1000 = 1414.21: longer only by the rounding of the
    // end points, so still the semicircle around the middle.
    {.name = "SemicircleDiagonalChord",
     .line = "G02X10Y10R7.071",
     .arc = ArcOf::CurBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1000,
     .toY = 1000,
     .hasCenter = true,
     .centerDX = 500,
     .centerDY = 500,
     .radius = 707,
     .startAngle = -3 * kPiD / 4},
    {.name = "RWinsOverIJ",
     .line = "G02X10Y0R10I3J4",
     .arc = ArcOf::CurBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1000,
     .toY = 0,
     .hasCenter = true,
     .centerDX = 500,
     .centerDY = 866.03,
     .radius = 1000,
     .startAngle = -2 * kPiD / 3},
    {.name = "NoRadiusWords",
     .line = "G02X10Y0",
     .arc = ArcOf::CurBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1000,
     .toY = 0,
     .hasCenter = true,
     .centerDX = 0,
     .centerDY = 0,
     .radius = 0,
     .startAngle = 0},
    {.name = "IJ",
     .line = "G02X10Y0I0.03J0.04",
     .arc = ArcOf::CurBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1000,
     .toY = 0,
     .hasCenter = true,
     .centerDX = 3,
     .centerDY = 4,
     .radius = 5,
     .startAngle = std::atan2(-4.0, -3.0)},
    // The chord is 2 steps longer than the diameter: no centre. The stand-in is the circle
    // through both end points around the chord's middle.
    {.name = "ChordLongerThanDiameter",
     .line = "G02X10.02Y0R5",
     .arc = ArcOf::CurBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1002,
     .toY = 0,
     .hasCenter = false,
     .centerDX = 501,
     .centerDY = 0,
     .radius = 501,
     .startAngle = -kPiD},
    // I and J beyond the float range read as its largest value; the radius overflows: no circle.
    {.name = "IJBeyondFloatRange",
     .line = "G02X10Y0I9999999999999999999999999999999999999999J9999999999999999999999999999999999999999",
     .arc = ArcOf::CurBlock,
     .fromX = 0,
     .fromY = 0,
     .toX = 1000,
     .toY = 0,
     .hasCenter = false,
     .centerDX = 500,
     .centerDY = 0,
     .radius = 500,
     .startAngle = -kPiD},
};

class ArcParamsTest : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcParamsTest, CentreRadiusAndStartAngle) {
  const ArcCase& c = GetParam();
  CompScene scene;
  SimState& s = scene.s;
  BlockSlot& from = c.arc == ArcOf::NextBlock ? s.CurBlock : s.PrevBlock;
  BlockSlot& to = c.arc == ArcOf::NextBlock ? s.NextBlock : s.CurBlock;
  from = Slot(GCode(1), c.fromX, c.fromY);
  to = Slot(GCode(2), c.toX, c.toY);
  s.BlockText = c.line;

  EXPECT_EQ(ArcParams(s, c.arc), c.hasCenter);
  EXPECT_NEAR(s.ArcCenterDX, c.centerDX, 0.01);
  EXPECT_NEAR(s.ArcCenterDY, c.centerDY, 0.01);
  EXPECT_EQ(s.ArcRadius, c.radius);
  // -pi and +pi are the same direction; the table gives the side the arctangent's cut lands on.
  EXPECT_NEAR(s.ArcAngle, c.startAngle, 1e-5);
  EXPECT_TRUE(std::isfinite(s.ArcCenterDX) && std::isfinite(s.ArcCenterDY) && std::isfinite(s.ArcAngle));
}

INSTANTIATE_TEST_SUITE_P(Cases, ArcParamsTest, ::testing::ValuesIn(kArcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArcParams, RTenKeepsTheIntermediateAngleOnlyUntilTheStartAngle) {
  // With R the chord direction turned by arccos(chord / 2R) points from the start to the centre
  // (pi/3 here); the start angle replaces it, pointing from the centre back to the start.
  CompScene scene;
  SimState& s = scene.s;
  s.PrevBlock = Slot(GCode(1), 0, 0);
  s.CurBlock = Slot(GCode(2), 1000, 0);
  s.BlockText = "G02X10Y0R10";
  ASSERT_TRUE(ArcParams(s, ArcOf::CurBlock));
  EXPECT_NEAR(std::atan2(s.ArcCenterDY, s.ArcCenterDX), kPiD / 3, 1e-6);
  EXPECT_NEAR(std::hypot(s.ArcCenterDX, s.ArcCenterDY), 1000, 0.01);
}

struct CrossCase {
  const char* name;
  float refX, refY;  // (TargetX, TargetY) relative to the centre
  float dirX, dirY;  // D = CurBlock - slot
  int32_t radius;
  float result;
  bool arcNeeded;
  const char* record;
};

const CrossCase kCrossCases[] = {
    {.name = "SecantOutside",
     .refX = 500,
     .refY = 0,
     .dirX = 1000,
     .dirY = 0,
     .radius = 100,
     .result = 0.4f,
     .arcNeeded = false,
     .record = "Sekante =0.4000 aus   0.400000    0.600000"},
    {.name = "SecantInside",
     .refX = 50,
     .refY = 0,
     .dirX = 1000,
     .dirY = 0,
     .radius = 100,
     .result = -0.05f,
     .arcNeeded = true,
     .record = "Sekante =-0.0500 aus  -0.050000    0.150000"},
    // Through the centre from the centre: t1 = -100 and t2 = 100 have equal size, so the tangent
    // branch is taken, and q < 0 picks t2.
    {.name = "ThroughTheCentre",
     .refX = 0,
     .refY = 0,
     .dirX = 1,
     .dirY = 0,
     .radius = 100,
     .result = 100.0f,
     .arcNeeded = true,
     .record = "Tangente =100.0000"},
    {.name = "TrueTangent",
     .refX = 0,
     .refY = 100,
     .dirX = 1,
     .dirY = 0,
     .radius = 100,
     .result = 0.0f,
     .arcNeeded = false,
     .record = "Tangente =0.0000"},
    {.name = "Misses",
     .refX = 0,
     .refY = 200,
     .dirX = 1,
     .dirY = 0,
     .radius = 100,
     .result = 0.0f,
     .arcNeeded = true,
     .record = "Passante"},
    // 50000 steps squared is 2.5e9, beyond 32 bits: a 32-bit square would wrap negative and the
    // line would miss the circle. Crossings at (30000, -20000) and (30000, 40000).
    {.name = "RadiusBeyond46340",
     .refX = 30000,
     .refY = 10000,
     .dirX = 0,
     .dirY = 1000,
     .radius = 50000,
     .result = -30.0f,
     .arcNeeded = true,
     .record = "Sekante =-30.0000 aus -30.000000   50.000000"},
};

class LineCircleIntersectTest : public ::testing::TestWithParam<CrossCase> {};

TEST_P(LineCircleIntersectTest, ParameterArcNeededAndRecord) {
  const CrossCase& c = GetParam();
  CompScene scene;
  SimState& s = scene.s;
  s.CenterX = 2000;
  s.CenterY = 3000;
  s.ArcRadius = c.radius;
  s.TargetX = 2000 + c.refX;
  s.TargetY = 3000 + c.refY;
  const BlockSlot slot = Slot(GCode(1), 5000, 5000);
  s.CurBlock = Slot(GCode(1), 5000 + c.dirX, 5000 + c.dirY);
  s.ArcNeeded = !c.arcNeeded;

  const float u = LineCircleIntersect(s, slot);
  EXPECT_NEAR(u, c.result, 1e-6);
  EXPECT_EQ(s.ArcNeeded, c.arcNeeded);
  EXPECT_EQ(scene.Records(), std::vector<std::string>{c.record});
}

INSTANTIATE_TEST_SUITE_P(Cases, LineCircleIntersectTest, ::testing::ValuesIn(kCrossCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineCircleIntersect, ChosenPointOfTheOutsideSecantLiesOnTheCircle) {
  CompScene scene;
  SimState& s = scene.s;
  s.ArcRadius = 100;
  s.TargetX = 500;
  s.TargetY = 0;
  s.CurBlock = Slot(GCode(1), 1000, 0);
  const float u = LineCircleIntersect(s, Slot(GCode(1), 0, 0));
  EXPECT_NEAR(s.TargetX - u * 1000.0, 100.0, 1e-3);
}

TEST(LineCircleIntersect, WritesNoRecordOutsideTheMainPass) {
  CompScene scene;
  SimState& s = scene.s;
  s.MainPass = false;
  s.ArcRadius = 100;
  s.TargetX = 500;
  s.CurBlock = Slot(GCode(1), 1000, 0);
  EXPECT_NEAR(LineCircleIntersect(s, Slot(GCode(1), 0, 0)), 0.4f, 1e-6);
  EXPECT_TRUE(scene.Records().empty());
}

TEST(LineCircleIntersect, SecantRecordUsesTheLocalesDecimalSeparator) {
  CompScene scene;
  SimState& s = scene.s;
  s.DecimalSeparator = ',';
  s.ArcRadius = 100;
  s.TargetX = 500;
  s.CurBlock = Slot(GCode(1), 1000, 0);
  LineCircleIntersect(s, Slot(GCode(1), 0, 0));
  EXPECT_EQ(scene.Records(), std::vector<std::string>{"Sekante =0,4000 aus   0,400000    0,600000"});
}

TEST(CompSideOffset, LeftNegativeRightPositiveRightWins) {
  CompScene scene(Side::None, 250);
  SimState& s = scene.s;
  EXPECT_EQ(CompSideOffset(s), 0);
  s.CompLeft = true;
  EXPECT_EQ(CompSideOffset(s), -250);
  s.CompRight = true;
  EXPECT_EQ(CompSideOffset(s), 250);
  s.ToolRadius = std::numeric_limits<int32_t>::min();  // negating it stays in range
  EXPECT_EQ(CompSideOffset(s), -std::numeric_limits<int32_t>::max());
}

TEST(CompensatedRadius, MagnitudeOfRChangedByTheToolAndKeptIn32Bits) {
  EXPECT_EQ(CompensatedRadius(1000, 100), 1100);
  EXPECT_EQ(CompensatedRadius(-1000, 100), 1100);  // R -10: same circle size, centre on the right
  EXPECT_EQ(CompensatedRadius(50, -100), -50);     // the tool is larger than the arc
  EXPECT_EQ(CompensatedRadius(std::numeric_limits<int32_t>::max(), 100), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace cnc::test
