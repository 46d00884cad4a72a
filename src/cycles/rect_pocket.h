// G86: the rectangular pocket, and its outline for the preview.
#pragma once

#include "state/sim_state.h"

namespace cnc {

void RectPocket(SimState& s);
void RectOutline(SimState& s);

}  // namespace cnc
