// The pocket cycles in whole runs: the paths of G86 and G85 as their log records show them, the
// pen modes of the infeeds, the blocks that cannot be cut, and STOP inside a pocket. The worked
// examples themselves are compared line by line in tests/programs/run (rect_pocket, circle_pocket).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cycles/circle_pocket.h"
#include "cycles/rect_pocket.h"
#include "support/run_harness.h"

namespace cnc {
namespace {

using test::CanvasOp;
using test::RunHarness;

const std::string kSeparator(24, '-');

// The records of the turn that executed `block`, without the separator and the block text.
std::vector<std::string> TurnRecords(const std::vector<std::string>& log, const std::string& block) {
  std::vector<std::string> out;
  for (size_t i = 1; i < log.size(); ++i) {
    if (log[i - 1] != kSeparator || log[i] != block) continue;
    for (size_t j = i + 1; j < log.size() && log[j] != kSeparator; ++j)
      out.push_back(log[j]);
    break;
  }
  return out;
}

std::vector<std::string> PenPositions(const std::vector<std::string>& records) {
  std::vector<std::string> out;
  for (const std::string& r : records)
    if (r.rfind("PenPos:", 0) == 0) out.push_back(r);
  return out;
}

std::vector<int> PenModes(const test::RecordingCanvas& canvas) {
  std::vector<int> modes;
  for (const CanvasOp& op : canvas.Only(CanvasOp::kPenMode))
    modes.push_back(op.a);
  return modes;
}

// A pocket block after a move to (5000, 5000, 1), tool radius 100 steps (DR_Edit 10).
std::vector<std::string> RunPocket(RunHarness& h, const std::string& block, const char* drEdit = "10") {
  h.controls.drEdit = drEdit;
  h.LoadText("G00X50Y50Z1\r\n" + block + "\r\nM30\r\n");
  return TurnRecords(h.Run(), block);
}

// ---- G86 ------------------------------------------------------------------------------------------

TEST(RectPocket, QuarterTurnPutsTheFirstCornerBottomRight) {
  RunHarness h;
  std::vector<std::string> r = RunPocket(h, "G86X20Y10I90D1Z1");
  ASSERT_GE(r.size(), 5u);
  EXPECT_EQ(r[0], "Winkel :1.5708  Zustellungen:1");
  std::vector<std::string> pens = PenPositions(r);
  EXPECT_EQ(pens[0], "PenPos:    5040  5000-100");  // (-0, -40) turned: right of the centre
  EXPECT_EQ(pens[5], "PenPos:    5080  4900-100");  // (-100, -80) turned: bottom right
}

TEST(RectPocket, SquarePocketTakesYAsTheLongSide) {
  RunHarness h;
  std::vector<std::string> pens = PenPositions(RunPocket(h, "G86X10Y10I0D1Z1"));
  // n = 5; hy grows by the tool radius from 0, hx by (1000 - 200) / 10 = 80 from 80.
  ASSERT_EQ(pens.size(), 5u * 5u + 2u);
  EXPECT_EQ(pens[0], "PenPos:    4920  5000-100");
  EXPECT_EQ(pens[5], "PenPos:    4840  4900-100");
  EXPECT_EQ(pens[20], "PenPos:    4600  4600-100");  // the last rectangle: the tool's edge at the walls
  EXPECT_EQ(pens[25], "PenPos:    5000  5000-100");
  EXPECT_EQ(pens[26], "PenPos:    5000  5000   1");
}

TEST(RectPocket, InfeedLevelsAreAbsoluteAndScaledLikeXAndY) {
  const struct {
    const char* block;
    std::vector<const char*> levels;  // the Z field of the return to the centre after each infeed
  } cases[] = {
      {"G86X4Y4I0D1Z3", {"-300"}},
      {"G86X4Y4I0D3Z3", {"-100", "-200", "-300"}},
      {"G86X4Y4I0D3Z-3", {" 100", " 200", " 300"}},  // above the work: travel, no cut
      {"G86X4Y4I0D2Z0", {"   0", "   0"}},
  };
  for (const auto& c : cases) {
    RunHarness h;
    std::vector<std::string> pens = PenPositions(RunPocket(h, c.block));
    // n = 2 rectangles of 5 moves, then the return, per infeed; then the move back to Z 1.
    ASSERT_EQ(pens.size(), c.levels.size() * 11 + 1) << c.block;
    for (size_t i = 0; i < c.levels.size(); ++i)
      EXPECT_EQ(pens[i * 11 + 10], std::string("PenPos:    5000  5000") + c.levels[i]) << c.block;
    EXPECT_EQ(pens.back(), "PenPos:    5000  5000   1") << c.block;
  }
}

TEST(RectPocket, EachInfeedSwitchesThePenModeAndThePocketEndsInCopy) {
  RunHarness h;
  RunPocket(h, "G86X4Y4I0D3Z3");
  EXPECT_EQ(PenModes(h.canvas), (std::vector<int>{pmNotCopy, pmCopy, pmNotCopy, pmCopy}));
  EXPECT_EQ(h.canvas.PenMode(), pmCopy);
}

TEST(RectPocket, NegativeInfeedCountOnlyRecordsAndReturns) {
  RunHarness h;
  std::vector<std::string> r = RunPocket(h, "G86X20Y10I0D-2Z3");
  EXPECT_EQ(r, (std::vector<std::string>{"Winkel :0.0000  Zustellungen:-2", "LineTo:       0     0   0",
                                         "PenPos:    5000  5000   1"}));
  EXPECT_EQ(PenModes(h.canvas), (std::vector<int>{pmCopy}));
}

TEST(RectPocket, PocketNarrowerThanTheToolIsLeftUncut) {
  for (const char* block : {"G86X1Y10I0D3Z3", "G86X10Y1.99I0D3Z3", "G86X-10Y-10I0D3Z3", "G86X1Y10I0Z3"}) {
    RunHarness h;
    std::vector<std::string> log;
    h.controls.drEdit = "10";
    h.LoadText(std::string("G00X50Y50Z1\r\n") + block + "\r\nM30\r\n");
    log = h.Run();
    EXPECT_TRUE(TurnRecords(log, block).empty()) << block;
    EXPECT_EQ(log.back(), "End of Program") << block;
    EXPECT_EQ(h.s.RunFault.kind, Fault::None) << block;
  }
}

// ---- G85 ------------------------------------------------------------------------------------------

// Counts the mask-0 steps that end every straight move, by the level they end at.
class ZeroSteps : public StepSink {
 public:
  explicit ZeroSteps(const SimState& s) : s_(s) {}
  void OutputStep(StepMask mask) override {
    if (mask == 0) ++byLevel[s_.PosZ];
  }
  std::map<int, int> byLevel;

