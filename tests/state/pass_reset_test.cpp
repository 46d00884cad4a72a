// The reset that opens every pass: what it puts back to the start, the pen it moves without
// drawing, and the settings of the window and the run that it must leave as they were.
#include "state/pass_reset.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/recording_canvas.h"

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

}  // namespace
}  // namespace cnc
