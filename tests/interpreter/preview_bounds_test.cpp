// The preview of a long program is bounded like the main pass: its lines count against the step
// budget, and it handles input once a frame, so STOP ends it long before its end.
#include <gtest/gtest.h>

#include <string>

#include "support/recording_canvas.h"
#include "support/run_harness.h"

namespace cnc::test {
namespace {

// Many G01 lines to and fro, all in the work: the preview draws each as a line across the drawing.
std::string ManyLines(int n) {
  std::string text = "G71\r\nG00X0Y0Z2\r\nG01X0Y0Z-1\r\n";
  for (int i = 0; i < n; ++i)
    text += i % 2 == 0 ? "G01X0.5Y0.25Z-1\r\n" : "G01X0Y0Z-1\r\n";
  return text + "M30\r\n";
}

size_t LinesDrawn(const RecordingCanvas& canvas) {
  return canvas.Only(CanvasOp::kLineTo).size();
}

TEST(PreviewBounds, TheStepBudgetCountsThePreviewsLines) {
  struct Case {
    uint64_t budget;
    bool spent;
  } cases[] = {{100, true}, {3000, true}, {0, false}};
  for (const Case& c : cases) {
    RunHarness h;
    h.LoadText(ManyLines(2000));
    h.s.MaxSteps = c.budget;
    h.Run();
    EXPECT_EQ(h.s.StepBudgetSpent, c.spent) << c.budget;
    if (c.budget == 100) {
      EXPECT_LE(LinesDrawn(h.canvas), 100u + 2) << "the preview drew past the budget";
      EXPECT_EQ(h.s.BlockCount, 0u) << "the budget was spent before the main pass";
    }
  }
}

TEST(PreviewBounds, StopEndsThePreviewAtTheNextFrame) {
  RunHarness h;
  h.LoadText(ManyLines(400000));
  // The user clicks STOP as soon as the window gets to handle input.
  h.controls.onProcessMessages = [&h] { h.s.StopRequested = true; };
  h.Run();
  EXPECT_GE(h.controls.processCount, 1);
  EXPECT_LT(LinesDrawn(h.canvas), 400000u) << "the preview ran to its end";
  EXPECT_EQ(h.s.BlockCount, 0u) << "the main pass ran after STOP";
  EXPECT_EQ(h.s.StepCount, 0u);
}

}  // namespace
}  // namespace cnc::test
