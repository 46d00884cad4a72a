// cncsim-run's --report: one JSON object that tells a script how the run went (status, counts,
// machining time, work offset, extents, lengths, warnings, fault, the log's path).
#pragma once

#include <string>
#include <vector>

#include "state/sim_state.h"

namespace cnc::cli {

// The report's file, checked before the run as the picture is: it must be creatable, a regular
// file when it exists, opened without following a link, and none of the run's other files.
// `others` are the program, the log and the other outputs. Empty when it can be written.
std::string CheckReportPath(const std::string& path, const std::vector<std::string>& others);

// "end", "stopped" or "fault", as the exit status tells it.
std::string ReportText(const SimState& s, const std::string& program, const std::string& status);

// Writes the text to path (truncating it); an empty result when it was written whole.
std::string WriteReport(const std::string& path, const std::string& text);

}  // namespace cnc::cli
