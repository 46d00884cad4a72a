// The reset that opens every pass: what it puts back to the start, the pen it moves without
// drawing, and the settings of the window and the run that it must leave as they were.
#include "state/pass_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/recording_canvas.h"
#include "support/run_harness.h"
#include "support/test_paths.h"

namespace cnc {
namespace {

using test::CanvasOp;
using test::RecordingCanvas;

// A state in the middle of a compensated, relative, inch program: every field the reset writes
// differs from its value afterwards, and the flags it leaves alone are all `flag`.
void FillMidRun(SimState& s, bool flag) {
  s.PrevBlock = {0x4701, 0.5f, 100, 200, -3};
  s.CurBlock = {0x4702, 1.0f, 300, 400, -4};
  s.NextBlock = {0x4703 | kDoneFlag, -1.0f, 500, 600, 5};
  s.LineIndex = 7;
  s.BlockText = "G03X5Y6R2";
  s.StepQueue.fill(kStepXPlus);
  s.StepQueueLen = 9;
  s.RapidMode = false;
  s.CompLeft = true;
  s.CompRight = true;
  s.RelativeMode = true;
  s.PosX = 65000;
  s.PosY = 1234;
  s.PosZ = -7;
  s.TargetX = 42.5f;
  s.TargetY = -17;
  s.MainPass = true;
  s.StockFed = true;
  s.MainWalk = true;
  s.ProgramDialect = Dialect::Iso;  // the text loaded is native: the pass takes its dialect
  s.ZInSteps = true;

  s.StepsPerUnit = 39;
  s.ToolRadius = 150;
  s.CompOffset = -150;
  s.FeedRate = 200;
  s.ViewScale = 0.25f;
  s.ViewOriginX = -1268;
  s.ViewOriginY = -1040;
  s.LastPenZ = -3;
  s.FirstCutSaved = flag;
  s.FirstCutX = 1111;
  s.FirstCutY = 2222;
  s.FirstCutZ = -2;
  s.CutPenColor = clBlue;
  s.CutPenWidth = 140;
  s.StopRequested = flag;
  s.RunMode = flag;
  s.NextStepRequested = flag;
  s.RunFinished = flag;
  s.PrevBlockText = "G02X1Y1R1";
  s.PaintBox1.SetPenColor(clRed);
  s.PaintBox1.SetPenWidth(35);
  s.PaintBox1.SetPenMode(pmNotCopy);
}

void ExpectStartRecord(const BlockSlot& slot, const char* name) {
  EXPECT_EQ(slot.Code, 32768) << name;
  EXPECT_EQ(slot.Angle, 0.0f) << name;
  EXPECT_EQ(slot.X, 0.0f) << name;
  EXPECT_EQ(slot.Y, 0.0f) << name;
  EXPECT_EQ(slot.Z, 0) << name;
}

TEST(ResetRun, PutsThePassBackToItsStart) {
  RecordingCanvas canvas(880, 496);
  BasicControls controls;
  SimState s(canvas, controls);
  FillMidRun(s, true);
  ResetRun(s);

  ExpectStartRecord(s.PrevBlock, "PrevBlock");
  ExpectStartRecord(s.CurBlock, "CurBlock");
  ExpectStartRecord(s.NextBlock, "NextBlock");
  EXPECT_EQ(s.LineIndex, 0);
  EXPECT_EQ(s.BlockText, "");
  EXPECT_EQ(s.StepQueueLen, 0);
  EXPECT_TRUE(s.RapidMode);
  EXPECT_FALSE(s.CompLeft);
  EXPECT_FALSE(s.CompRight);
  EXPECT_FALSE(s.RelativeMode);
  EXPECT_EQ(s.PosX, 0);
  EXPECT_EQ(s.PosY, 0);
  EXPECT_EQ(s.PosZ, 10);  // 10 units above the work
  EXPECT_EQ(s.TargetX, 0.0f);
  EXPECT_EQ(s.TargetY, 0.0f);
  EXPECT_FALSE(s.MainPass);
  EXPECT_FALSE(s.StockFed);
  EXPECT_FALSE(s.MainWalk);
  EXPECT_EQ(s.ProgramDialect, Dialect::Native);
  EXPECT_FALSE(s.ZInSteps);
}

// A program loaded as ISO is run in the ISO dialect on the machine whose Z counts steps: the start
// 10 mm above the work is 1000 steps.
TEST(ResetRun, TakesTheDialectOfTheProgramAndItsUnitOfZ) {
  RecordingCanvas canvas(880, 496);
  BasicControls controls;
  SimState s(canvas, controls);
  FillMidRun(s, true);
  s.ProgramLines.SetDialect(Dialect::Iso);
  ResetRun(s);
  EXPECT_EQ(s.ProgramDialect, Dialect::Iso);
  EXPECT_TRUE(s.ZInSteps);
  EXPECT_EQ(s.PosZ, 1000);
  EXPECT_EQ(ZSteps(s, s.PosZ), 1000);
}

// One move without drawing, to the lower-left corner of the drawing area, whatever its size.
TEST(ResetRun, MovesThePenToTheLowerLeftCornerWithoutDrawing) {
  for (int height : {496, 300, 1}) {
    RecordingCanvas canvas(880, height);
    BasicControls controls;
    SimState s(canvas, controls);
    FillMidRun(s, false);
    canvas.ops.clear();
    ResetRun(s);
    EXPECT_EQ(canvas.ops, (std::vector<CanvasOp>{{CanvasOp::kMoveTo, 0, height}})) << "height " << height;
  }
}

TEST(ResetRun, LeavesTheWindowsAndTheRunsSettingsAlone) {
  for (bool flag : {false, true}) {
    RecordingCanvas canvas(880, 496);
    BasicControls controls;
    SimState s(canvas, controls);
    FillMidRun(s, flag);
    ResetRun(s);

    EXPECT_EQ(s.StepsPerUnit, 39);  // inch units carry over into the next pass
    EXPECT_EQ(s.ToolRadius, 150);
    EXPECT_EQ(s.CompOffset, -150);
    EXPECT_EQ(s.FeedRate, 200);
    EXPECT_EQ(s.ViewScale, 0.25f);
    EXPECT_EQ(s.ViewOriginX, -1268);
    EXPECT_EQ(s.ViewOriginY, -1040);
    EXPECT_EQ(s.LastPenZ, -3);
    EXPECT_EQ(s.FirstCutSaved, flag);
    EXPECT_EQ(s.FirstCutX, 1111);
    EXPECT_EQ(s.FirstCutY, 2222);
    EXPECT_EQ(s.FirstCutZ, -2);
    EXPECT_EQ(s.CutPenColor, clBlue);
    EXPECT_EQ(s.CutPenWidth, 140);
    EXPECT_EQ(s.StopRequested, flag);
    EXPECT_EQ(s.RunMode, flag);
    EXPECT_EQ(s.NextStepRequested, flag);
    EXPECT_EQ(s.RunFinished, flag);
    EXPECT_EQ(s.PrevBlockText, "G02X1Y1R1");
    EXPECT_EQ(canvas.PenColor(), clRed);
    EXPECT_EQ(canvas.PenWidth(), 35);
    EXPECT_EQ(canvas.PenMode(), pmNotCopy);
  }
}

// ---- Every field classified -----------------------------------------------------------------

// What ResetRun puts back at the start of every pass.
const std::set<std::string> kResetFields = {
    "PrevBlock", "CurBlock", "NextBlock", "LineIndex", "BlockText", "StepQueueLen", "RapidMode", "CompLeft",
    "CompRight", "RelativeMode", "PosX", "PosY", "PosZ", "TargetX", "TargetY", "MainPass", "MainWalk",
    "StockFed", "ProgramDialect", "ZInSteps",
};

// What it leaves as the window, the run's preparation, the pass before or the caches have it.
const std::set<std::string> kKeptFields = {
    // The outside world and the program
    "PaintBox1", "Form1", "StepOutput", "Moves", "MoveOutput", "Stock", "ProgramFileName", "ProgramLines", "ProgramLoaded",
    // Units and the run's flags, set by the decoder, the buttons and the run's preparation
    "StepsPerUnit", "ToolRadius", "FeedRate", "RunFinished", "StopRequested", "RunMode", "NextStepRequested",
    "PrevBlockText", "CutPenColor", "CutPenWidth", "MoveLine", "MoveKindNow", "MoveAimX", "MoveAimY", "MoveAimZ", "IsoFeed",
    // The log
    "LogFileName", "LogFd", "DecimalSeparator", "LogBuffer", "LogFlushedAt", "LogUncheckedRecords",
    // The pen, the first cut and the step queue's contents
    "LastPenZ", "FirstCutSaved", "FirstCutX", "FirstCutY", "FirstCutZ", "StepQueue", "FlushSteps",
    // The interpolators' working values, set up by every move before it steps
    "AxisX", "AxisY", "AxisZ", "MajorSteps", "StepsLeft", "CenterX", "CenterY", "ArcRadius", "ArcClockwise",
    "CompOffset", "ArcCenterDX", "ArcCenterDY", "ArcAngle", "ArcEndAngle", "ArcNeeded",
    // The view and the display
    "ViewScale", "ViewOriginX", "ViewOriginY", "ViewOverridden", "PositionShown", "ShownX", "ShownY", "ShownZ",
    "ShownReading", "ViewGiven",
    // Settings, the account, caches, budgets, reports and counters of the whole run
    "Offset", "RapidRate", "Account", "PixelMemo", "ShownMemo", "PixelRangesX", "PixelRangesY", "ShownRanges",
    "Decoded", "ArcValues", "StockAt", "StockSteps", "StockStepsFrom", "StockStepsUnit", "StockChoice",
    "DialectAsked", "MaxSteps", "StepBudgetSpent", "LoadError", "LoadWarning", "Load",
    "LogFailed", "LogError", "RunFault", "StepCount", "BlockCount",
};

// The data members of struct SimState, read from its declaration: every declaration up to its
// semicolon, without comments, member functions, initialisers and template arguments.
std::vector<std::string> SimStateFields() {
  const std::string header = test::ReadFile(test::SourceDir() + "/src/state/sim_state.h");
  const size_t begin = header.find("struct SimState {");
  const size_t end = header.find("\n};", begin);
  std::vector<std::string> fields;
  if (begin == std::string::npos || end == std::string::npos) return fields;
  std::string body;  // without comments
  for (const std::string& line : test::SplitLines(header.substr(begin + 17, end - begin - 17))) {
    body += line.substr(0, line.find("//"));
    body += ' ';
  }
  size_t at = 0;
  while (true) {
    const size_t semicolon = body.find(';', at);
    if (semicolon == std::string::npos) break;
    std::string decl = body.substr(at, semicolon - at);
    at = semicolon + 1;
    if (decl.find('(') != std::string::npos) continue;  // a constructor or member function
    decl = decl.substr(0, std::min(decl.find('='), decl.find('{')));
    // Split at the commas outside template arguments: "AxisStepper AxisX, AxisY, AxisZ".
    int depth = 0;
    std::string part;
    std::vector<std::string> parts;
    for (char c : decl) {
      depth += c == '<' ? 1 : c == '>' ? -1 : 0;
      if (c == ',' && depth == 0) {
        parts.push_back(part);
        part.clear();
      } else {
        part += c;
      }
    }
    parts.push_back(part);
    static const std::regex kLastName(R"(([A-Za-z_]\w*)\s*$)");
    for (const std::string& p : parts) {
      std::smatch m;
      if (std::regex_search(p, m, kLastName)) fields.push_back(m[1]);
    }
  }
  return fields;
}

// A field added to SimState must be put in one of the two lists above: whether a pass starts it
// anew is a decision, not an accident. The lists must also agree with ResetRun's own code.
TEST(ResetRun, EveryFieldOfTheStateIsClassified) {
  const std::vector<std::string> fields = SimStateFields();
  ASSERT_GT(fields.size(), 80u) << "the declaration of SimState was not found or not read";
  std::set<std::string> declared;
  for (const std::string& f : fields) {
    declared.insert(f);
    const bool reset = kResetFields.count(f) != 0, kept = kKeptFields.count(f) != 0;
    EXPECT_TRUE(reset != kept) << "SimState::" << f
                               << " is in neither or both of kResetFields and kKeptFields: decide whether "
                                  "ResetRun puts it back";
  }
  for (const auto* list : {&kResetFields, &kKeptFields})
    for (const std::string& f : *list)
      EXPECT_TRUE(declared.count(f) != 0) << f << " is classified but SimState has no such field";

  const std::string code = test::ReadFile(test::SourceDir() + "/src/state/pass_reset.cpp");
  for (const std::string& f : declared) {
    const bool written = std::regex_search(code, std::regex("s\\." + f + R"(\s*=[^=]|s\.)" + f + R"(\.clear\(\))"));
    EXPECT_EQ(written, kResetFields.count(f) != 0)
        << "SimState::" << f << (written ? " is written by ResetRun but classified as kept"
                                         : " is classified as reset but ResetRun does not write it");
  }
}

}  // namespace
}  // namespace cnc
