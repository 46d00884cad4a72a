// Each stored line is parsed once and its words kept for the other walks of a DRAW and for later
// DRAWs. What must never happen: a loaded program drawn with the words of the one before, a
// "G4?" line kept as the compensation chosen at the first DRAW, a second DRAW that differs from
// the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_harness.h"

namespace cnc::test {
namespace {

// The log without its title line (which names the scratch copy's path) and the canvas's operations.
struct Outcome {
  std::vector<std::string> log;
  std::vector<CanvasOp> ops;
  bool operator==(const Outcome&) const = default;
};

Outcome Draw(RunHarness& h) {
  h.canvas.ops.clear();
  std::vector<std::string> log = h.Run();
  EXPECT_NE(h.s.Decoded.Find(3, h.s.ProgramLines.Changes()), nullptr) << "line 4 was not kept: the test does not reach the memo";
  if (!log.empty()) log.erase(log.begin());
  return {log, h.canvas.ops};
}

// The same program drawn in a state that has never seen another.
Outcome Fresh(const std::string& text, int comboIndex) {
  RunHarness h;
  h.controls.comboIndex = comboIndex;
  h.LoadText(text);
  return Draw(h);
}

constexpr const char* kSquare =
    "G71\r\nG90\r\nF200\r\nG01 X10.0 Y10.0 Z-1\r\nG01 X30.0 Y10.0 Z-1\r\nG01 X30.0 Y25.0 Z-1\r\n"
    "G00 X0.0 Y0.0 Z10\r\nM30\r\n";
// As many lines, other numbers and another unit.
constexpr const char* kOther =
    "G70\r\nG91\r\nF100\r\nG01 X2.00 Y1.00 Z-1\r\nG01 X1.50 Y-0.50 Z0\r\nG01 X-3.00 Y2.00 Z0\r\n"
    "G00 X0.0 Y0.0 Z10\r\nM30\r\n";
constexpr const char* kPlaceholder =
    "G71\r\nG90\r\nF200\r\nG00 X5.00 Y5.00 Z5\r\nG01 X5.00 Y5.00 Z-1\r\nG4?\r\nG01 X40.00 Y5.00 Z-1\r\n"
    "G01 X40.00 Y30.00 Z-1\r\nG40\r\nG00 X0.00 Y0.00 Z10\r\nM30\r\n";

TEST(DecodeMemo, ALoadedProgramIsDrawnWithItsOwnWords) {
  RunHarness h;
  h.LoadText(kSquare);
  const Outcome square = Draw(h);
  EXPECT_EQ(square, Fresh(kSquare, 1));
  h.LoadText(kOther);
  EXPECT_EQ(Draw(h), Fresh(kOther, 1));
}

TEST(DecodeMemo, ASecondDrawIsTheFirstAgain) {
  RunHarness h;
  h.LoadText(kSquare);
  const Outcome first = Draw(h);
  EXPECT_EQ(Draw(h), first);
}

// The selector is read whenever the line is reached: a change between two DRAWs counts.
TEST(DecodeMemo, ThePlaceholderFollowsTheSelectorAtEveryDraw) {
  RunHarness h;
  h.LoadText(kPlaceholder);
  h.controls.comboIndex = 0;  // G41
  EXPECT_EQ(Draw(h), Fresh(kPlaceholder, 0));
  h.controls.comboIndex = 2;  // G42
  const Outcome right = Draw(h);
  EXPECT_EQ(right, Fresh(kPlaceholder, 2));
  EXPECT_NE(right, Fresh(kPlaceholder, 0));
}

}  // namespace
}  // namespace cnc::test
