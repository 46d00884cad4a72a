// Loading a program file into normalised lines, and handing the lines out to the decoder with the
// compensation placeholder "G4?" resolved from the selector.
#pragma once

#include <string>

#include "state/sim_state.h"

namespace cnc {

// Replaces ProgramLines with the normalised lines of the file, sets ProgramFileName and the window
// title, and enables DRAW. A file that cannot be read leaves ProgramLines empty and says why in
// LoadError.
void LoadProgram(SimState& s, const std::string& path);

// BlockText := the line at LineIndex ("M02" past the end); LineIndex advances by one.
void FetchLine(SimState& s);

// BlockText := the line at LineIndex + offset ("M02" past the end); LineIndex stays.
void ReadLineAt(SimState& s, int offset);

}  // namespace cnc
