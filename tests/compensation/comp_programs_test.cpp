// Whole programs through the decoder, the run's dispatch and the compensated moves (DRAW in RUN
// mode, tool radius 1 mm = 100 steps): the look-ahead with its pending blocks and Done flags as the
// run uses it. Each fixture tests/programs/compensation/<case>.cnc (or faults/<case>.cnc, for the
// two that end with a fault) has beside it <case>.records,
// the records the compensation writes and the targets of the moves it starts ("LineTo:" and the
// first line of "CircleTo "), in order; lines starting with "#" there are notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "comp_scene.h"
#include "state/run_fault.h"
#include "support/run_harness.h"

namespace cnc::test {
namespace {

std::vector<std::string> ExpectedRecords(const std::string& folder, const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(ReadFile(ProgramsDir() + "/" + folder + "/" + name + ".records")))
    if (line.rfind("#", 0) != 0) out.push_back(line);
  return out;
}

std::vector<std::string> CompAndMoveRecords(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& line : log)
    if (CompScene::IsCompRecord(line) || line.rfind("LineTo:", 0) == 0 || line.rfind("CircleTo ", 0) == 0)
      out.push_back(line);
  return out;
}

struct PenPos {
  int x = -1, y = -1, z = -1;
};

// Where the main pass left the machine: its last "PenPos:" record (the closing preview pass
// walks the program again and moves the position).
PenPos LastPenPos(const std::vector<std::string>& log) {
  PenPos p;
  for (const std::string& line : log) {
    if (line.rfind("PenPos:", 0) != 0) continue;
    std::istringstream in(line.substr(7));
    in >> p.x >> p.y >> p.z;
  }
  return p;
}

struct ProgramCase {
  const char* name;
  int endX, endY, endZ;  // the last pen position, within a step; endX < 0: not checked
  Fault fault;
  uint32_t faultLine;                   // file line; in faults/ the opening comment line counts
  const char* folder = "compensation";  // tests/programs/<folder>/<name>.cnc and <name>.records
};

const ProgramCase kProgramCases[] = {
    {.name = "corner_g41", .endX = 500, .endY = 2100, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "corner_g42", .endX = 600, .endY = 1900, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "straight_on_g42", .endX = 1100, .endY = 1900, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "kind4_g41", .endX = 5000, .endY = 2100, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "kind4_g42", .endX = 5000, .endY = 1900, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "arc_no_comp", .endX = 3000, .endY = 3000, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "arc_g41_tangent", .endX = 4000, .endY = 3100, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "arc_g41_right_turn",
     .endX = 3100,
     .endY = 2100,
     .endZ = 0,
     .fault = Fault::None,
     .faultLine = 0},
    {.name = "arc_g42_left_turn",
     .endX = 3100,
     .endY = 3900,
     .endZ = 0,
     .fault = Fault::None,
     .faultLine = 0},
    {.name = "arc_two_clockwise",
     .endX = 4100,
     .endY = 3000,
     .endZ = 0,
     .fault = Fault::None,
     .faultLine = 0},
    {.name = "arc_g02_then_g03", .endX = 3900, .endY = 4000, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "arc_then_m05", .endX = 3000, .endY = 3100, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "reversal_g41", .endX = 1000, .endY = 2100, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "semicircle", .endX = 4000, .endY = 3000, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    // The first arc starts off its offset circle and sweeps too little for one step per turn of
    // the angle: where the machine ends is the stepping's business, not this test's.
    {.name = "large_radius", .endX = -1, .endY = 0, .endZ = 0, .fault = Fault::None, .faultLine = 0},
    {.name = "arc_no_center",
     .endX = 1000,
     .endY = 2000,
     .endZ = 0,
     .fault = Fault::ArcNoCenter,
     .faultLine = 3,
     .folder = "faults"},
    // The straight move into the arc finds the arc impossible; the report names the arc's line.
    {.name = "tool_larger_than_arc",
     .endX = 1100,
     .endY = 2000,
     .endZ = 0,
     .fault = Fault::ToolLargerThanArc,
     .faultLine = 6,
     .folder = "faults"},
};

class CompProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(CompProgramTest, RecordsFinalPositionAndFault) {
  const ProgramCase& c = GetParam();
  RunHarness h;
  h.controls.drEdit = "10";  // tenths of a millimetre: 100 steps
  h.LoadFixture(std::string(c.folder) + "/" + c.name + ".cnc");
  const std::vector<std::string> log = h.Run();

  EXPECT_EQ(CompAndMoveRecords(log), ExpectedRecords(c.folder, c.name));
  EXPECT_EQ(h.s.RunFault.kind, c.fault) << FaultMessage(h.s);
  const bool reachedEnd = std::find(log.begin(), log.end(), "End of Program") != log.end();
  EXPECT_EQ(reachedEnd, c.fault == Fault::None);
  if (c.fault != Fault::None) {
    EXPECT_EQ(h.s.RunFault.fileLine, c.faultLine);
  }
  if (c.endX >= 0) {
    const PenPos end = LastPenPos(log);
    EXPECT_NEAR(end.x, c.endX, 1);
    EXPECT_NEAR(end.y, c.endY, 1);
    EXPECT_EQ(end.z, c.endZ);
  }
  // The run is over and the buttons work again.
  EXPECT_TRUE(h.controls.lineButtonEnabled);
  EXPECT_EQ(h.controls.fileCaption, "File");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CompProgramTest, ::testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every fixture in the folder has its row, so none is kept without being run.
TEST(CompProgramFolder, EveryFixtureHasARow) {
  for (const auto& entry : std::filesystem::directory_iterator(ProgramsDir() + "/compensation")) {
    if (entry.path().extension() != ".cnc") continue;
    const std::string name = entry.path().stem().string();
    const bool listed = std::any_of(
        std::begin(kProgramCases), std::end(kProgramCases),
        [&](const ProgramCase& c) { return name == c.name && std::string(c.folder) == "compensation"; });
    EXPECT_TRUE(listed) << name << ".cnc has no row in kProgramCases";
  }
}

}  // namespace
}  // namespace cnc::test