 private:
  const SimState& s_;
};

TEST(CirclePocket, WorkedExampleHas313SpiralPointsPerInfeedAndAFullCircleOf900) {
  RunHarness h;
  ZeroSteps zeros(h.s);
  h.s.StepOutput = &zeros;
  std::vector<std::string> r = RunPocket(h, "G85R10D2Z4");
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0], "Bag with R:1000   Rmax:900 Zustellungen : 2");
  // At each level: the plunge, 313 spiral pieces and the return (the circle sends no mask 0).
  EXPECT_EQ(zeros.byLevel[-200], 1 + 313 + 1);
  EXPECT_EQ(zeros.byLevel[-400], 1 + 313 + 1);
  EXPECT_EQ(h.s.ArcRadius, 900);
  EXPECT_EQ(h.s.CenterX, 5000);
  EXPECT_EQ(h.s.CenterY, 5000);
  EXPECT_TRUE(h.s.ArcClockwise);
  EXPECT_EQ(PenModes(h.canvas), (std::vector<int>{pmNotCopy, pmCopy, pmCopy}));
}

TEST(CirclePocket, OnlyTheDepthsMagnitudeCounts) {
  RunHarness plus, minus;
  std::vector<std::string> a = RunPocket(plus, "G85R10D2Z4");
  std::vector<std::string> b = RunPocket(minus, "G85R10D2Z-4");
  EXPECT_EQ(a, b);
}

TEST(CirclePocket, ZeroDepthCutsEveryInfeedAtLevelZero) {
  RunHarness h;
  std::vector<std::string> pens = PenPositions(RunPocket(h, "G85R10D2Z0"));
  ASSERT_EQ(pens.size(), 2u * 3u + 1u);
  for (size_t i = 0; i + 1 < pens.size(); ++i)
    EXPECT_EQ(pens[i].substr(pens[i].size() - 4), "   0") << i;
  EXPECT_TRUE(h.s.FirstCutSaved);  // level 0 is in the work
}

TEST(CirclePocket, PocketAsSmallAsTheToolIsAPointAndACircleOfRadiusZero) {
  for (const char* block : {"G85R1D1Z1", "G85R0.995D1Z1"}) {  // Rmax 0 and -0.5
    RunHarness h;
    std::vector<std::string> r = RunPocket(h, block);
    ASSERT_EQ(r.size(), 1u + 2u + 3u + 2u + 2u) << block;
    EXPECT_EQ(r[3], "CircleTo   5000  5000 KR:0 DR:100 Center:  5000  5000") << block;
    EXPECT_EQ(r[5], "PenPos:    5000  5000-100") << block;
    EXPECT_EQ(h.s.RunFault.kind, Fault::None) << block;
  }
}

TEST(CirclePocket, NegativeInfeedCountOnlyRecordsAndReturns) {
  RunHarness h;
  std::vector<std::string> r = RunPocket(h, "G85R10D-1Z4");
  EXPECT_EQ(r, (std::vector<std::string>{"Bag with R:1000   Rmax:900 Zustellungen : -1",
                                         "LineTo:       0     0   0", "PenPos:    5000  5000   1"}));
}

// ---- Blocks that cannot be cut ----------------------------------------------------------------------

struct FaultCase {
  const char* block;
  const char* drEdit;
  Fault fault;
};

