// Straight moves: the corner kind picked from the look-ahead, where the tool centre ends, the
// records, the Done flags, and the degenerate look-aheads that must not move to an undefined point.
#include "compensation/straight_move.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "comp_scene.h"
#include "state/run_fault.h"

namespace cnc::test {
namespace {

constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2);
constexpr float kPiF = static_cast<float>(std::numbers::pi);
constexpr float kQuarterPi = static_cast<float>(std::numbers::pi / 4);

const BlockCode kG41Done = GCode(41) | kDoneFlag;
const BlockCode kF100Done = static_cast<BlockCode>(('F' * 256 + 100) | kDoneFlag);

struct MoveCase {
  const char* name;
  Side side;
  const char* prevLine;
  BlockSlot prev;
  const char* curLine;
  BlockSlot cur;
  const char* nextLine;
  BlockSlot next;
  int startX, startY, startZ;
  std::vector<std::string> records;
  int endX, endY, endZ;
  int tolerance;  // a move that ends with an arc ends within a step of the arc's target
  bool deferred;  // CurBlock stays not Done, for kind 1 at the next G block
};

// Corner at (1000, 1000): up along +Y, then back along -X.
const BlockSlot kUpFromX10 = Slot(GCode(1), 1000, 0, 0, 0);
const BlockSlot kUpToCorner = Slot(GCode(1), 1000, 1000, 0, kHalfPi);
const BlockSlot kLeftFromCorner = Slot(GCode(1), 0, 1000, 0, kPiF);

const MoveCase kMoveCases[] = {
    // Without compensation the block ends at its programmed point; only the record differs.
    {.name = "NoCompAngled",
     .side = Side::None,
     .prevLine = "G00X0Y0",
     .prev = Slot(GCode(0), 0, 0),
     .curLine = "G01X10Y10",
     .cur = Slot(GCode(1), 1000, 1000, 0, kQuarterPi),
     .nextLine = "M02",
     .next = Slot(MCode(2), 1000, 1000),
     .startX = 0,
     .startY = 0,
     .startZ = 0,
     .records = {"Corner: 2"},
     .endX = 1000,
     .endY = 1000,
     .endZ = 0,
     .tolerance = 0,
     .deferred = false},
    {.name = "NoCompAlongX",
     .side = Side::None,
     .prevLine = "G00X0Y0",
     .prev = Slot(GCode(0), 0, 0),
     .curLine = "G01X10Y0",
     .cur = Slot(GCode(1), 1000, 0, 0, 0),
     .nextLine = "M02",
     .next = Slot(MCode(2), 1000, 0),
     .startX = 0,
     .startY = 0,
     .startZ = 0,
     .records = {"Corner: 3A"},
     .endX = 1000,
     .endY = 0,
     .endZ = 0,
     .tolerance = 0,
     .deferred = false},
    {.name = "NoCompZChange",
     .side = Side::None,
     .prevLine = "G00X0Y0",
     .prev = Slot(GCode(0), 0, 0),
     .curLine = "G01X10Z-1",
     .cur = Slot(GCode(1), 1000, 0, -1, 0),
     .nextLine = "M02",
     .next = Slot(MCode(2), 1000, 0, -1),
     .startX = 0,
     .startY = 0,
     .startZ = 0,
     .records = {"Corner: 3B"},
     .endX = 1000,
     .endY = 0,
     .endZ = -1,
     .tolerance = 0,
     .deferred = false},
    // A left turn under G41 is an inside corner: one move to the miter point.
    {.name = "G41InsideCorner",
     .side = Side::Left,
     .prevLine = "G01X10Y0",
     .prev = kUpFromX10,
     .curLine = "G01X10Y10",
     .cur = kUpToCorner,
     .nextLine = "G01X0Y10",
     .next = kLeftFromCorner,
     .startX = 900,
     .startY = 100,
     .startZ = 0,
     .records = {"Corner: 2"},
     .endX = 900,
     .endY = 900,
     .endZ = 0,
     .tolerance = 0,
     .deferred = false},
    // Under G42 it is an outside corner: to the offset end point (1100, 1000), then a
    // counter-clockwise quarter arc around the corner to the next move's offset start (1000, 1100).
    {.name = "G42OutsideCorner",
     .side = Side::Right,
     .prevLine = "G01X10Y0",
     .prev = kUpFromX10,
     .curLine = "G01X10Y10",
     .cur = kUpToCorner,
     .nextLine = "G01X0Y10",
     .next = kLeftFromCorner,
     .startX = 1100,
     .startY = 100,
     .startZ = 0,
     .records = {"Corner: 2", "Insert Circle after Line"},
     .endX = 1000,
     .endY = 1100,
     .endZ = 0,
     .tolerance = 1,
     .deferred = false},
    // Straight on (t = 0): a plain move to the offset end point, no corner arc on either side.
    {.name = "G41StraightOn",
     .side = Side::Left,
     .prevLine = "G01X10Y0",
     .prev = Slot(GCode(1), 1000, 0, 0, kHalfPi),
     .curLine = "G01X10Y10",
     .cur = kUpToCorner,
     .nextLine = "G01X10Y20",
     .next = Slot(GCode(1), 1000, 2000, 0, kHalfPi),
     .startX = 900,
     .startY = 0,
     .startZ = 0,
     .records = {"Corner: 2"},
     .endX = 900,
     .endY = 1000,
     .endZ = 0,
     .tolerance = 0,
     .deferred = false},
    {.name = "G42StraightOn",
     .side = Side::Right,
     .prevLine = "G01X10Y0",
     .prev = Slot(GCode(1), 1000, 0, 0, kHalfPi),
     .curLine = "G01X10Y10",
     .cur = kUpToCorner,
     .nextLine = "G01X10Y20",
     .next = Slot(GCode(1), 1000, 2000, 0, kHalfPi),
     .startX = 1100,
     .startY = 0,
     .startZ = 0,
     .records = {"Corner: 2"},
     .endX = 1100,
     .endY = 1000,
     .endZ = 0,
     .tolerance = 0,
     .deferred = false},
    // The last move before G40 is kind 3, joined as if the path went on along +X (G40's angle 0):
    // a right turn, inside under G42 (miter (1100, 900)), outside under G41 (corner arc).
    {.name = "G42LastMoveBeforeG40",
     .side = Side::Right,
     .prevLine = "G01X10Y0",
     .prev = kUpFromX10,
     .curLine = "G01X10Y10",
     .cur = kUpToCorner,
     .nextLine = "G40",
     .next = Slot(GCode(40), 1000, 1000),
     .startX = 1100,
     .startY = 0,
     .startZ = 0,
     .records = {"Corner: 3A"},
     .endX = 1100,
     .endY = 900,
     .endZ = 0,
     .tolerance = 0,
     .deferred = false},
    {.name = "G41LastMoveBeforeM02",
     .side = Side::Left,
     .prevLine = "G01X10Y0",
     .prev = kUpFromX10,
     .curLine = "G01X10Y10",
     .cur = kUpToCorner,
     .nextLine = "M02",
     .next = Slot(MCode(2), 1000, 1000),
     .startX = 900,
     .startY = 0,
     .startZ = 0,
     .records = {"Corner: 3A", "Insert Circle after Line"},
     .endX = 1000,
     .endY = 1100,
     .endZ = 0,
     .tolerance = 1,
     .deferred = false},
    // Not yet at the block's Z under compensation: Z alone, X and Y stay.
    {.name = "G41ZChange",
     .side = Side::Left,
     .prevLine = "G01X10Y0",
     .prev = kUpFromX10,
     .curLine = "G01X10Y10Z-2",
     .cur = Slot(GCode(1), 1000, 1000, -2, kHalfPi),
     .nextLine = "M02",
     .next = Slot(MCode(2), 1000, 1000, -2),
     .startX = 900,
     .startY = 0,
     .startZ = 0,
     .records = {"Corner: 3C"},
     .endX = 900,
     .endY = 0,
     .endZ = -2,
     .tolerance = 0,
     .deferred = false},
    // A reversal has no miter point (the offset lines are parallel; the tangent of the half turn
    // comes out near 2e7 and the miter some 2e9 steps away): the tool goes to the offset end
    // point and around the end of the move, clockwise under G41, from (1000, 1900) to (1000, 2100).
    {.name = "G41ReversalBeforeG40",
     .side = Side::Left,
     .prevLine = "G01X30Y20",
     .prev = Slot(GCode(1), 3000, 2000, 0, 0),
     .curLine = "G01X10Y20",
     .cur = Slot(GCode(1), 1000, 2000, 0, kPiF),
     .nextLine = "G40",
     .next = Slot(GCode(40), 1000, 2000),
     .startX = 3000,
     .startY = 1900,
     .startZ = 0,
     .records = {"Corner: 3A", "Insert Circle after Line"},
     .endX = 1000,
     .endY = 2100,
     .endZ = 0,
     .tolerance = 1,
     .deferred = false},
    // With a change of Z after the reversal no corner arc: the offset end point alone.
    {.name = "G41ReversalWithZChange",
     .side = Side::Left,
     .prevLine = "G01X10Y20",
     .prev = Slot(GCode(1), 1000, 2000, 0, 0),
     .curLine = "G01X30Y20",
     .cur = Slot(GCode(1), 3000, 2000, 0, 0),
     .nextLine = "G01X10Y20Z-1",
     .next = Slot(GCode(1), 1000, 2000, -1, kPiF),
     .startX = 1000,
     .startY = 2100,
     .startZ = 0,
     .records = {"Corner: 3A"},
     .endX = 3000,
     .endY = 2100,
     .endZ = 0,
     .tolerance = 0,
     .deferred = false},
    // After G41 (or an F word of 40 or more) the move waits for the next G block.
    {.name = "DeferredAfterG41",
     .side = Side::Left,
     .prevLine = "G41",
     .prev = Slot(kG41Done, 0, 0),
     .curLine = "G01X10Y0",
     .cur = kUpFromX10,
     .nextLine = "G01X10Y10",
     .next = kUpToCorner,
     .startX = 0,
     .startY = 0,
     .startZ = 0,
     .records = {},
     .endX = 0,
     .endY = 0,
     .endZ = 0,
     .tolerance = 0,
     .deferred = true},
    {.name = "DeferredAfterF100",
     .side = Side::Right,
     .prevLine = "F100",
     .prev = Slot(kF100Done, 0, 0),
     .curLine = "G01X10Y0",
     .cur = kUpFromX10,
     .nextLine = "G01X10Y10",
     .next = kUpToCorner,
     .startX = 0,
     .startY = 0,
     .startZ = 0,
     .records = {},
     .endX = 0,
     .endY = 0,
     .endZ = 0,
     .tolerance = 0,
     .deferred = true},
    // Into a G02 of radius 500 around (1500, 2000). G41: radius 600, the offset line y = 2100
    // crosses it at u = 0.092; the move is shortened to about (908, 2100) and no corner arc follows.
    {.name = "Kind4G41Shortened",
     .side = Side::Left,
     .prevLine = "G01X0Y20",
     .prev = Slot(GCode(1), 0, 2000),
     .curLine = "G01X10Y20",
     .cur = Slot(GCode(1), 1000, 2000),
     .nextLine = "G02X20Y20I5J0",
     .next = Slot(GCode(2), 2000, 2000),
     .startX = 0,
     .startY = 2100,
     .startZ = 0,
     .records = {"Corner: 4", "Sekante =0.0916 aus  -1.091608    0.091608"},
     .endX = 908,
     .endY = 2100,
     .endZ = 0,
     .tolerance = 0,
     .deferred = false},
    // G42: radius 400; the crossing u = -0.113 lies behind the end point, so it is clamped to 0:
    // the move ends at (1000, 1900) and a counter-clockwise corner arc around (1000, 2000) leads to
    // (1100, 2000), the start of the reduced arc.
    {.name = "Kind4G42CornerArc",
     .side = Side::Right,
     .prevLine = "G01X0Y20",
     .prev = Slot(GCode(1), 0, 2000),
     .curLine = "G01X10Y20",
     .cur = Slot(GCode(1), 1000, 2000),
     .nextLine = "G02X20Y20I5J0",
     .next = Slot(GCode(2), 2000, 2000),
     .startX = 0,
     .startY = 1900,
     .startZ = 0,
     .records = {"Corner: 4", "Sekante =-0.1127 aus  -0.887298   -0.112702", "Insert Circle after Line"},
     .endX = 1100,
     .endY = 2000,
     .endZ = 0,
     .tolerance = 1,
     .deferred = false},
    // A straight move of no length before an arc: no move, the block counts as executed.
    {.name = "Kind4ZeroLength",
     .side = Side::Left,
     .prevLine = "G01X10Y20",
     .prev = Slot(GCode(1), 1000, 2000),
     .curLine = "G01X10Y20",
     .cur = Slot(GCode(1), 1000, 2000),
     .nextLine = "G02X20Y20I5J0",
     .next = Slot(GCode(2), 2000, 2000),
     .startX = 1000,
     .startY = 2100,
     .startZ = 0,
     .records = {"Corner: 4"},
     .endX = 1000,
     .endY = 2100,
     .endZ = 0,
     .tolerance = 0,
     .deferred = false},
};

class StraightMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(StraightMoveTest, EndPointRecordsAndDoneFlag) {
  const MoveCase& c = GetParam();
  CompScene scene(c.side);
  SimState& s = scene.s;
  scene.Blocks(c.prevLine, c.prev, c.curLine, c.cur, c.nextLine, c.next);
  scene.At(c.startX, c.startY, c.startZ);

