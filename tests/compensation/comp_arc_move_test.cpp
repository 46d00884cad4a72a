// Arc moves: the changed radius, the end point against the next element (tangent, extended,
// clamped with a connecting arc, the crossing of two changed circles, the radial fallbacks), the
// records, and the arcs that cannot be cut.
#include "compensation/comp_arc_move.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "comp_scene.h"
#include "state/run_fault.h"

namespace cnc::test {
namespace {

constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2);

struct ArcCase {
  const char* name;
  Side side;
  const char* prevLine;
  BlockSlot prev;
  const char* curLine;
  BlockSlot cur;
  const char* nextLine;
  BlockSlot next;
  int startX, startY;
  std::vector<std::string> records;
  int endX, endY;
  size_t arcs;  // 1: the arc alone; 2: followed by a connecting arc
};

// The worked quarter arc moved by (2000, 2000) so that no position wraps below 0: a G02 from
// (2000, 2000) to (3000, 3000) around (3000, 2000), radius 1000.
const BlockSlot kQuarterStart = Slot(GCode(1), 2000, 2000);
const BlockSlot kQuarter = Slot(GCode(2), 3000, 3000);
const char* const kQuarterLine = "G02X30Y30I10J0";

const ArcCase kArcCases[] = {
    {.name = "NoCompQuarter",
     .side = Side::None,
     .prevLine = "G01X20Y20",
     .prev = kQuarterStart,
     .curLine = kQuarterLine,
     .cur = kQuarter,
     .nextLine = "M02",
     .next = Slot(MCode(2), 3000, 3000),
     .startX = 2000,
     .startY = 2000,
     .records = {"Circle"},
     .endX = 3000,
     .endY = 3000,
     .arcs = 1},
    // G41: radius 1100; the next line's offset start (3000, 3100) touches the circle: "Tangente"
    // with 0, and F = 0 gives the radial end point.
    {.name = "G41TangentContinuation",
     .side = Side::Left,
     .prevLine = "G01X20Y20",
     .prev = kQuarterStart,
     .curLine = kQuarterLine,
     .cur = kQuarter,
     .nextLine = "G01X40Y30",
     .next = Slot(GCode(1), 4000, 3000),
     .startX = 1900,
     .startY = 2000,
     .records = {"Circle", "Tangente =0.0000"},
     .endX = 3000,
     .endY = 3100,
     .arcs = 1},
    // A right turn with the tool outside: the arc runs on to the crossing with the next line's
    // offset extended backwards, about (3100, 3095); 138 steps from the corner, so no connecting arc.
    {.name = "G41RightTurnExtended",
     .side = Side::Left,
     .prevLine = "G01X20Y20",
     .prev = kQuarterStart,
     .curLine = kQuarterLine,
     .cur = kQuarter,
     .nextLine = "G01X30Y20",
     .next = Slot(GCode(1), 3000, 2000, 0, -kHalfPi),
     .startX = 1900,
     .startY = 2000,
     .records = {"Circle", "Sekante =-0.0954 aus  -0.095445    2.095445"},
     .endX = 3100,
     .endY = 3095,
     .arcs = 1},
    // G42, a left turn with the tool inside the arc: radius 900, the crossing -0.106 is clamped to
    // 0, the arc ends at the radial point (3000, 2900) and a counter-clockwise connecting arc of
    // radius 100 around the corner leads to (3100, 3000).
    {.name = "G42LeftTurnConnectingArc",
     .side = Side::Right,
     .prevLine = "G01X20Y20",
     .prev = kQuarterStart,
     .curLine = kQuarterLine,
     .cur = kQuarter,
     .nextLine = "G01X30Y40",
     .next = Slot(GCode(1), 3000, 4000, 0, kHalfPi),
     .startX = 2100,
     .startY = 2000,
     .records = {"Circle", "Sekante =-0.1056 aus  -1.894427   -0.105573"},
     .endX = 3100,
     .endY = 3000,
     .arcs = 2},
    // Two clockwise arcs at a left turn: both radii 1100, centres 1414.2 apart, beta = 50 degrees,
    // phi = 95 degrees from the first centre (2000, 2000): about (1904.1, 3095.8).
    {.name = "G41TwoClockwiseArcs",
     .side = Side::Left,
     .prevLine = "G01X10Y20",
     .prev = Slot(GCode(1), 1000, 2000),
     .curLine = "G02X20Y30I10J0",
     .cur = Slot(GCode(2), 2000, 3000),
     .nextLine = "G02X40Y30I10J0",
     .next = Slot(GCode(2), 4000, 3000),
     .startX = 900,
     .startY = 2000,
     .records = {"Circle"},
     .endX = 1904,
     .endY = 3096,
     .arcs = 1},
    // G02 then G03: always the radial end point, never a connecting arc.
    {.name = "G41G02ThenG03",
     .side = Side::Left,
     .prevLine = "G01X20Y20",
     .prev = kQuarterStart,
     .curLine = kQuarterLine,
     .cur = kQuarter,
     .nextLine = "G03X40Y40I0J10",
     .next = Slot(GCode(3), 4000, 4000),
     .startX = 1900,
     .startY = 2000,
     .records = {"Circle"},
     .endX = 3000,
     .endY = 3100,
     .arcs = 1},
    // A following block that does not move in X and Y keeps the first (radial) end point.
    {.name = "G41ThenG40",
     .side = Side::Left,
     .prevLine = "G01X20Y20",
     .prev = kQuarterStart,
     .curLine = kQuarterLine,
     .cur = kQuarter,
     .nextLine = "G40",
     .next = Slot(GCode(40), 3000, 3000),
     .startX = 1900,
     .startY = 2000,
     .records = {"Circle"},
     .endX = 3000,
     .endY = 3100,
     .arcs = 1},
    {.name = "G41ThenM05",
     .side = Side::Left,
     .prevLine = "G01X20Y20",
     .prev = kQuarterStart,
     .curLine = kQuarterLine,
     .cur = kQuarter,
     .nextLine = "M05",
     .next = Slot(MCode(5), 3000, 3000),
     .startX = 1900,
     .startY = 2000,
     .records = {"Circle"},
     .endX = 3000,
     .endY = 3100,
     .arcs = 1},
    // Two arcs of the same circle: the changed circles are concentric (dd = 0) and have no
    // crossing; the arc ends at the radial point, where the next arc's offset start already is.
    {.name = "SameCircleConcentric",
     .side = Side::Left,
     .prevLine = "G01X10Y20",
     .prev = Slot(GCode(1), 1000, 2000),
     .curLine = "G02X20Y30I10J0",
     .cur = Slot(GCode(2), 2000, 3000),
     .nextLine = "G02X30Y20I0J-10",
     .next = Slot(GCode(2), 3000, 2000),
     .startX = 900,
     .startY = 2000,
     .records = {"Circle"},
     .endX = 2000,
     .endY = 3100,
     .arcs = 1},
    // An arc whose end point lies off its own circle, followed by an R arc (I = J = 0): the changed
    // circles lie apart (arccos argument 1.045): the radial end point, and no connecting arc.
    {.name = "ChangedCirclesDoNotMeet",
     .side = Side::Left,
     .prevLine = "G01X10Y20",
     .prev = Slot(GCode(1), 1000, 2000),
     .curLine = "G02X20Y35I10J0",
     .cur = Slot(GCode(2), 2000, 3500),
     .nextLine = "G02X30Y35R5",
     .next = Slot(GCode(2), 3000, 3500),
     .startX = 900,
     .startY = 2000,
     .records = {"Circle"},
     .endX = 2000,
     .endY = 3100,
     .arcs = 1},
    // A semicircle by R (chord exactly 2R) is cut around the chord's middle.
    {.name = "Semicircle",
     .side = Side::None,
     .prevLine = "G01X10Y20",
     .prev = Slot(GCode(1), 1000, 2000),
     .curLine = "G02X30Y20R10",
     .cur = Slot(GCode(2), 3000, 2000),
     .nextLine = "M02",
     .next = Slot(MCode(2), 3000, 2000),
     .startX = 1000,
     .startY = 2000,
     .records = {"Circle"},
     .endX = 3000,
     .endY = 2000,
     .arcs = 1},
    // A negative R puts the centre right of the chord, (1500, 1134); its circle has the radius |R|.
    {.name = "NegativeR",
     .side = Side::None,
     .prevLine = "G01X10Y20",
     .prev = Slot(GCode(1), 1000, 2000),
     .curLine = "G02X20Y20R-10",
     .cur = Slot(GCode(2), 2000, 2000),
     .nextLine = "M02",
     .next = Slot(MCode(2), 2000, 2000),
     .startX = 1000,
     .startY = 2000,
     .records = {"Circle"},
     .endX = 2000,
     .endY = 2000,
     .arcs = 1},
    // Under G41 a clockwise arc grows by the tool radius whatever the sign of R: from (950, 2087)
    // to the radial point about (2050, 2087).
    {.name = "NegativeRUnderG41",
     .side = Side::Left,
     .prevLine = "G01X10Y20",
     .prev = Slot(GCode(1), 1000, 2000),
     .curLine = "G02X20Y20R-10",
     .cur = Slot(GCode(2), 2000, 2000),
     .nextLine = "M02",
     .next = Slot(MCode(2), 2000, 2000),
     .startX = 950,
     .startY = 2087,
     .records = {"Circle"},
     .endX = 2050,
     .endY = 2087,
     .arcs = 1},
};

class CompArcMoveTest : public ::testing::TestWithParam<ArcCase> {};

TEST_P(CompArcMoveTest, EndPointRecordsAndConnectingArc) {
  const ArcCase& c = GetParam();
  CompScene scene(c.side);
  SimState& s = scene.s;
  scene.Blocks(c.prevLine, c.prev, c.curLine, c.cur, c.nextLine, c.next);
  scene.At(c.startX, c.startY);

  CompArcMove(s, CodeNumber(c.cur.Code) == 2);

  EXPECT_EQ(scene.CompRecords(), c.records);
  EXPECT_LE(std::abs(s.PosX - c.endX), 1) << s.PosX;
  EXPECT_LE(std::abs(s.PosY - c.endY), 1) << s.PosY;
  EXPECT_EQ(scene.RecordsStarting("CircleTo ").size(), c.arcs);
  EXPECT_TRUE(IsDone(s.CurBlock.Code));
  EXPECT_TRUE(std::isfinite(s.TargetX) && std::isfinite(s.TargetY));
  EXPECT_EQ(s.RunFault.kind, Fault::None);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompArcMoveTest, ::testing::ValuesIn(kArcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompArcMove, WithoutCompensationTheProgrammedCircle) {
  CompScene scene;
  SimState& s = scene.s;
  scene.Blocks("G01X20Y20", kQuarterStart, kQuarterLine, kQuarter, "M02", Slot(MCode(2), 3000, 3000));
  scene.At(2000, 2000);
  CompArcMove(s, true);
  EXPECT_EQ(s.CenterX, 3000);
  EXPECT_EQ(s.CenterY, 2000);
  EXPECT_EQ(s.ArcRadius, 1000);
  EXPECT_FLOAT_EQ(s.ArcEndAngle, kHalfPi);
  EXPECT_EQ(scene.RecordsStarting("CircleTo "),
            std::vector<std::string>{"CircleTo   3000  3000 KR:1000 DR:0 Center:  3000  2000"});
}

TEST(CompArcMove, ConnectingArcRunsAroundTheProgrammedEndPoint) {
  CompScene scene(Side::Right);
  SimState& s = scene.s;
  scene.Blocks("G01X20Y20", kQuarterStart, kQuarterLine, kQuarter, "G01X30Y40",
               Slot(GCode(1), 3000, 4000, 0, kHalfPi));
  scene.At(2100, 2000);
  CompArcMove(s, true);
  // The reduced arc to the radial point, then counter-clockwise around (3000, 3000) at radius 100.
  EXPECT_EQ(scene.RecordsStarting("CircleTo "),
            (std::vector<std::string>{"CircleTo   3000  2900 KR:900 DR:-100 Center:  3000  2000",
                                      "CircleTo   3100  3000 KR:100 DR:-100 Center:  3000  3000"}));
  EXPECT_FALSE(s.ArcClockwise);
}

TEST(CompArcMove, CrossingOfChangedCirclesWithRadiusBeyond46340) {
  // Radius 50000 around (20000, -45000), then a clockwise arc of radius 50000 around
  // (34000, -43000), under G41: both grow to 50100. 50100 squared needs more than 32 bits; in 32
  // bits the arccos argument would come out as -2.89 and no crossing would be found. The crossing
  // lies at about (19985.7, 5100.0); the radial point would be (20000, 5100).
  CompScene scene(Side::Left);
  SimState& s = scene.s;
  scene.Blocks("G01X60Y30", Slot(GCode(1), 6000, 3000), "G02X200Y50I140J-480", Slot(GCode(2), 20000, 5000),
               "G02X480Y50I140J-480", Slot(GCode(2), 48000, 5000));
  scene.At(5972, 3096);
  CompArcMove(s, true);
  const std::vector<std::string> arcs = scene.RecordsStarting("CircleTo ");
  ASSERT_FALSE(arcs.empty());
  EXPECT_EQ(arcs.front(), "CircleTo  19986  5100 KR:50100 DR:100 Center: 20000-45000");
}

struct ArcFaultCase {
  const char* name;
  Side side;
  const char* curLine;
  Fault fault;
};

const ArcFaultCase kArcFaultCases[] = {
    // The chord (1000) is longer than 2R (200): the arc has no centre.
    {.name = "RTooSmallForChord", .side = Side::None, .curLine = "G02X30Y20R1", .fault = Fault::ArcNoCenter},
    // G42 on a clockwise arc of radius 50 with a tool of radius 100: the tool-centre radius
    // would be -50.
    {.name = "ToolLargerThanArc",
     .side = Side::Right,
     .curLine = "G02X30Y20I0.5J0",
     .fault = Fault::ToolLargerThanArc},
};

class CompArcMoveFaultTest : public ::testing::TestWithParam<ArcFaultCase> {};

TEST_P(CompArcMoveFaultTest, EndsTheRunNamingTheArcsLineWithoutMoving) {
  const ArcFaultCase& c = GetParam();
  CompScene scene(c.side);
  SimState& s = scene.s;
  scene.Blocks("G01X20Y20", kQuarterStart, c.curLine, Slot(GCode(2), 3000, 2000), "M02",
               Slot(MCode(2), 3000, 2000));
  scene.At(2000, 2000);

  CompArcMove(s, true);

  EXPECT_EQ(s.RunFault.kind, c.fault);
  EXPECT_EQ(s.RunFault.fileLine, 2u);
  EXPECT_EQ(s.RunFault.lineText, c.curLine);
  EXPECT_TRUE(s.StopRequested);
  EXPECT_TRUE(IsDone(s.CurBlock.Code));
  EXPECT_EQ(s.PosX, 2000);
  EXPECT_EQ(s.PosY, 2000);
  EXPECT_EQ(scene.CompRecords(), std::vector<std::string>{"Circle"});
  EXPECT_TRUE(scene.RecordsStarting("CircleTo ").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CompArcMoveFaultTest, ::testing::ValuesIn(kArcFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompArcMove, DoesNothingOnceAFaultHasEndedTheRun) {
  CompScene scene(Side::Left);
  SimState& s = scene.s;
  scene.Blocks("G01X20Y20", kQuarterStart, kQuarterLine, kQuarter, "M02", Slot(MCode(2), 3000, 3000));
  scene.At(1900, 2000);
  RaiseFault(s, Fault::ArcNoCenter);
  CompArcMove(s, true);
  EXPECT_TRUE(IsDone(s.CurBlock.Code));
  EXPECT_EQ(s.PosX, 1900);
  EXPECT_TRUE(scene.Records().empty());
}

}  // namespace
}  // namespace cnc::test
