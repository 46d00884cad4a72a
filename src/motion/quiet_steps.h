// The stepping fast path of a straight move: runs of quiet steps, taken without the drawing work of
// ApplyStep, one by one while a sink watches and in closed form while none does.
//
// The invariant: a quiet step leaves every effect of ApplyStep unchanged except the step count, the
// position and the step queue, which the fast path keeps exactly as ApplyStep would. QuietSteps
// admits a step only where every other effect of ApplyStep (the line to the pixel, the first cut,
// the position display, the pen, the step budget) would do nothing. A new effect of ApplyStep must
// be handled here: either kept by ApplyQuietStep and QuietStepsInPlace, or excluded by QuietSteps.
#pragma once

#include <cstdint>

#include "state/sim_state.h"

namespace cnc {

// Quiet steps: steps that leave the pixel, the shown position and the pen as they are, on a canvas
// that leaves out a line to the pixel it drew last. QuietSteps tells how many steps from here are
// surely quiet when each moves every axis by at most one step, X only in the direction of xBit, Y
// only in that of yBit and Z only in that of zBit (0: the axis stays); the step budget is never
// reached by them. Z may move only on a machine whose Z counts steps, and only where it stays on
// one side of the work's top (the pen stays) and, while the position is shown, in one shown
// millimetre.
struct QuietRun {
  int64_t steps = 0;
  bool visible = false;  // the steps take part in the picture (StepTakesPart): the masks are queued
  bool atEdge = false;   // only the end of a range is near: after the next step there may be more
};
QuietRun QuietSteps(SimState& s, StepMask xBit, StepMask yBit, StepMask zBit = 0);

// The machine Z range [lo, hi] (steps) whose whole millimetres the display shows as it shows z, on
// a machine whose Z counts steps.
void ShownZRange(int32_t z, int32_t& lo, int32_t& hi);

// What ApplyStep does to a quiet step: count it, move the machine, and queue the mask when the
// step takes part in the picture.
void ApplyQuietStep(SimState& s, StepMask mask, bool visible);

// The fast path of one straight move, set up after the axes (LinearMove). Each iteration of the
// move's loop first offers itself here: TakeQuietRun either runs the steps of one quiet run (at
// least two) and returns true, or returns false and the loop takes one full step through
// ApplyStep. Where no quiet run can be had at all, the next few iterations are not asked again
// (the ask-again countdown); at the end of a range only the next one is not.
class QuietPath {
 public:
  explicit QuietPath(const SimState& s);
  bool TakeQuietRun(SimState& s);

 private:
  bool enabled_;       // Z does not move during the move, or counts steps
  StepMask xBit_ = 0;  // the X bit of the move, 0 when X stays
  StepMask yBit_ = 0;  // the Y bit of the move, 0 when Y stays
  StepMask zBit_ = 0;  // the Z bit of the move, 0 when Z stays
  int32_t askAgainIn_ = 0;  // iterations left before QuietSteps is asked again
};

}  // namespace cnc
