// Moving the three-slot look-ahead on and decoding the next program line into NextBlock.
#pragma once

#include "state/sim_state.h"

namespace cnc {

void DecodeNextBlock(SimState& s);

}  // namespace cnc
