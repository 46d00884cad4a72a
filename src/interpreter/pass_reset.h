// The reset that opens every walk over the program.
#pragma once

#include "interpreter/sim_state.h"

namespace cnc {

void ResetRun(SimState& s);

}  // namespace cnc
