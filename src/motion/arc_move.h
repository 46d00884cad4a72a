// Circular interpolation: stepping the angle about (CenterX, CenterY).
#pragma once

#include <cstdint>

#include "interpreter/sim_state.h"

namespace cnc {

void ArcMove(SimState& s, int32_t targetZ);

}  // namespace cnc
