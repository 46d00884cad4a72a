// The pre-scan behind the window's "overridden" notes: the first own compensation and the first
// own tool change of a loaded program, read with the decoder's own rule for block codes.
#include "program/control_overrides.h"

#include <string_view>

#include "program/block_decoder.h"

namespace cnc {

namespace {

void Keep(ControlOverride& found, const ProgramText& lines, size_t i) {
  if (found.Found()) return;
  found.fileLine = lines.FileLine(i);
  found.text.assign(lines.Line(i));
}

}  // namespace

ControlOverrides FindControlOverrides(const ProgramText& lines) {
  ControlOverrides out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines.Line(i);
    if (line.empty()) continue;
    const BlockCode code = LineCode(line);
    const uint8_t n = CodeNumber(code);
    if (IsLetter(code, 'M') && (n == 2 || n == 30)) break;
    // A line holding the placeholder anywhere becomes the selector's choice when it is read.
    bool placeholder = line.find("G4?") != std::string_view::npos;
    if (IsLetter(code, 'G') && (n == 41 || n == 42) && !placeholder) Keep(out.compensation, lines, i);
    if (IsLetter(code, 'M') && n == 6 && !placeholder) Keep(out.tool, lines, i);
    if (out.compensation.Found() && out.tool.Found()) break;
  }
  return out;
}

}  // namespace cnc
