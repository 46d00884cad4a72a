// The pre-scan that tells the window which controls a program overrides: the first own G41/G42
// and the first M06, found by block code as the run dispatches them, never past the program end.
#include "program/control_overrides.h"

#include <gtest/gtest.h>

#include <vector>

namespace cnc {
namespace {

struct OverrideCase {
  const char* what;
  std::vector<const char*> lines;  // normalised lines, file lines 1, 2, ...
  uint32_t compLine;               // 0: the selector is not overridden
  uint32_t toolLine;               // 0: the radius field is not overridden
};

class ControlOverridesTest : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(ControlOverridesTest, FindsTheFirstOverridingLine) {
  const OverrideCase& c = GetParam();
  ProgramText text;
  for (size_t i = 0; i < c.lines.size(); ++i)
    text.Append(c.lines[i], static_cast<uint32_t>(i + 1));
  ControlOverrides found = FindControlOverrides(text);
  EXPECT_EQ(found.compensation.fileLine, c.compLine) << c.what;
  EXPECT_EQ(found.tool.fileLine, c.toolLine) << c.what;
  if (c.compLine) {
    EXPECT_EQ(found.compensation.text, c.lines[c.compLine - 1]) << c.what;
  }
  if (c.toolLine) {
    EXPECT_EQ(found.tool.text, c.lines[c.toolLine - 1]) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Program, ControlOverridesTest,
    ::testing::Values(
        OverrideCase{"placeholder only", {"G4?", "G01X1", "M02"}, 0, 0},
        OverrideCase{"own G41 and tool", {"G00X0", "M06T6", "G41", "G01X1", "M30"}, 3, 2},
        OverrideCase{"G42 after a placeholder", {"G4?", "G01X1", "G42", "G41"}, 3, 0},
        OverrideCase{"G40 is no side", {"G40", "G01X1"}, 0, 0},
        OverrideCase{"a placeholder anywhere in the line wins", {"G41G4?", "M06G4?"}, 0, 0},
        OverrideCase{"nothing after the program end counts", {"G01X1", "M02", "G41", "M06T2"}, 0, 0},
        OverrideCase{"M30 ends too", {"M30", "G42"}, 0, 0},
        // The code is the first letter and its number modulo 256: G297 is G41, M262 is M06, and
        // a G41 that does not open the line is no compensation block.
        OverrideCase{"codes modulo 256", {"X1G41", "G297", "M262T4"}, 2, 3},
        OverrideCase{"M6 without a leading zero", {"M6T3"}, 0, 1},
        OverrideCase{"M2 ends the scan", {"M2", "M06T3"}, 0, 0}));

}  // namespace
}  // namespace cnc
