// Valid programs at the edges of what the machine can do: a huge pocket for a tiny tool, 100 000
// infeeds, coordinates at the ends of the 16-bit position, arcs whose squared radius passes 32
// bits, a program of comments only, a single line of 10 MB. Each must end by itself or be stopped
// by the step budget, with finite geometry and the buttons usable again. The big programs are
// generated here into a scratch folder, not kept as files.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "interpreter/run.h"
#include "program/line_source.h"
#include "state/run_fault.h"
#include "support/test_paths.h"

namespace cnc {
namespace {

constexpr uint64_t kBudget = 2000000;
// The flushing steps of the moves still under way when the budget runs out.
constexpr uint64_t kStepsAfterBudget = 1000;

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string OnlyComments() {
  std::string text;
  for (int i = 0; i < 100000; ++i)
    text += "; Kommentar " + std::to_string(i) + "\r\n";
  return text;
}

// One line of 10 MB: a move whose Z word has more digits than any number can hold.
std::string TenMegabyteNumber() {
  std::string text = "G01X10Y10Z-1";
  text.append(10u << 20, '1');
  return text + "\r\nM30\r\n";
}

// One line of 10 MB of words: only the first of each letter counts.
std::string TenMegabyteWords() {
  std::string text = "G01";
  while (text.size() < (10u << 20))
    text += "X12.5Y-3Z0";
  return text + "\r\nM30\r\n";
}

enum class Ending { ProgramEnd, StepBudget };

struct PathologicalCase {
  const char* name;
  std::string (*program)();
  const char* drEdit;  // tool radius in tenths of a millimetre
  Ending ending;
};

const PathologicalCase kCases[] = {
    // A 1-step tool radius in a 650 x 650 mm pocket: some 10^9 steps of rings.
    {"G86TinyToolHugePocket",
     [] {
       return Lines({"G71", "M06 T0.02", "G00 X0 Y0 Z1", "G86 X650 Y650 D1 Z1", "M30"});
     },
     "100", Ending::StepBudget},
    {"G86HundredThousandInfeeds",
     [] {
       return Lines({"G71", "G00 X50 Y50 Z1", "G86 X20 Y10 D100000 Z3", "M30"});
     },
     "10", Ending::StepBudget},
    // The tool as wide as the pocket: every infeed is a plunge, a circle of radius 0 and a return.
    {"G85HundredThousandInfeeds",
     [] {
       return Lines({"G71", "G00 X50 Y50 Z1", "G85 R10 D100000 Z3", "M30"});
     },
     "100", Ending::ProgramEnd},
    {"G85HundredThousandInfeedsSmallTool",
     [] {
       return Lines({"G71", "G00 X50 Y50 Z1", "G85 R10 D100000 Z3", "M30"});
     },
     "10", Ending::StepBudget},
    // A square through the corners of the 16-bit position.
    {"CoordinatesAtTheWrap",
     [] {
       return Lines({"G71", "G00 X655.35 Y655.35 Z0", "G01 X-655.35 Y655.35 Z0", "G01 X-655.35 Y-655.35 Z0",
                     "G01 X655.35 Y-655.35 Z0", "G01 X655.35 Y655.35 Z0", "M30"});
     },
     "100", Ending::ProgramEnd},
    {"CoordinatesAtTheWrapUnderG41",
     [] {
       return Lines({"G71", "G41", "G01 X655.35 Y655.35 Z0", "G01 X-655.35 Y655.35 Z0",
                     "G01 X-655.35 Y-655.35 Z0", "G01 X655.35 Y-655.35 Z0", "G01 X655.35 Y655.35 Z0", "G40",
                     "M30"});
     },
     "100", Ending::ProgramEnd},
    // Radius 46340 steps: its square is the last below 2^31. Line into arc, arc into arc (the
    // crossing of two changed circles), arc into line, all under compensation.
    {"ArcRadius46340",
     [] {
       return Lines({"G71", "G42", "G01 X0 Y0 Z0", "G01 X10 Y0 Z0", "G02 X473.40 Y-463.40 Z0 I0 J-463.40",
                     "G02 X10 Y-926.80 Z0 I-463.40 J0", "G01 X0 Y-926.80 Z0", "G40", "M30"});
     },
     "100", Ending::ProgramEnd},
    {"ArcRadius50000",
     [] {
       return Lines({"G71", "G41", "G01 X0 Y0 Z0", "G01 X10 Y0 Z0", "G03 X510 Y500 Z0 R500",
                     "G03 X10 Y1000 Z0 R500", "G01 X0 Y1000 Z0", "G40", "M30"});
     },
     "100", Ending::ProgramEnd},
    {"OnlyComments", OnlyComments, "100", Ending::ProgramEnd},
    {"TenMegabyteNumber", TenMegabyteNumber, "100", Ending::StepBudget},
    {"TenMegabyteWords", TenMegabyteWords, "100", Ending::ProgramEnd},
};

void PrintTo(const PathologicalCase& c, std::ostream* os) {
  *os << c.name;
}

class PathologicalTest : public ::testing::TestWithParam<PathologicalCase> {};

TEST_P(PathologicalTest, EndsOrIsStoppedByTheBudget) {
  const PathologicalCase& c = GetParam();
  NullCanvas canvas(880, 496);
  BasicControls controls;
  controls.drEdit = c.drEdit;
  SimState s(canvas, controls);
  s.RunMode = true;
  s.MaxSteps = kBudget;
  LoadProgram(s, test::WriteFile(test::ScratchDir() + "/prog.cnc", c.program()));
  LineButtonClick(s);
  RecordProperty("steps", std::to_string(s.StepCount));

  EXPECT_EQ(s.StepBudgetSpent, c.ending == Ending::StepBudget) << "steps " << s.StepCount;
  EXPECT_LE(s.StepCount, kBudget + kStepsAfterBudget);
  EXPECT_EQ(s.RunFault.kind, Fault::None) << FaultMessage(s);
  EXPECT_TRUE(std::isfinite(s.TargetX) && std::isfinite(s.TargetY));
  EXPECT_TRUE(std::isfinite(s.ViewScale) && s.ViewScale > 0);
  EXPECT_TRUE(controls.lineButtonEnabled);
  EXPECT_EQ(controls.fileCaption, "File");
}

INSTANTIATE_TEST_SUITE_P(Programs, PathologicalTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PathologicalCase>& info) {
                           return info.param.name;
                         });

// The loader reads a big file in pieces of 1 MiB: a line end, a comment and a line cut by the
// piece boundary must come out as if the file were read whole.
TEST(PathologicalLoad, PiecesOfABigFileJoinSeamlessly) {
  constexpr size_t kPiece = size_t{1} << 20;
  // One comment line that fills the file up to `at` bytes before the boundary, then `tail`.
  auto program = [&](size_t at, const std::string& tail) {
    std::string text = ";" + std::string(kPiece - at - 3, 'c') + "\r\n";
    return text + tail;
  };
  struct Seam {
    const char* what;
    std::string text;
    std::vector<std::string> lines;  // the stored lines, file line 2 onwards
  };
  const Seam seams[] = {
      {"line start cut", program(1, "G01X1\r\nG01X2\r\n"), {"G01X1", "G01X2"}},
      {"CR | LF", program(6, "G01X1\r\nG01X2\r\n"), {"G01X1", "G01X2"}},
      {"CR | line", program(6, "G01X1\rG01X2\r\n"), {"G01X1", "G01X2"}},
      {"comment cut", program(8, "G01X1;ab cd\r\nG01X2\r\n"), {"G01X1", "G01X2"}},
      {"line cut", program(4, "g01 x1,5 y2\r\nG01X2\r\n"), {"G01X1.5Y2", "G01X2"}},
      {"Ctrl-Z after the cut", program(3, "G01X1\x1aG01X2\r\n"), {"G01X1"}},
  };
  for (const Seam& seam : seams) {
    NullCanvas canvas;
    BasicControls controls;
    SimState s(canvas, controls);
    LoadProgram(s, test::WriteFile(test::ScratchDir() + "/big.cnc", seam.text));
    ASSERT_EQ(s.ProgramLines.size(), seam.lines.size()) << seam.what;
    for (size_t i = 0; i < seam.lines.size(); ++i) {
      EXPECT_EQ(s.ProgramLines.Line(i), seam.lines[i]) << seam.what;
      EXPECT_EQ(s.ProgramLines.FileLine(i), i + 2) << seam.what;
    }
  }
}

}  // namespace
}  // namespace cnc
