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
  int slotIndex;     // 2: CurBlock's arc from PrevBlock, 3: NextBlock's arc from CurBlock
  float fromX, fromY, toX, toY;
  bool hasCenter;
  double centerDX, centerDY;
  int32_t radius;
  double startAngle;
};

const ArcCase kArcCases[] = {
    {"R10", "G02X10Y0R10", 2, 0, 0, 1000, 0, true, 500, 866.03, 1000, -2 * kPiD / 3},
    {"RMinus10", "G02X10Y0R-10", 2, 0, 0, 1000, 0, true, 500, -866.03, -1000, 2 * kPiD / 3},
    {"R10OfNextBlock", "G03X10Y0R10", 3, 0, 0, 1000, 0, true, 500, 866.03, 1000, -2 * kPiD / 3},
    // Chord exactly 2R: arccos(1) = 0, the centre is the chord's middle.
    {"Semicircle", "G02X10Y0R5", 2, 0, 0, 1000, 0, true, 500, 0, 500, -kPiD},
    {"SemicircleMinusR", "G02X10Y0R-5", 2, 0, 0, 1000, 0, true, 500, 0, -500, -kPiD},
    // 2R = 1414.2 steps, the chord sqrt(2) * 1000 = 1414.21: longer only by the rounding of the
    // end points, so still the semicircle around the middle.
    {"SemicircleDiagonalChord", "G02X10Y10R7.071", 2, 0, 0, 1000, 1000, true, 500, 500, 707, -3 * kPiD / 4},
    {"RWinsOverIJ", "G02X10Y0R10I3J4", 2, 0, 0, 1000, 0, true, 500, 866.03, 1000, -2 * kPiD / 3},
    {"NoRadiusWords", "G02X10Y0", 2, 0, 0, 1000, 0, true, 0, 0, 0, 0},
    {"IJ", "G02X10Y0I0.03J0.04", 2, 0, 0, 1000, 0, true, 3, 4, 5, std::atan2(-4.0, -3.0)},
    // The chord is 2 steps longer than the diameter: no centre. The stand-in is the circle
    // through both end points around the chord's middle.
    {"ChordLongerThanDiameter", "G02X10.02Y0R5", 2, 0, 0, 1002, 0, false, 501, 0, 501, -kPiD},
    // I and J beyond the float range read as its largest value; the radius overflows: no circle.
    {"IJBeyondFloatRange",
     "G02X10Y0I9999999999999999999999999999999999999999J9999999999999999999999999999999999999999", 2, 0, 0,
     1000, 0, false, 500, 0, 500, -kPiD},
};

class ArcParamsTest : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcParamsTest, CentreRadiusAndStartAngle) {
  const ArcCase& c = GetParam();
  CompScene scene;
  SimState& s = scene.s;
  BlockSlot& from = c.slotIndex == 3 ? s.CurBlock : s.PrevBlock;
  BlockSlot& to = c.slotIndex == 3 ? s.NextBlock : s.CurBlock;
  from = Slot(GCode(1), c.fromX, c.fromY);
  to = Slot(GCode(2), c.toX, c.toY);
  s.BlockText = c.line;

  EXPECT_EQ(ArcParams(s, c.slotIndex), c.hasCenter);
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
  ASSERT_TRUE(ArcParams(s, 2));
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
    {"SecantOutside", 500, 0, 1000, 0, 100, 0.4f, false, "Sekante =0.4000 aus   0.400000    0.600000"},
    {"SecantInside", 50, 0, 1000, 0, 100, -0.05f, true, "Sekante =-0.0500 aus  -0.050000    0.150000"},
    // Through the centre from the centre: t1 = -100 and t2 = 100 have equal size, so the tangent
    // branch is taken, and q < 0 picks t2.
    {"ThroughTheCentre", 0, 0, 1, 0, 100, 100.0f, true, "Tangente =100.0000"},
    {"TrueTangent", 0, 100, 1, 0, 100, 0.0f, false, "Tangente =0.0000"},
    {"Misses", 0, 200, 1, 0, 100, 0.0f, true, "Passante"},
    // 50000 steps squared is 2.5e9, beyond 32 bits: a 32-bit square would wrap negative and the
    // line would miss the circle. Crossings at (30000, -20000) and (30000, 40000).
    {"RadiusBeyond46340", 30000, 10000, 0, 1000, 50000, -30.0f, true,
     "Sekante =-30.0000 aus -30.000000   50.000000"},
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
