// LinearMove: the Bresenham masks that reach the output hook, the major axis and its ties, the
// rounding of the target and the wrap, STOP in the middle of a move, and the pause after a move
// in STEP and RUN mode.
#include "motion/linear_move.h"

#include <gtest/gtest.h>

#include "motion/motion_fixture.h"

namespace cnc::test {
namespace {

class LinearMoveTest : public MotionTest {};

struct WorkedExample {
  int32_t fromX, fromY;
  int16_t fromZ;
  int32_t toX, toY, toZ;
  std::vector<StepMask> masks;  // without the closing mask-0 step
};

TEST_F(LinearMoveTest, WorkedExamplesReachTheHookWithTheirClosingZeroStep) {
  const WorkedExample examples[] = {
      {0, 0, 10, 3, 1, 10, {1, 5, 1}},
      {0, 0, 10, 5, 5, 10, {5, 5, 5, 5, 5}},
      {0, 0, 10, 2, 7, 10, {4, 5, 4, 4, 4, 5, 4}},
      {0, 0, 0, 1, 4, -4, {36, 37, 36, 36}},
  };
  for (const WorkedExample& e : examples) {
    SCOPED_TRACE(::testing::Message() << "to (" << e.toX << ", " << e.toY << ", " << e.toZ << ")");
    PlaceAt(e.fromX, e.fromY, e.fromZ);
    sink.masks.clear();
    s.TargetX = static_cast<float>(e.toX);
    s.TargetY = static_cast<float>(e.toY);
    LinearMove(s, e.toZ);
    std::vector<StepMask> want = e.masks;
    want.push_back(0);
    EXPECT_EQ(sink.masks, want);
    EXPECT_EQ(s.PosX, e.toX);
    EXPECT_EQ(s.PosY, e.toY);
    EXPECT_EQ(s.PosZ, e.toZ);
    EXPECT_EQ(s.StepQueueLen, 0);
    EXPECT_TRUE(s.FlushSteps);
  }
}

TEST_F(LinearMoveTest, PositionsAfterEachStepOfTheSteepExample) {
  PlaceAt(0, 0, 10);
  s.TargetX = 2;
  s.TargetY = 7;
  LinearMove(s, 10);
  const int h = canvas.Height();
  const std::vector<CanvasOp> want = {{CanvasOp::kLineTo, 0, h - 1}, {CanvasOp::kLineTo, 1, h - 2},
                                      {CanvasOp::kLineTo, 1, h - 3}, {CanvasOp::kLineTo, 1, h - 4},
                                      {CanvasOp::kLineTo, 1, h - 5}, {CanvasOp::kLineTo, 2, h - 6},
                                      {CanvasOp::kLineTo, 2, h - 7}, {CanvasOp::kLineTo, 2, h - 7}};
  EXPECT_EQ(canvas.Only(CanvasOp::kLineTo), want);
}

TEST_F(LinearMoveTest, LongMoveHandsEveryMaskOverInOrder) {
  PlaceAt(0, 0, 10);
  s.TargetX = 40;
  s.TargetY = 10;
  LinearMove(s, 10);
  ASSERT_EQ(sink.masks.size(), 41u);
  int xSteps = 0, ySteps = 0;
  for (StepMask m : sink.masks) {
    xSteps += (m & kStepXPlus) != 0;
    ySteps += (m & kStepYPlus) != 0;
  }
  EXPECT_EQ(xSteps, 40);
  EXPECT_EQ(ySteps, 10);
  EXPECT_EQ(sink.masks.back(), 0);
}

struct MajorCase {
  int32_t dx, dy, dz;
  char major;
};

TEST_F(LinearMoveTest, PickMajorAxisBreaksTies) {
  const MajorCase cases[] = {
      {3, 3, 3, 'X'}, {3, 3, 1, 'X'}, {3, 1, 3, 'X'}, {1, 3, 3, 'Z'},
      {1, 3, 2, 'Y'}, {1, 2, 3, 'Z'}, {0, 0, 0, 'X'}, {4, 1, 5, 'Z'},
  };
  for (const MajorCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << " " << c.dy << " " << c.dz);
    s.AxisX.Delta = c.dx;
    s.AxisY.Delta = c.dy;
    s.AxisZ.Delta = c.dz;
    s.AxisY.IsMajor = true;  // left over from an earlier move
    const int32_t major = PickMajorAxis(s);
    const char got = s.AxisX.IsMajor ? 'X' : s.AxisY.IsMajor ? 'Y' : 'Z';
    EXPECT_EQ(got, c.major);
    EXPECT_EQ(s.AxisX.IsMajor + s.AxisY.IsMajor + s.AxisZ.IsMajor, 1);
    EXPECT_EQ(major, std::max({c.dx, c.dy, c.dz}));
  }
}

struct TargetCase {
  const char* name;
  uint16_t fromX;
  float targetX;
  int steps;
  uint16_t endX;
};

TEST_F(LinearMoveTest, TargetIsRoundedHalfToEvenAndTheMachineWraps) {
  const TargetCase cases[] = {
      {"2.5 rounds to 2", 0, 2.5f, 2, 2},
      {"3.5 rounds to 4", 0, 3.5f, 4, 4},
      {"from 65535 back to 0", 65535, 0.0f, 65535, 0},
      {"to -5 from 10 passes 0", 10, -5.0f, 15, 65531},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceAt(c.fromX, 0, 10);
    sink.masks.clear();
    s.TargetX = c.targetX;
    s.TargetY = 0;
    LinearMove(s, 10);
    EXPECT_EQ(sink.masks.size(), static_cast<size_t>(c.steps) + 1);
    EXPECT_EQ(s.PosX, c.endX);
  }
  EXPECT_EQ(sink.masks.front(), kStepXMinus);
}

TEST_F(LinearMoveTest, PureZMoveStepsOneUnitPerIteration) {
  PlaceAt(50, 50, 10);
  LinearMove(s, 5);
  EXPECT_EQ(sink.masks, (std::vector<StepMask>{32, 32, 32, 32, 32, 0}));
  EXPECT_EQ(s.PosZ, 5);
}

TEST_F(LinearMoveTest, ZeroLengthMoveSendsOnlyTheZeroStep) {
  PlaceAt(50, 50, 10);
  LinearMove(s, 10);
  EXPECT_EQ(sink.masks, std::vector<StepMask>{0});
}

// STOP clicked while the move runs: the move stops before its next step, and the closing step
// still empties the queue.
class StopAfterFirstOutput : public StepSink {
 public:
  explicit StopAfterFirstOutput(SimState& s) : s_(s) {}
  std::vector<StepMask> masks;
  void OutputStep(StepMask mask) override {
    masks.push_back(mask);
    s_.StopRequested = true;
  }

