// The pre-scan that collects the program's extents and fits it, centred, into the drawing area.
#pragma once

#include "state/sim_state.h"

namespace cnc {

void FitView(SimState& s);

}  // namespace cnc
