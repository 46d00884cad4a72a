// The run started by DRAW, with its dispatch of block codes and its modal commands.
#pragma once

#include <cstdint>
#include <string_view>

#include "interpreter/sim_state.h"

namespace cnc {

void LineButtonClick(SimState& s);
void SetCompensation(SimState& s, int32_t side);  // -1 left, 0 off, +1 right
void LogDistanceMode(SimState& s);
void LogUnits(SimState& s, int number);
void ToolChange(SimState& s);

// The tool radius text as a decimal integer: the value and the 1-based position of the first
// character that does not fit (0 when the whole text is a valid integer).
struct IntConversion {
  int32_t value;
  int32_t errorPos;
};
IntConversion ConvertInt(std::string_view text);

}  // namespace cnc
