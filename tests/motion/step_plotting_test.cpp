// ApplyStep: the move with its 16-bit wrap, the visibility test, the first cut, the pen switch at
// Z = 0, the ten-entry step queue in front of the output hook, and the step budget.
#include "motion/step_plotting.h"

#include <gtest/gtest.h>

#include "motion/motion_fixture.h"
#include "motion/quiet_steps.h"
#include "view/view_transform.h"

namespace cnc::test {
namespace {

struct MoveCase {
  const char* name;
  uint16_t x, y;
  int16_t z;
  StepMask mask;
  uint16_t wantX, wantY;
  int16_t wantZ;
};

class ApplyStepTest : public MotionTest {};

TEST_F(ApplyStepTest, MovesEachAxisWithTheWrap) {
  const MoveCase cases[] = {
      {"mask 0 moves nothing", 7, 8, 3, 0, 7, 8, 3},
      {"X+ and X- cancel", 7, 8, 3, kStepXPlus | kStepXMinus, 7, 8, 3},
      {"diagonal", 7, 8, 3, kStepXPlus | kStepYMinus, 8, 7, 3},
      {"X below 0 wraps to 65535", 0, 8, 3, kStepXMinus, 65535, 8, 3},
      {"X above 65535 wraps to 0", 65535, 8, 3, kStepXPlus, 0, 8, 3},
      {"Y below 0 wraps", 7, 0, 3, kStepYMinus, 7, 65535, 3},
      {"Z down through 0", 7, 8, 0, kStepZMinus, 7, 8, -1},
      {"Z up", 7, 8, 0, kStepZPlus, 7, 8, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceAt(c.x, c.y, c.z);
    ApplyStep(s, c.mask);
    EXPECT_EQ(s.PosX, c.wantX);
    EXPECT_EQ(s.PosY, c.wantY);
    EXPECT_EQ(s.PosZ, c.wantZ);
  }
}

TEST_F(ApplyStepTest, DrawsToThePixelOfTheNewPosition) {
  PlaceAt(0, 20, 10);
  ApplyStep(s, kStepXMinus);  // to 65535: far to the right, still drawn (the canvas clips)
  ApplyStep(s, 0);            // a zero-length line at the same pixel
  const std::vector<CanvasOp> want = {{CanvasOp::kLineTo, 65535, 496 - 20},
                                      {CanvasOp::kLineTo, 65535, 496 - 20}};
  EXPECT_EQ(canvas.Only(CanvasOp::kLineTo), want);
}

TEST_F(ApplyStepTest, StepLeftOfTheViewMovesButIsNotDrawnOrQueued) {
  s.ViewOriginX = 5;
  PlaceAt(5, 20, 3);
  ApplyStep(s, kStepXMinus | kStepZMinus);  // pixel column -1, and Z changes
  EXPECT_EQ(s.PosX, 4);
  EXPECT_EQ(s.PosZ, 2);
  EXPECT_TRUE(canvas.ops.empty());  // no line and no pen change
  EXPECT_EQ(s.LastPenZ, 3);
  EXPECT_EQ(s.StepQueueLen, 0);
  EXPECT_EQ(s.StepCount, 1u);

  ApplyStep(s, kStepXPlus);  // back at column 0: drawn and queued
  EXPECT_EQ(canvas.Only(CanvasOp::kLineTo).size(), 1u);
  EXPECT_EQ(s.StepQueueLen, 1);
}

TEST_F(ApplyStepTest, StepBelowTheViewIsNotDrawn) {
  s.ViewOriginY = 1;
  PlaceAt(30, 1, 3);
  ApplyStep(s, kStepYMinus);
  EXPECT_EQ(s.PosY, 0);
  EXPECT_TRUE(canvas.ops.empty());
  EXPECT_EQ(s.StepQueueLen, 0);
}

// A view override shows a box of the picture of the whole run, in which every step takes part:
// left of and below the box a step is drawn (the canvas clips it), chooses its pen, may be the
// first cut, and is queued, just as inside.
TEST_F(ApplyStepTest, InAViewOverrideAStepLeftOfOrBelowTheViewTakesPart) {
  s.ViewOverridden = true;
  s.ViewOriginX = 5;
  s.ViewOriginY = 30;
  PlaceAt(5, 20, 1);  // ten rows below the view
  ApplyStep(s, kStepXMinus | kStepZMinus);
  const std::vector<CanvasOp> plunge = {{CanvasOp::kLineTo, -1, 496 + 10},
                                        {CanvasOp::kPenColor, static_cast<int>(clRed)},
                                        {CanvasOp::kPenWidth, 10}};
  EXPECT_EQ(canvas.ops, plunge);
  EXPECT_EQ(s.LastPenZ, 0);
  EXPECT_EQ(s.StepQueueLen, 1);

  ApplyStep(s, kStepXMinus | kStepYMinus);
  EXPECT_TRUE(s.FirstCutSaved);
  EXPECT_EQ(s.FirstCutX, 3);
  EXPECT_EQ(s.FirstCutY, 19);
  EXPECT_EQ(canvas.Only(CanvasOp::kLineTo).back(), (CanvasOp{CanvasOp::kLineTo, -2, 496 + 11}));
  EXPECT_EQ(s.StepQueueLen, 2);

  // Back in the fit, the same step is left out again.
  s.ViewOverridden = false;
  canvas.ops.clear();
  ApplyStep(s, kStepZPlus);
  EXPECT_TRUE(canvas.ops.empty());
  EXPECT_EQ(s.LastPenZ, 0);
}

// The step that takes Z from 1 to 0 is still drawn blue; the pen turns red after it, and the
// following X step is the first cut.
TEST_F(ApplyStepTest, PenTurnsToTheCutPenAfterTheStepToZeroAndTheFirstCutIsRecorded) {
  s.ViewScale = 2.0f;
  PlaceAt(10, 10, 1);
  ApplyStep(s, kStepZMinus);
  const std::vector<CanvasOp> afterPlunge = {{CanvasOp::kLineTo, 20, 496 - 20},
                                             {CanvasOp::kPenColor, static_cast<int>(clRed)},
                                             {CanvasOp::kPenWidth, 20}};
  EXPECT_EQ(canvas.ops, afterPlunge);
  EXPECT_FALSE(s.FirstCutSaved);
  EXPECT_EQ(s.LastPenZ, 0);

  ApplyStep(s, kStepXPlus);
  EXPECT_TRUE(s.FirstCutSaved);
  EXPECT_EQ(s.FirstCutX, 11);
  EXPECT_EQ(s.FirstCutY, 10);
  EXPECT_EQ(s.FirstCutZ, 0);

  // Only the first red step counts.
  ApplyStep(s, kStepXPlus);
  EXPECT_EQ(s.FirstCutX, 11);
}

TEST_F(ApplyStepTest, PenTurnsBlueAboveTheWorkWithTheRoundedScaleAsWidth) {
  s.ViewScale = 2.5f;
  canvas.SetPenColor(clRed);
  PlaceAt(10, 10, 0);
  ApplyStep(s, kStepZPlus);
  EXPECT_EQ(canvas.PenColor(), clBlue);
  EXPECT_EQ(canvas.PenWidth(), 2);  // Round(2.5), halves to even
}

TEST_F(ApplyStepTest, CutPenOfTheRightColourKeepsItsWidth) {
  canvas.SetPenColor(clRed);
  canvas.SetPenWidth(3);
  PlaceAt(10, 10, 0);
  ApplyStep(s, kStepZMinus);
  EXPECT_EQ(canvas.PenWidth(), 3);
  EXPECT_TRUE(canvas.Only(CanvasOp::kPenColor).empty());
}

TEST_F(ApplyStepTest, NineStepsStayQueuedAndTheTenthHandsOverTheFirst) {
  PlaceAt(100, 100, 10);
  for (int i = 0; i < 9; ++i)
    ApplyStep(s, i % 2 ? kStepXPlus : kStepYPlus);
  EXPECT_TRUE(sink.masks.empty());
  EXPECT_EQ(s.StepQueueLen, 9);

  ApplyStep(s, kStepXMinus);
  EXPECT_EQ(sink.masks, std::vector<StepMask>{kStepYPlus});
  EXPECT_EQ(s.StepQueueLen, 9);

  ApplyStep(s, kStepXMinus);  // every further step hands over the next oldest
  EXPECT_EQ(sink.masks, (std::vector<StepMask>{kStepYPlus, kStepXPlus}));
}

TEST_F(ApplyStepTest, FlushHandsOverEveryQueuedMaskInOrder) {
  PlaceAt(100, 100, 10);
  const std::vector<StepMask> drawn = {1, 4, 5, 8, 9, 2, 6};
  for (StepMask m : drawn)
    ApplyStep(s, m);
  EXPECT_TRUE(sink.masks.empty());

  s.FlushSteps = true;
  ApplyStep(s, 0);
  std::vector<StepMask> want = drawn;
  want.push_back(0);
  EXPECT_EQ(sink.masks, want);
  EXPECT_EQ(s.StepQueueLen, 0);
}

TEST_F(ApplyStepTest, WithoutASinkTheHookDoesNothing) {
  s.StepOutput = nullptr;
  s.FlushSteps = true;
  PlaceAt(100, 100, 10);
  ApplyStep(s, kStepXPlus);
  EXPECT_EQ(s.StepQueueLen, 0);
}

TEST_F(ApplyStepTest, StepBudgetStopsTheRun) {
  s.MaxSteps = 3;
  PlaceAt(100, 100, 10);
  ApplyStep(s, kStepXPlus);
  ApplyStep(s, kStepXPlus);
  EXPECT_FALSE(s.StopRequested);
  ApplyStep(s, kStepXPlus);
  EXPECT_TRUE(s.StopRequested);
  EXPECT_TRUE(s.StepBudgetSpent);
  EXPECT_EQ(s.StepCount, 3u);
}

// In the main pass the display follows the steps, once per whole program unit.
TEST_F(ApplyStepTest, MainPassShowsThePositionOncePerUnit) {
  s.MainPass = true;
  s.StepsPerUnit = 100;
  PlaceAt(0, 0, 10);
  s.ShownZ = 10;
  for (int i = 0; i < 250; ++i)
    ApplyStep(s, kStepXPlus);
  // Shown at 0.51 (0.50 rounds to 0, as shown) and at 1.50 (rounds to 2); 2.50 rounds to 2 again.
  EXPECT_EQ(controls.processCount, 2);
  EXPECT_EQ(controls.staticText1, "  1.50   0.00 10");
}

TEST_F(ApplyStepTest, OutsideTheMainPassNothingIsShown) {
  s.StepsPerUnit = 1;
  PlaceAt(0, 0, 10);
  for (int i = 0; i < 5; ++i)
    ApplyStep(s, kStepXPlus);
  EXPECT_EQ(controls.processCount, 0);
}

// A quiet run that moves Z keeps to the millimetre the display shows: the range given for every Z
// of the 16-bit machine holds exactly the Z that show as the same millimetre.
TEST_F(ApplyStepTest, ShownZRangeHoldsExactlyTheZOfOneShownMillimetre) {
  s.ZInSteps = true;
  int wrong = 0;
  for (int32_t z = INT16_MIN; z <= INT16_MAX; ++z) {
    int32_t lo, hi;
    ShownZRange(z, lo, hi);
    const int32_t unit = ShownZUnit(s, z);
    const bool holds = lo <= z && z <= hi && ShownZUnit(s, lo) == unit && ShownZUnit(s, hi) == unit &&
                       ShownZUnit(s, lo - 1) != unit && ShownZUnit(s, hi + 1) != unit;
    wrong += !holds;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace cnc::test
