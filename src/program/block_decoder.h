// Moving the three-slot look-ahead on and decoding the next program line into NextBlock.
#pragma once

#include <string_view>

#include "state/sim_state.h"

namespace cnc {

void DecodeNextBlock(SimState& s);

// The block code the decoder forms for a stored line (before the "G4?" placeholder is resolved).
BlockCode LineCode(std::string_view line);

}  // namespace cnc
