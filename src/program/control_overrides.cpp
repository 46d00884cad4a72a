// The pre-scan behind the window's "overridden" notes: the first own compensation and the first
// own tool change of a loaded program, read with the decoder's rule for block codes.
#include "program/control_overrides.h"

#include <string_view>

#include "program/word_readers.h"

namespace cnc {

namespace {

constexpr size_t kMaxWordText = 255;  // as the word readers read a number

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The number after the line's first character, modulo 256, as the decoder forms a block code.
uint8_t CodeNumberOf(std::string_view line) {
  size_t end = 1;
  while (end < line.size() && end - 1 < kMaxWordText && IsNumberChar(line[end]))
    ++end;
  return static_cast<uint8_t>(static_cast<uint32_t>(ParseInt(line.substr(1, end - 1))) & 0xFFu);
}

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
    uint8_t n = CodeNumberOf(line);
    if (line[0] == 'M' && (n == 2 || n == 30)) break;
    // A line holding the placeholder anywhere becomes the selector's choice when it is read.
    bool placeholder = line.find("G4?") != std::string_view::npos;
    if (line[0] == 'G' && (n == 41 || n == 42) && !placeholder) Keep(out.compensation, lines, i);
    if (line[0] == 'M' && n == 6 && !placeholder) Keep(out.tool, lines, i);
    if (out.compensation.Found() && out.tool.Found()) break;
  }
  return out;
}

}  // namespace cnc