TEST(PocketFaults, BlockIsNotCutAndTheRunEndsNamingTheLine) {
  const FaultCase cases[] = {
      {"G86X20Y10I0Z3", "10", Fault::PocketNoInfeed},
      {"G86X20Y10I0D0Z3", "10", Fault::PocketNoInfeed},
      {"G86X20Y10I0D3Z3", "0", Fault::PocketNoTool},
      {"G85R10Z4", "10", Fault::PocketNoInfeed},
      {"G85R10D0Z4", "10", Fault::PocketNoInfeed},
      {"G85R10D2Z4", "0", Fault::PocketNoTool},
      {"G85R0.99D2Z4", "10", Fault::PocketTooSmall},  // Rmax -1: more than half a step inside the tool
      {"G85R-10D2Z4", "10", Fault::PocketTooSmall},
  };
  for (const FaultCase& c : cases) {
    RunHarness h;
    h.controls.drEdit = c.drEdit;
    h.LoadText(std::string("G00X50Y50Z1\r\n") + c.block + "\r\nG01X0Y0Z1\r\nM30\r\n");
    std::vector<std::string> log = h.Run();
    EXPECT_EQ(h.s.RunFault.kind, c.fault) << c.block << " " << c.drEdit;
    EXPECT_EQ(h.s.RunFault.fileLine, 2u) << c.block;
    EXPECT_EQ(h.s.RunFault.lineText, c.block);
    EXPECT_TRUE(TurnRecords(log, c.block).empty()) << c.block;  // no record, no move
    EXPECT_EQ(log.back(), c.block) << "the run ends with the pocket's turn";
    EXPECT_TRUE(h.controls.lineButtonEnabled);
    EXPECT_EQ(h.controls.fileCaption, "File");
  }
}

// Called directly, on every path the block ends Done and BlockText is what it was.
TEST(PocketFaults, EveryPathMarksTheBlockDoneAndRestoresTheText) {
  const struct {
    const char* line;
    int32_t toolRadius;
    bool circle;
  } cases[] = {
      {"G86X20Y10I0D1Z1", 100, false}, {"G86X20Y10I0Z1", 100, false},    {"G86X20Y10I0D1Z1", 0, false},
      {"G86X1Y10I0D1Z1", 100, false},  {"G86X20Y10I0D-1Z1", 100, false}, {"G85R10D1Z1", 100, true},
      {"G85R10Z1", 100, true},         {"G85R10D1Z1", 0, true},          {"G85R0.5D1Z1", 100, true},
      {"G85R10D-1Z1", 100, true},
  };
  for (const auto& c : cases) {
    test::RecordingCanvas canvas;
    BasicControls controls;
    SimState s(canvas, controls);
    s.ProgramLines.Append(c.line, 1);
    s.ProgramLines.Append("G01X1", 2);
    s.LineIndex = 2;  // the pocket is CurBlock
    s.StepsPerUnit = 100;
    s.ToolRadius = c.toolRadius;
    s.CurBlock.Code = static_cast<BlockCode>(('G' << 8) | (c.circle ? 85 : 86));
    s.CurBlock.X = 2000;
    s.CurBlock.Y = 1000;
    s.PosX = s.PosY = 5000;
    s.PosZ = 1;
    s.TargetX = s.TargetY = 5000;  // where the move before left them
    s.BlockText = "G01X1";
    if (c.circle) {
      CirclePocket(s);
    } else {
      RectPocket(s);
    }
    EXPECT_TRUE(IsDone(s.CurBlock.Code)) << c.line;
    EXPECT_EQ(s.BlockText, "G01X1") << c.line;
    EXPECT_EQ(s.PosX, 5000) << c.line;
    EXPECT_EQ(s.PosZ, 1) << c.line;
  }
}

// ---- STOP inside a pocket ---------------------------------------------------------------------------

TEST(PocketStop, RemainingMovesAreLeftOutAndThePocketStillCloses) {
  for (const char* block : {"G86X20Y10I0D3Z3", "G85R10D2Z4"}) {
    RunHarness h;
    bool stopped = false;
    h.controls.onProcessMessages = [&] {
      if (h.s.MainPass && h.s.PosZ < -50 && !stopped) stopped = true, h.s.StopRequested = true;
    };
    std::vector<std::string> r = RunPocket(h, block);
    EXPECT_TRUE(stopped) << block;
    // The record, the move that was under way, and the closing move (which takes no step).
    std::vector<std::string> pens = PenPositions(r);
    EXPECT_EQ(pens.size(), 2u) << block;
    EXPECT_EQ(pens.front(), pens.back()) << block;
    // The closing move plans the way back to the start level and takes no step.
    std::string dz = std::to_string(1 - h.s.PosZ);
    dz.insert(0, 4 - dz.size(), ' ');
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[r.size() - 2].substr(0, 7), "LineTo:") << block;
    EXPECT_EQ(r[r.size() - 2].substr(r[r.size() - 2].size() - 4), dz) << block;
    EXPECT_EQ(h.canvas.PenMode(), pmCopy) << block;
    EXPECT_TRUE(h.controls.lineButtonEnabled);
  }
}

}  // namespace
}  // namespace cnc
