// Straight moves: the three-axis Bresenham interpolator, and the pause after a move.
#pragma once

#include <cstdint>

#include "state/sim_state.h"

namespace cnc {

void LinearMove(SimState& s, int32_t targetZ);  // to (Round(TargetX), Round(TargetY), targetZ)
int32_t PickMajorAxis(SimState& s);
StepMask AxisStep(SimState& s, AxisStepper& axis, StepMask mask);

// The pause that ends each move of the main pass: once through the input in RUN mode; in STEP mode
// until NextPos, STOP or a switch to RUN.
void PauseAfterMove(SimState& s);

}  // namespace cnc
