// G02/G03 with the radius changed by compensation and the end point placed against the next element.
#pragma once

#include "state/sim_state.h"

namespace cnc {

void CompArcMove(SimState& s, bool clockwise);

}  // namespace cnc
