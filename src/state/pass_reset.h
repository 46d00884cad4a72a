// The reset that opens every walk over the program.
#pragma once

#include "state/sim_state.h"

namespace cnc {

void ResetRun(SimState& s);

}  // namespace cnc
