// ApplyStep: every step of a run passes here — position, pixel, first cut, pen, output queue.
#pragma once

#include "interpreter/sim_state.h"

namespace cnc {

void ApplyStep(SimState& s, StepMask mask);
void OutputSteps(SimState& s, StepMask mask);  // the output hook: hands the mask to StepOutput, if any

}  // namespace cnc
