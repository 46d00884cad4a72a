// The fault report names the program line of the block being executed.
#include <gtest/gtest.h>

#include "state/run_fault.h"

namespace cnc {
namespace {

TEST(RunFault, FirstFaultKeepsCurBlocksLineAndStopsTheRun) {
  NullCanvas canvas;
  BasicControls controls;
  SimState s(canvas, controls);
  s.ProgramLines.Append("G01X10", 3);
  s.ProgramLines.Append("G02X20R1", 5);
  s.ProgramLines.Append("M30", 6);
  s.LineIndex = 3;  // CurBlock holds the second line
  RaiseFault(s, Fault::ArcNoCenter);
  RaiseFault(s, Fault::ToolLargerThanArc);  // a later fault does not replace the first
  EXPECT_TRUE(s.StopRequested);
  EXPECT_EQ(s.RunFault.kind, Fault::ArcNoCenter);
  EXPECT_EQ(s.RunFault.fileLine, 5u);
  EXPECT_EQ(FaultMessage(s),
            "line 5 (G02X20R1): the radius is too small for the chord: the arc has no centre");
}

TEST(RunFault, PastTheEndNamesTheProgramEnd) {
  NullCanvas canvas;
  BasicControls controls;
  SimState s(canvas, controls);
  s.LineIndex = 7;
  RaiseFault(s, Fault::PocketNoInfeed);
  EXPECT_EQ(FaultMessage(s), "at the end of the program: the pocket has no infeeds (D word missing or 0)");
}

}  // namespace
}  // namespace cnc