  StraightMove(s);

  EXPECT_EQ(scene.CompRecords(), c.records);
  EXPECT_LE(std::abs(s.PosX - c.endX), c.tolerance) << s.PosX;
  EXPECT_LE(std::abs(s.PosY - c.endY), c.tolerance) << s.PosY;
  EXPECT_EQ(s.PosZ, c.endZ);
  EXPECT_EQ(IsDone(s.CurBlock.Code), !c.deferred);
  EXPECT_TRUE(std::isfinite(s.TargetX) && std::isfinite(s.TargetY));
  EXPECT_EQ(s.RunFault.kind, Fault::None);
}

INSTANTIATE_TEST_SUITE_P(Cases, StraightMoveTest, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StraightMove, OutsideCornerMovesToTheOffsetEndThenSwingsAroundTheCorner) {
  CompScene scene(Side::Right);
  SimState& s = scene.s;
  scene.Blocks("G01X10Y0", kUpFromX10, "G01X10Y10", kUpToCorner, "G01X0Y10", kLeftFromCorner);
  scene.At(1100, 0);
  StraightMove(s);
  EXPECT_EQ(scene.RecordsStarting("LineTo:"), std::vector<std::string>{"LineTo:       0  1000   0"});
  EXPECT_EQ(scene.RecordsStarting("CircleTo "),
            std::vector<std::string>{"CircleTo   1000  1100 KR:100 DR:100 Center:  1000  1000"});
  EXPECT_FALSE(s.ArcClockwise);  // counter-clockwise under G42
}

TEST(StraightMove, Kind4ClampedCrossingLeavesTheArcNeeded) {
  CompScene scene(Side::Right);
  SimState& s = scene.s;
  scene.Blocks("G01X0Y20", Slot(GCode(1), 0, 2000), "G01X10Y20", Slot(GCode(1), 1000, 2000), "G02X20Y20I5J0",
               Slot(GCode(2), 2000, 2000));
  scene.At(0, 1900);
  StraightMove(s);
  EXPECT_TRUE(s.ArcNeeded);
  EXPECT_EQ(s.ArcRadius, 100);  // the corner arc's: the tool radius
  EXPECT_EQ(s.CenterX, 1000);
  EXPECT_EQ(s.CenterY, 2000);
  EXPECT_EQ(scene.RecordsStarting("LineTo:"), std::vector<std::string>{"LineTo:    1000     0   0"});
}

struct PendingCase {
  const char* name;
  const char* nextLine;
  BlockSlot prev, cur, next;
  std::vector<std::string> records;
  int endX, endY;
};

const PendingCase kPendingCases[] = {
    // G41: CurBlock's end point moved 100 to the left of the line from (0, 0) to (1000, 1000).
    {.name = "NextG01",
     .nextLine = "G01X10Y10",
     .prev = Slot(GCode(1), 0, 0),
     .cur = Slot(GCode(1), 1000, 0),
     .next = Slot(GCode(1), 1000, 1000, 0, kQuarterPi),
     .records = {"Corner: 1", "LineTo:     929    71   0"},
     .endX = 929,
     .endY = 71},
    // Any number but 1, 2, 3: the pending move is dropped (marked Done, no move).
    {.name = "NextG00",
     .nextLine = "G00X10Y10",
     .prev = Slot(GCode(1), 0, 0),
     .cur = Slot(GCode(1), 1000, 0),
     .next = Slot(GCode(0), 1000, 1000),
     .records = {"Corner: 1"},
     .endX = 0,
     .endY = 0},
    // PrevBlock and NextBlock at the same point: no direction to offset across; skipped.
    {.name = "NextG01BackToPrevEnd",
     .nextLine = "G01X0Y0",
     .prev = Slot(GCode(1), 0, 0),
     .cur = Slot(GCode(1), 1000, 0),
     .next = Slot(GCode(1), 0, 0),
     .records = {"Corner: 1"},
     .endX = 0,
     .endY = 0},
    // G03 next: ArcParams(2) on the chord (0,0)-(1000,0) with NextBlock's I and J: start angle -pi,
    // the target is PrevBlock's end point moved by the offset along it.
    {.name = "NextG03",
     .nextLine = "G03X20Y0I5J0",
     .prev = Slot(GCode(1), 0, 0),
     .cur = Slot(GCode(1), 1000, 0),
     .next = Slot(GCode(3), 2000, 0),
     .records = {"Corner: 1", "LineTo:     100     0   0"},
     .endX = 100,
     .endY = 0},
    // G02 next: the offset is negated first.
    {.name = "NextG02",
     .nextLine = "G02X40Y20I5J0",
     .prev = Slot(GCode(1), 2000, 2000),
     .cur = Slot(GCode(1), 3000, 2000),
     .next = Slot(GCode(2), 4000, 2000),
     .records = {"Corner: 1", "LineTo:    -100     0   0"},
     .endX = 1900,
     .endY = 2000},
};

class PendingMoveTest : public ::testing::TestWithParam<PendingCase> {};

TEST_P(PendingMoveTest, CompletesThePendingBlockTowardsCurBlock) {
  const PendingCase& c = GetParam();
  CompScene scene(Side::Left);
  SimState& s = scene.s;
  scene.Blocks("G01", c.prev, "G01", c.cur, c.nextLine, c.next);
  scene.At(static_cast<int>(c.prev.X), static_cast<int>(c.prev.Y));

  StraightCorner(s, CornerKind::Pending);

  std::vector<std::string> records;
  for (const std::string& line : scene.Records())
    if (line.rfind("Corner", 0) == 0 || line.rfind("LineTo", 0) == 0) records.push_back(line);
  EXPECT_EQ(records, c.records);
  EXPECT_EQ(s.PosX, c.endX);
  EXPECT_EQ(s.PosY, c.endY);
  EXPECT_TRUE(IsDone(s.PrevBlock.Code));
  EXPECT_FALSE(IsDone(s.CurBlock.Code));  // its own action follows in the run
}

INSTANTIATE_TEST_SUITE_P(Cases, PendingMoveTest, ::testing::ValuesIn(kPendingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The arc that a corner needs cannot exist: the run ends with a fault that names the arc's line
// (NextBlock's, line 3 here), and nothing moves.
struct FaultCase {
  const char* name;
  Side side;
  bool asPending;  // called as the run calls it for a pending block; false: through StraightMove
  const char* nextLine;
  Fault fault;
};

const FaultCase kFaultCases[] = {
    {.name = "Kind4RTooSmallForChord",
     .side = Side::Left,
     .asPending = false,
     .nextLine = "G02X20Y20R1",
     .fault = Fault::ArcNoCenter},
    {.name = "Kind4ToolLargerThanArc",
     .side = Side::Right,
     .asPending = false,
     .nextLine = "G02X20Y20I0.5J0",
     .fault = Fault::ToolLargerThanArc},
    {.name = "Kind1RTooSmallForChord",
     .side = Side::Left,
     .asPending = true,
     .nextLine = "G02X20Y20R1",
     .fault = Fault::ArcNoCenter},
};

class StraightMoveFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(StraightMoveFaultTest, EndsTheRunWithoutMoving) {
  const FaultCase& c = GetParam();
  CompScene scene(c.side);
  SimState& s = scene.s;
  scene.Blocks("G01X0Y20", Slot(GCode(1), 0, 2000), "G01X10Y20", Slot(GCode(1), 1000, 2000), c.nextLine,
               Slot(GCode(2), 2000, 2000));
  scene.At(0, 2000);

  if (c.asPending) {
    StraightCorner(s, CornerKind::Pending);
    StraightMove(s);  // the run's own dispatch of CurBlock follows: it does nothing now
  } else {
    StraightMove(s);
  }

  EXPECT_EQ(s.RunFault.kind, c.fault);
  EXPECT_EQ(s.RunFault.fileLine, 3u);
  EXPECT_EQ(s.RunFault.lineText, c.nextLine);
  EXPECT_TRUE(s.StopRequested);
  EXPECT_TRUE(IsDone(s.CurBlock.Code));
  EXPECT_EQ(s.PosX, 0);
  EXPECT_EQ(s.PosY, 2000);
  EXPECT_TRUE(scene.RecordsStarting("LineTo:").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StraightMoveFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StraightMove, OutsideTheMainPassAnArcWithoutCentreRaisesNoFault) {
  // The preview runs without compensation, so only the main pass meets these corners; a pass
  // without the log (fit, preview) skips the move and leaves the report to the main pass.
  CompScene scene(Side::Left);
  SimState& s = scene.s;
  s.MainPass = false;
  scene.Blocks("G01X0Y20", Slot(GCode(1), 0, 2000), "G01X10Y20", Slot(GCode(1), 1000, 2000), "G02X20Y20R1",
               Slot(GCode(2), 2000, 2000));
  scene.At(0, 2000);
  StraightMove(s);
  EXPECT_EQ(s.RunFault.kind, Fault::None);
  EXPECT_FALSE(s.StopRequested);
  EXPECT_TRUE(IsDone(s.CurBlock.Code));
}

}  // namespace
}  // namespace cnc::test
