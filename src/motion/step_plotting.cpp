// Step plotting: ApplyStep, through which every step of a run passes (position, pixel, first cut,
// pen, step queue), and OutputSteps, the one point where step masks leave the simulation.
#include "motion/step_plotting.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "view/view_transform.h"

namespace cnc {
namespace {

// The step budget of the command-line tool: the run stops like a STOP after MaxSteps steps.
void CountStep(SimState& s) {
  ++s.StepCount;
  if (s.MaxSteps != 0 && s.StepCount >= s.MaxSteps && !s.StepBudgetSpent) {
    s.StepBudgetSpent = true;
    s.StopRequested = true;
  }
}

// The pen is chosen after the step is drawn, so the step that takes Z from 1 to 0 is still blue.
void ChoosePen(SimState& s) {
  if (s.PosZ == s.LastPenZ) return;
  s.LastPenZ = s.PosZ;
  if (s.PosZ > 0) {
    SetPen(s, clBlue, 1);
  } else if (s.PaintBox1.PenColor() != s.CutPenColor) {
    SetPen(s, s.CutPenColor, s.CutPenWidth);
  }
}

// A line to the pixel of ApplyStep's last line, with the canvas standing idle since, changes
// nothing (a canvas that keeps every line never stands idle).
bool LineChangesNothing(const SimState& s, int32_t px, int32_t qy) {
  const StepPixelMemo& m = s.PixelMemo;
  return m.drawnMark != 0 && px == m.drawnPx && qy == m.drawnQy && s.PaintBox1.IdleMark() == m.drawnMark;
}

}  // namespace

void ApplyStep(SimState& s, StepMask mask) {
  CountStep(s);
  MovePosition(s, mask);

  // Left of or below the drawing area the step moves the machine but is neither drawn, shown
  // nor queued; right of or above it the canvas clips.
  int32_t px, qy;
  MachinePixel(s, px, qy);
  if (px < 0 || qy < 0) return;

  // Tested before this step's pen choice: the first cut is the first step drawn in red.
  if (!s.FirstCutSaved && s.PaintBox1.PenColor() == clRed) {
    s.FirstCutSaved = true;
    s.FirstCutX = s.PosX;
    s.FirstCutY = s.PosY;
    s.FirstCutZ = s.PosZ;
  }

  // qy is not negative here and the height is a pixel count, so the row cannot overflow.
  if (!LineChangesNothing(s, px, qy)) {
    StepPixelMemo& m = s.PixelMemo;
    s.PaintBox1.LineTo(px, static_cast<int32_t>(static_cast<int64_t>(s.PaintBox1.Height()) - qy));
    m.drawnPx = px;
    m.drawnQy = qy;
    m.drawnMark = s.PaintBox1.IdleMark();
  }
  if (s.MainPass && !PositionSurelyShown(s)) ShowPosition(s, false);
  ChoosePen(s);
  QueueStep(s, mask);
}

// A quiet step moves no axis out of its pixel range or, in the main pass, out of the range of the
// shown position; Z does not move, so the pen stays as it was chosen. A step whose pixel is drawn
// must also find the first cut taken and the canvas still standing idle after this routine's
// last line to that pixel. Everything else ApplyStep does is then without effect.
QuietRun QuietSteps(SimState& s, StepMask xBit, StepMask yBit) {
  QuietRun run;
  if (s.PosZ != s.LastPenZ) return run;
  int32_t px, qy;
  MachinePixel(s, px, qy);
  const StepPixelMemo& m = s.PixelMemo;
  int32_t xLo = m.xLo, xHi = m.xHi, yLo = m.yLo, yHi = m.yHi;
  run.visible = px >= 0 && qy >= 0;
  if (run.visible) {
    if (!s.FirstCutSaved && s.PaintBox1.PenColor() == clRed) return run;
    if (!LineChangesNothing(s, px, qy)) return run;
    if (s.MainPass) {
      if (!PositionSurelyShown(s)) return run;
      const ShownUnitMemo& u = s.ShownMemo;
      xLo = std::max(xLo, u.xLo);
      xHi = std::min(xHi, u.xHi);
      yLo = std::max(yLo, u.yLo);
      yHi = std::min(yHi, u.yHi);
    }
  }
  int64_t n = std::numeric_limits<int64_t>::max();
  if (xBit == kStepXPlus) n = std::min<int64_t>(n, xHi - s.PosX);
  if (xBit == kStepXMinus) n = std::min<int64_t>(n, s.PosX - xLo);
  if (yBit == kStepYPlus) n = std::min<int64_t>(n, yHi - s.PosY);
  if (yBit == kStepYMinus) n = std::min<int64_t>(n, s.PosY - yLo);
  // The step that reaches the budget is left to ApplyStep.
  if (s.MaxSteps != 0) {
    n = s.MaxSteps > s.StepCount + 1
            ? std::min<int64_t>(n, static_cast<int64_t>(s.MaxSteps - s.StepCount - 1))
            : 0;
  }
  run.steps = std::max<int64_t>(n, 0);
  run.atEdge = true;
  return run;
}

}  // namespace cnc
