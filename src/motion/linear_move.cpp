// Linear interpolation: the three-axis Bresenham stepper that carries the machine in a straight
// line to (TargetX, TargetY, targetZ), and the pause that ends every move of the main pass.
#include "motion/linear_move.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "motion/step_plotting.h"
#include "numeric/real.h"
#include "state/run_log.h"
#include "view/run_account.h"
#include "view/view_transform.h"

namespace cnc {
namespace {

// Delta is the distance to go and StepBit its direction. The difference is formed in 64 bits and
// held to the 32-bit range, so a target that rounded to the end of the range still gives a
// bounded move instead of an overflow.
void SetUpAxis(AxisStepper& axis, int64_t from, int64_t to, StepMask minusBit, StepMask plusBit) {
  int64_t delta = from - to;
  axis.StepBit = minusBit;
  if (delta < 0) {
    delta = -delta;
    axis.StepBit = plusBit;
  }
  if (delta > std::numeric_limits<int32_t>::max()) delta = std::numeric_limits<int32_t>::max();
  axis.Delta = static_cast<int32_t>(delta);
}

// n quiet steps with no sink attached, at once. Z does not move, so X or Y is the major axis
// (X wins a tie) and steps at every iteration, while the other's accumulator runs through
// a0 + i * delta modulo MajorSteps (it stays below MajorSteps, so each iteration takes at most one
// step off it): after n iterations it has stepped (a0 + n * delta) / MajorSteps times. Only the
// last nine masks can still be in the step queue, and nobody sees the others, so only those are
// formed and queued.
void QuietStepsInPlace(SimState& s, int64_t n, bool visible) {
  const bool xIsMajor = s.AxisX.IsMajor;
  AxisStepper& major = xIsMajor ? s.AxisX : s.AxisY;
  AxisStepper& minor = xIsMajor ? s.AxisY : s.AxisX;
  uint16_t& majorPos = xIsMajor ? s.PosX : s.PosY;
  uint16_t& minorPos = xIsMajor ? s.PosY : s.PosX;
  const int64_t m = s.MajorSteps, delta = minor.Delta, a0 = minor.Accum;

  if (visible) {
    const int64_t first = n > 9 ? n - 9 : 0;
    if (first > 0) s.StepQueueLen = 0;  // the masks queued before are all pushed out by now
    int64_t accum = (a0 + first * delta) % m;
    for (int64_t i = first; i < n; ++i) {
      StepMask mask = major.StepBit;
      if ((accum += delta) - m >= 0) {
        accum -= m;
        mask |= minor.StepBit;
      }
      QueueStep(s, mask);
    }
  }
  const int64_t minorSteps = (a0 + n * delta) / m;
  auto advance = [](uint16_t pos, StepMask bit, int64_t steps) {
    const bool up = bit == kStepXPlus || bit == kStepYPlus;
    return Low16(static_cast<int64_t>(pos) + (up ? steps : -steps));
  };
  majorPos = advance(majorPos, major.StepBit, n);
  minorPos = advance(minorPos, minor.StepBit, minorSteps);
  minor.Accum = static_cast<int32_t>((a0 + n * delta) % m);
  s.StepCount += static_cast<uint64_t>(n);
  s.StepsLeft -= static_cast<int32_t>(n);
}

}  // namespace

void LinearMove(SimState& s, int32_t targetZ) {
  const uint16_t x0 = s.PosX, y0 = s.PosY;  // where the move starts, for the move record
  const int16_t z0 = s.PosZ;
  if (s.MainPass) {
    // The planned move as the log shows it; dz wraps like the 32-bit difference it is.
    const int64_t dz = static_cast<int64_t>(targetZ) - s.PosZ;
    LogLineStart(s, static_cast<Ext>(s.TargetX) - static_cast<Ext>(s.PosX),
                 static_cast<Ext>(s.TargetY) - static_cast<Ext>(s.PosY), static_cast<int32_t>(dz));
  }

  SetUpAxis(s.AxisX, s.PosX, Round(static_cast<Ext>(s.TargetX)), kStepXMinus, kStepXPlus);
  SetUpAxis(s.AxisY, s.PosY, Round(static_cast<Ext>(s.TargetY)), kStepYMinus, kStepYPlus);
  SetUpAxis(s.AxisZ, s.PosZ, targetZ, kStepZMinus, kStepZPlus);

  if (s.MainPass) AccountLinearMove(s);
  s.MajorSteps = PickMajorAxis(s);
  s.StepsLeft = s.MajorSteps;
  s.AxisX.Accum = s.AxisY.Accum = s.AxisZ.Accum = s.MajorSteps / 2;
  s.FlushSteps = false;

  // Steps that change neither pixel nor shown position nor Z go through the short form of
  // ApplyStep; Z, which does not move, needs no AxisStep then (its accumulator would gain 0).
  // At the end of a range the next step is taken in full; where no such run can be had at all,
  // the next few steps are, before asking again.
  const bool quietMoves = s.AxisZ.Delta == 0;
  const StepMask xBit = s.AxisX.Delta > 0 ? s.AxisX.StepBit : 0;
  const StepMask yBit = s.AxisY.Delta > 0 ? s.AxisY.StepBit : 0;
  int32_t askAgainIn = 0;
  while (s.StepsLeft > 0 && !s.StopRequested) {
    if (quietMoves && askAgainIn > 0) {
      --askAgainIn;
    } else if (quietMoves) {
      const QuietRun quiet = QuietSteps(s, xBit, yBit);
      if (quiet.steps >= 2) {
        const int64_t n = std::min<int64_t>(quiet.steps, s.StepsLeft);
        if (s.StepOutput == nullptr) {
          QuietStepsInPlace(s, n, quiet.visible);
        } else {
          // A sink sees the machine state as it is after each step.
          for (int64_t i = 0; i < n; ++i) {
            --s.StepsLeft;
            ApplyQuietStep(s, AxisStep(s, s.AxisY, AxisStep(s, s.AxisX, 0)), quiet.visible);
          }
        }
        continue;
      }
      askAgainIn = quiet.atEdge ? 0 : 4;
    }
    --s.StepsLeft;
    ApplyStep(s, AxisStep(s, s.AxisZ, AxisStep(s, s.AxisY, AxisStep(s, s.AxisX, 0))));
  }

  // The final step moves nothing and empties the step queue into the output hook.
  s.FlushSteps = true;
  ApplyStep(s, 0);

  if (s.MainPass) {
    if (s.Moves != nullptr) s.Moves->AddLine(x0, y0, z0, s.PosX, s.PosY, s.PosZ);
    LogPenPos(s);
    ShowPosition(s, true);
    if (!s.RunFinished) PauseAfterMove(s);
  }
}

// X wins every tie it is part of; between Y and Z, Z wins.
int32_t PickMajorAxis(SimState& s) {
  s.AxisX.IsMajor = s.AxisY.IsMajor = s.AxisZ.IsMajor = false;
  AxisStepper* major;
  if (s.AxisX.Delta >= s.AxisY.Delta) {
    major = s.AxisX.Delta >= s.AxisZ.Delta ? &s.AxisX : &s.AxisZ;
  } else {
    major = s.AxisY.Delta > s.AxisZ.Delta ? &s.AxisY : &s.AxisZ;
  }
  major->IsMajor = true;
  return major->Delta;
}

// The accumulator stays below MajorSteps between iterations; the sum is formed in 64 bits because
// Accum + Delta can pass the 32-bit range when a move is close to 2^31 steps long.
StepMask AxisStep(SimState& s, AxisStepper& axis, StepMask mask) {
  if (axis.IsMajor) return static_cast<StepMask>(mask | axis.StepBit);
  const int64_t accum = static_cast<int64_t>(axis.Accum) + axis.Delta;
  if (accum - s.MajorSteps < 0) {
    axis.Accum = static_cast<int32_t>(accum);
    return mask;
  }
  axis.Accum = static_cast<int32_t>(accum - s.MajorSteps);
  return static_cast<StepMask>(mask | axis.StepBit);
}

// In RUN mode one pass through the pending input; in STEP mode a blocking wait for input until
// NextPos, STOP or a switch to RUN. When no input can come any more (no window, the window
// closing) the pause ends as if NextPos had been clicked.
void PauseAfterMove(SimState& s) {
  for (;;) {
    if (s.StopRequested) return;
    s.Form1.ProcessMessages();
    if (s.RunMode || s.NextStepRequested) {
      s.NextStepRequested = false;
      return;
    }
    if (!s.Form1.WaitForInput()) return;
  }
}

}  // namespace cnc
