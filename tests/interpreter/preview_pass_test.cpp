// The preview passes on a recording canvas: which G01 blocks draw a line, what G00, G85 and G86
// show, the approach line, and the state a pass leaves. The view is 1 pixel per step from the
// origin, so step (x, y) is pixel (x, 496 - y).
#include "interpreter/preview_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/recording_canvas.h"

namespace cnc {
namespace {

using test::CanvasOp;
using test::RecordingCanvas;

struct Preview {
  RecordingCanvas canvas{880, 496};
  BasicControls controls;
  SimState s{canvas, controls};
  explicit Preview(const std::string& program) {
    size_t begin = 0;
    uint32_t n = 1;
    while (begin < program.size()) {
      size_t end = program.find('\n', begin);
      if (end == std::string::npos) end = program.size();
      s.ProgramLines.Append(program.substr(begin, end - begin), n++);
      begin = end + 1;
    }
    s.ProgramLoaded = true;
    s.ViewScale = 1.0f;
    s.StepsPerUnit = 100;
  }
  std::vector<CanvasOp> Lines() const { return canvas.Only(CanvasOp::kLineTo); }
};

CanvasOp LineTo(int x, int y) {
  return {CanvasOp::kLineTo, x, y};
}

// The colour of the pen when each line was drawn.
std::vector<TColor> LineColors(const RecordingCanvas& canvas) {
  std::vector<TColor> colors;
  TColor pen = clBlack;
  for (const CanvasOp& op : canvas.ops) {
    if (op.kind == CanvasOp::kPenColor) pen = static_cast<TColor>(op.a);
    if (op.kind == CanvasOp::kLineTo) colors.push_back(pen);
  }
  return colors;
}

TEST(PreviewPass, G01IsDrawnWhenTheG01BeforeEndedInTheWork) {
  Preview p("G01X1Y1Z1\nG01X2Y1Z-1\nG01X3Y1Z-1\nG01X4Y1Z1\nG01X5Y1Z1\nG01X6Y1Z0\nG01X7Y1Z0\nM30");
  PreviewPass(p.s, PreviewKind::ContourBeforeRun);
  // The first G01 only moves the pen; X2 follows a G01 above the work; X6 likewise.
  EXPECT_EQ(p.Lines(), (std::vector<CanvasOp>{LineTo(300, 396), LineTo(400, 396), LineTo(700, 396)}));
  EXPECT_EQ(LineColors(p.canvas), (std::vector<TColor>{clBlack, clBlack, clBlack}));
}

// A G00 takes the machine to its end point: the G86 after it is outlined about that point, not
// about where the last G01 ended (here the origin, whose wrap drew long lines across the view).
TEST(PreviewPass, G86AfterAG00IsOutlinedAboutTheG00sEndPoint) {
  Preview p("G00X50Y50Z0\nG86X20Y10D1Z1\nM30");  // pocket 2000 by 1000 steps about (5000, 5000)
  p.s.ViewScale = 0.05f;                          // 20 steps a pixel: the pocket is 100 by 50 pixels
  p.s.ToolRadius = 100;                           // 1 mm
  PreviewPass(p.s, PreviewKind::ContourBeforeRun);
  std::vector<CanvasOp> lines = p.Lines();
  ASSERT_FALSE(lines.empty());
  for (const CanvasOp& op : lines) {
    EXPECT_GE(op.a, 200);  // X 4000 .. 6000 steps
    EXPECT_LE(op.a, 300);
    EXPECT_GE(op.b, 496 - 275);  // Y 4500 .. 5500 steps
    EXPECT_LE(op.b, 496 - 225);
  }
  // The four corners of the outline are all drawn.
  for (CanvasOp corner : {LineTo(200, 271), LineTo(200, 221), LineTo(300, 221), LineTo(300, 271)})
    EXPECT_NE(std::find(lines.begin(), lines.end(), corner), lines.end()) << corner.a << "," << corner.b;
}

TEST(PreviewPass, G01AboveTheWorkDrawsNothing) {
  Preview p("G01X1Y1Z1\nG01X2Y2Z3\nG01X3Y1Z1\nM30");
  PreviewPass(p.s, PreviewKind::ContourBeforeRun);
  EXPECT_TRUE(p.Lines().empty());
}

TEST(PreviewPass, G00NeitherDrawsNorMovesThePen) {
  Preview p("G01X1Y1Z-1\nG01X2Y1Z-1\nG00X4Y4Z5\nG01X3Y1Z-1\nM30");
  PreviewPass(p.s, PreviewKind::ContourBeforeRun);
  EXPECT_EQ(p.Lines(), (std::vector<CanvasOp>{LineTo(200, 396), LineTo(300, 396)}));
  // Between the two lines the pen is not moved: the second starts where the first ended.
  size_t first = 0;
  while (p.canvas.ops[first].kind != CanvasOp::kLineTo)
    ++first;
  for (size_t i = first + 1; p.canvas.ops[i].kind != CanvasOp::kLineTo; ++i)
    EXPECT_NE(p.canvas.ops[i].kind, CanvasOp::kMoveTo);
}

TEST(PreviewPass, CirclePocketIsNotShown) {
  Preview p("G01X1Y1Z-1\nG85R1D1Z1\nM30");
  PreviewPass(p.s, PreviewKind::ContourBeforeRun);
  EXPECT_TRUE(p.Lines().empty());
}

TEST(PreviewPass, RectPocketShowsItsOutlineAtLevelMinusOne) {
  Preview p("G01X2Y2Z1\nG86X2Y1I0D3Z5\nM30");  // centre (200, 200), 200 by 100 steps
  PreviewPass(p.s, PreviewKind::ContourBeforeRun);
  std::vector<CanvasOp> lines = p.Lines();
  ASSERT_FALSE(lines.empty());
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  for (const CanvasOp& op : lines) {
    minX = std::min(minX, op.a), maxX = std::max(maxX, op.a);
    minY = std::min(minY, op.b), maxY = std::max(maxY, op.b);
  }
  EXPECT_EQ(minX, 100);
  EXPECT_EQ(maxX, 300);
  EXPECT_EQ(minY, 496 - 250);
  EXPECT_EQ(maxY, 496 - 150);
  // The walls are drawn in the contour pen (the plunge at P1 may still show the pen before it);
  // the outline returns to the level it started from.
  std::vector<TColor> colors = LineColors(p.canvas);
  const CanvasOp corners[] = {LineTo(100, 246), LineTo(300, 246), LineTo(300, 346)};
  for (const CanvasOp& corner : corners) {
    auto at = std::find(lines.begin(), lines.end(), corner);
    ASSERT_NE(at, lines.end()) << corner.a << "," << corner.b;
    EXPECT_EQ(colors[static_cast<size_t>(at - lines.begin())], clBlack) << corner.a << "," << corner.b;
  }
  EXPECT_EQ(p.s.PosZ, 1);
}

TEST(PreviewPass, KindOneEndsAtTheOrigin) {
  Preview p("G01X1Y1Z-1\nG01X2Y1Z-1");  // no program end: the pass ends at the end of the text
  PreviewPass(p.s, PreviewKind::ContourBeforeRun);
  EXPECT_EQ(p.Lines(), (std::vector<CanvasOp>{LineTo(200, 396)}));
  EXPECT_EQ(p.canvas.ops.back(), (CanvasOp{CanvasOp::kMoveTo, 0, 496}));
  EXPECT_EQ(p.s.PosX, 0);
  EXPECT_EQ(p.s.PosY, 0);
  EXPECT_FALSE(p.s.MainPass);
}

TEST(PreviewPass, KindTwoDrawsTheContourThenTheApproachLine) {
  Preview p("G01X1Y1Z-1\nG01X2Y1Z-1\nM30");
  p.s.FirstCutSaved = true;
  p.s.FirstCutX = 3;
  p.s.FirstCutY = 2;
  p.s.FirstCutZ = -1;
  PreviewPass(p.s, PreviewKind::ContourAndApproach);
  std::vector<CanvasOp> lines = p.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], LineTo(200, 396));        // the contour
  EXPECT_EQ(lines.back(), LineTo(3, 496 - 2));  // the approach line ends at the first cut
  EXPECT_EQ(LineColors(p.canvas).back(), clBlue);
  EXPECT_EQ(p.s.PosX, 0);
  EXPECT_EQ(p.s.PosY, 0);
  EXPECT_EQ(p.s.PosZ, -1);
  EXPECT_EQ(p.s.CutPenColor, clBlue);
  EXPECT_EQ(p.canvas.ops.back(), (CanvasOp{CanvasOp::kMoveTo, 0, 496}));
}

