// The thin contour drawn before the main pass, and over the result with the approach line after it.
#pragma once

#include "state/sim_state.h"

namespace cnc {

void PreviewPass(SimState& s, int kind);

}  // namespace cnc