 private:
  SimState& s_;
};

TEST_F(LinearMoveTest, StopEndsTheMoveBeforeTheNextStep) {
  StopAfterFirstOutput stopper(s);
  s.StepOutput = &stopper;
  s.MainPass = true;
  PlaceAt(0, 0, 10);
  s.TargetX = 100;
  LinearMove(s, 10);
  EXPECT_EQ(s.PosX, 10);  // the first mask reaches the hook with the tenth step
  EXPECT_EQ(s.StepsLeft, 90);
  EXPECT_EQ(stopper.masks.size(), 11u);
  EXPECT_EQ(stopper.masks.back(), 0);
  EXPECT_EQ(controls.waitCount, 0);  // the pause returns at once
}

// The pause: the move is over, the window is asked for input.
class PauseTest : public MotionTest {
 protected:
  PauseTest() {
    s.MainPass = true;
    PlaceAt(50, 50, 10);
    s.ShownX = 50;  // StepsPerUnit 1: the display already shows this position
    s.ShownY = 50;
    s.ShownZ = 10;
  }
};

TEST_F(PauseTest, StepModeWaitsForNextPos) {
  int waits = 0;
  controls.onWaitForInput = [&] {
    // The first input is something else (a mouse move); the second is the NextPos click.
    if (++waits == 2) s.NextStepRequested = true;
  };
  LinearMove(s, 10);
  EXPECT_EQ(controls.waitCount, 2);
  EXPECT_FALSE(s.NextStepRequested);
}

TEST_F(PauseTest, StepModeEndsOnStopOrASwitchToRun) {
  controls.onWaitForInput = [&] { s.StopRequested = true; };
  LinearMove(s, 10);
  EXPECT_EQ(controls.waitCount, 1);

  s.StopRequested = false;
  controls.waitCount = 0;
  controls.onWaitForInput = [&] { s.RunMode = true; };
  LinearMove(s, 10);
  EXPECT_EQ(controls.waitCount, 1);
}

TEST_F(PauseTest, StepModeWithoutAUserGoesOn) {
  LinearMove(s, 10);  // no onWaitForInput: no input can come
  EXPECT_EQ(controls.waitCount, 1);
}

TEST_F(PauseTest, RunModeHandlesPendingInputOnce) {
  s.RunMode = true;
  s.NextStepRequested = true;  // a NextPos clicked during the run is used up
  LinearMove(s, 10);
  EXPECT_EQ(controls.waitCount, 0);
  EXPECT_EQ(controls.processCount, 2);  // the forced position display and the pause
  EXPECT_FALSE(s.NextStepRequested);
}

TEST_F(PauseTest, FinishedRunShowsThePositionButDoesNotPause) {
  s.RunFinished = true;
  LinearMove(s, 10);
  EXPECT_EQ(controls.waitCount, 0);
  EXPECT_EQ(controls.processCount, 1);
  EXPECT_EQ(controls.staticText1, " 50.00  50.00 10");
}

TEST_F(PauseTest, OutsideTheMainPassThereIsNoDisplayAndNoPause) {
  s.MainPass = false;
  LinearMove(s, 10);
  EXPECT_EQ(controls.waitCount, 0);
  EXPECT_EQ(controls.processCount, 0);
}

}  // namespace
}  // namespace cnc::test
