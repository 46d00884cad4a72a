// G00/G01: choosing the corner kind from the look-ahead, and the four kinds.
#pragma once

#include "state/sim_state.h"

namespace cnc {

void StraightMove(SimState& s);
void StraightCorner(SimState& s, int kind);

}  // namespace cnc
