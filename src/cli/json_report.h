// cncsim-run's --report: one JSON object that tells a script how the run went (status, counts,
// machining time, work offset, extents, lengths, warnings, fault, the log's path).
#pragma once

#include <string>
#include <vector>

#include "cli/output_files.h"
#include "state/sim_state.h"

namespace cnc::cli {

// "end", "stopped" or "fault", as the exit status tells it.
std::string ReportText(const SimState& s, const std::string& program, const std::string& status);

// Writes the text through the output opened and checked before the run (with the picture and the
// step file, against the program, its log and each other) and closes it; "" when written whole.
std::string WriteReport(OutputFile& out, const std::string& text);

}  // namespace cnc::cli
