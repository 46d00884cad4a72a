// Arc parameters from R or I/J, and the crossing of an offset line with a circle.
#pragma once

#include "interpreter/sim_state.h"

namespace cnc {

// slotIndex 2: the arc of CurBlock from PrevBlock's end point; 3: the arc of NextBlock from
// CurBlock's end point. Reads R, I, J from the current BlockText.
void ArcParams(SimState& s, int slotIndex);

float LineCircleIntersect(SimState& s, const BlockSlot& slot);

}  // namespace cnc
