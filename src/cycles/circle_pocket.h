// G85: the circular pocket.
#pragma once

#include "state/sim_state.h"

namespace cnc {

void CirclePocket(SimState& s);

}  // namespace cnc