TEST(PreviewPass, NoApproachLineWhenTheMainPassCutNothing) {
  Preview p("G01X1Y1Z1\nM30");
  p.s.FirstCutSaved = false;
  p.s.FirstCutX = 300;  // an earlier run's first cut
  p.s.FirstCutY = 200;
  p.s.FirstCutZ = -1;
  PreviewPass(p.s, PreviewKind::ApproachLineOnly);
  EXPECT_TRUE(p.Lines().empty());
  EXPECT_EQ(p.s.PosX, 0);
  EXPECT_EQ(p.s.PosZ, 0);
  EXPECT_EQ(p.s.CutPenColor, clBlue);
}

TEST(PreviewPass, StoppedKindThreeDrawsNothing) {
  Preview p("G01X1Y1Z-1\nM30");
  p.s.FirstCutSaved = true;
  p.s.FirstCutX = 3;
  p.s.StopRequested = true;
  PreviewPass(p.s, PreviewKind::ApproachLineOnly);
  EXPECT_TRUE(p.Lines().empty());
  EXPECT_EQ(p.s.LineIndex, 0);  // nothing decoded
}

TEST(PreviewPass, WritesNothingToTheLogAndNeverPauses) {
  Preview p("G01X1Y1Z-1\nG02X3Y1I1J0\nG86X2Y1I0D3Z5\nM30");
  p.s.RunMode = false;  // STEP: a main pass would wait after every move
  PreviewPass(p.s, PreviewKind::ContourAndApproach);
  EXPECT_EQ(p.controls.waitCount, 0);
  EXPECT_EQ(p.controls.processCount, 0);
}

}  // namespace
}  // namespace cnc
