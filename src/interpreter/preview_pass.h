// The thin contour drawn before the main pass, and over the result with the approach line after it.
#pragma once

#include "state/sim_state.h"

namespace cnc {

// The three previews a run draws. The numbers are the system's own names for them.
enum class PreviewKind {
  ContourBeforeRun = 1,     // before the main pass: the thin contour, the pen left at the origin
  ContourAndApproach = 2,   // after a run that reached its end: the contour over the result, then
                            // the approach line
  ApproachLineOnly = 3,     // the approach line alone: from the origin to the first cut
};

void PreviewPass(SimState& s, PreviewKind kind);

}  // namespace cnc
