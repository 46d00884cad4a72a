// The pre-scan and fit: which geometry enters the box, the fit of the box into the drawing area,
// and the cases where the plain fit would fail (no geometry, a flat box, a margin as large as the
// drawing, an R arc without a centre), which must still give a positive scale and a centred view.
#include "view/fit_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "program/line_source.h"
#include "support/recording_canvas.h"

namespace cnc {
namespace {

struct FitCase {
  const char* name;
  const char* program;  // lines separated by '\n'
  const char* drEdit;
  // The box the scan must collect, worked out by hand (steps), and the fit of that box into
  // 880 x 496 pixels with the margin (the DR_Edit number, at most one pixel short of the size).
  const char* box;
  int32_t originX, originY;
  float scale;
};

const FitCase kCases[] = {
    {.name = "WorkedExample",
     .program = "G00X0Y0\nG01X100Y50\nM30",
     .drEdit = "100",
     .box = "x 0..10000 y 0..5000",
     .originX = -1268,
     .originY = -1040,
     .scale = 0.0702f},
    {.name = "NegativePointsKeepMaximaAtZero",
     .program = "G01X-10Y-5\nG01X-20Y-30",
     .drEdit = "100",
     .box = "x -2000..0 y -3000..0",
     .originX = -4702,
     .originY = -3589,
     .scale = 0.1188f},
    // A chord of 2R: the centre is the chord's middle, radius Round(R), no allowance without G41/G42.
    {.name = "RArcClockwise",
     .program = "G01X0Y0\nG02X20Y0R10",
     .drEdit = "100",
     .box = "x 0..2000 y -1000..1000",
     .originX = -1470,
     .originY = -1393,
     .scale = 0.1782f},
    {.name = "RArcCounterClockwiseSameCircle",
     .program = "G01X0Y0\nG03X20Y0R10",
     .drEdit = "100",
     .box = "x 0..2000 y -1000..1000",
     .originX = -1470,
     .originY = -1393,
     .scale = 0.1782f},
    // Chord at 45 degrees, length R * sqrt(2): the centre lies left of the chord at (0, 1000).
    {.name = "RArcCentreLeftOfChord",
     .program = "G01X0Y0\nG02X10Y10R10",
     .drEdit = "100",
     .box = "x -1000..1000 y 0..2000",
     .originX = -2470,
     .originY = -393,
     .scale = 0.1782f},
    {.name = "IJArc",
     .program = "G01X10Y0\nG02X30Y0I10J0",
     .drEdit = "100",
     .box = "x 1000..3000 y -1000..1000",
     .originX = -470,
     .originY = -1393,
     .scale = 0.1782f},
    {.name = "RectangleCorners",
     .program = "G01X50Y50\nG86X10Y5I0D1Z1",
     .drEdit = "100",
     .box = "x 4500..5500 y 4750..5250",
     .originX = 4373,
     .originY = 4646,
     .scale = 0.701999962f},
    {.name = "InchUnits",
     .program = "G70\nG01X1Y1\nG01X2Y2",
     .drEdit = "100",
     .box = "x 39..78 y 39..78",
     .originX = 10,
     .originY = 31,
     .scale = 9.138461113f},
    {.name = "NoGeometryFitsAboutTheOrigin",
     .program = "M03\nM30",
     .drEdit = "100",
     .box = "x 0..0 y 0..0",
     .originX = -1,
     .originY = 0,
     .scale = 356.4f},
    {.name = "ZeroExtentAxisCountsAsOneStep",
     .program = "G01X10Y0\nG01X10Y50",
     .drEdit = "100",
     .box = "x 1000..1000 y 0..5000",
     .originX = -5173,
     .originY = -982,
     .scale = 0.07128f},
    {.name = "MarginAboveTheHeightLeavesOnePixel",
     .program = "G00X0Y0\nG01X100Y50",
     .drEdit = "1000",
     .box = "x 0..10000 y 0..5000",
     .originX = -2438889,
     .originY = -1377778,
     .scale = 0.00018f},
    // The chord (10000) is longer than 2R: the circle is centred on the chord's middle.
    {.name = "RArcWithoutCentre",
     .program = "G01X0Y0\nG02X100Y0R10",
     .drEdit = "100",
     .box = "x 0..6000 y -1000..1000",
     .originX = -761,
     .originY = -2120,
     .scale = 0.117f},
    {.name = "CirclePocketWidensByR",
     .program = "G01X50Y50\nG85R10D1Z1",
     .drEdit = "100",
     .box = "x 4000..6000 y 4000..6000",
     .originX = 2530,
     .originY = 3607,
     .scale = 0.1782f},
    // Under G41 the arc's circle grows by the tool radius (DR_Edit 100 = 1000 steps); after G40 not.
    {.name = "AllowanceUnderCompensation",
     .program = "G41\nG01X0Y0\nG02X20Y0R10\nG40\nG03X40Y0R10",
     .drEdit = "100",
     .box = "x -1000..4000 y -2000..2000",
     .originX = -3435,
     .originY = -2786,
     .scale = 0.0891f},
    // M06T4: the run's radius becomes 400 / 2 = 200 steps, and so does the allowance.
    {.name = "AllowanceFollowsToolChange",
     .program = "G41\nM06T4\nG01X0Y0\nG02X20Y0R10",
     .drEdit = "100",
     .box = "x -200..2200 y -1200..1200",
     .originX = -1964,
     .originY = -1671,
     .scale = 0.14850001f},
};

void LoadLines(SimState& s, const std::string& program) {
  s.ProgramLines.Clear();
  size_t begin = 0;
  uint32_t fileLine = 1;
  while (begin <= program.size()) {
    size_t end = program.find('\n', begin);
    if (end == std::string::npos) end = program.size();
    s.ProgramLines.Append(program.substr(begin, end - begin), fileLine++);
    begin = end + 1;
  }
  s.ProgramLoaded = true;
}

class FitViewTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitViewTest, FitsTheBoxCentred) {
  const FitCase& c = GetParam();
  NullCanvas canvas(880, 496);
  BasicControls controls;
  controls.drEdit = c.drEdit;
  SimState s(canvas, controls);
  LoadLines(s, c.program);
  FitView(s);
  SCOPED_TRACE(c.box);
  EXPECT_EQ(s.ViewOriginX, c.originX);
  EXPECT_EQ(s.ViewOriginY, c.originY);
  EXPECT_EQ(s.ViewScale, c.scale);
  EXPECT_TRUE(std::isfinite(s.ViewScale) && s.ViewScale > 0);
}

INSTANTIATE_TEST_SUITE_P(Boxes, FitViewTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FitView, WorkedExampleLandsOnTheStatedPixels) {
  NullCanvas canvas(880, 496);
  BasicControls controls;
  SimState s(canvas, controls);
  LoadLines(s, "G00X0Y0\nG01X100Y50\nM30");
  FitView(s);
  auto column = [&](int32_t x) {
    return std::nearbyint((x - s.ViewOriginX) * static_cast<long double>(s.ViewScale));
  };
  auto row = [&](int32_t y) {
    return 496 - std::nearbyint((y - s.ViewOriginY) * static_cast<long double>(s.ViewScale));
  };
  EXPECT_EQ(column(0), 89);
  EXPECT_EQ(column(10000), 791);
  EXPECT_EQ(row(0), 423);
  EXPECT_EQ(row(5000), 72);
}

TEST(FitView, LeavesTheRawRadiusAndMarginAndTheProgramsUnits) {
  NullCanvas canvas(880, 496);
  BasicControls controls;
  controls.drEdit = "37";
  SimState s(canvas, controls);
  s.StepsPerUnit = 39;  // what an earlier G70 program left
  LoadLines(s, "G01X10Y10\nG70\nG01X1Y1\nM30\nM05\nG71");
  FitView(s);
  EXPECT_EQ(s.ToolRadius, 37);
  EXPECT_EQ(s.CompOffset, 37);
  EXPECT_EQ(
      s.StepsPerUnit,
      39);  // the scan starts metric; the program's G70 counts, a G71 two lines after M30 is never decoded
  EXPECT_FALSE(s.MainPass);
}

// The allowance depends on the program and DR_Edit only, never on what an earlier run left in
// CompOffset: a program fits the same way on every run.
TEST(FitView, SameProgramFitsTheSameWayOnEveryRun) {
  NullCanvas canvas(880, 496);
  BasicControls controls;
  SimState s(canvas, controls);
  LoadLines(s, "G42\nG01X0Y0\nG02X20Y0R10\nG03X0Y0R10\nM30");
  FitView(s);
  const int32_t x = s.ViewOriginX, y = s.ViewOriginY;
  const float scale = s.ViewScale;
  for (int32_t leftOver : {0, -1000, 1000, 123456}) {
    s.CompOffset = leftOver;
    FitView(s);
    EXPECT_EQ(s.ViewOriginX, x);
    EXPECT_EQ(s.ViewOriginY, y);
    EXPECT_EQ(s.ViewScale, scale);
  }
}

TEST(FitView, TinyOrEmptyDrawingAreaStillGivesAPositiveScale) {
  for (int size : {0, 1, 2}) {
    NullCanvas canvas(size, size);
    BasicControls controls;
    SimState s(canvas, controls);
    LoadLines(s, "G01X0Y0\nG01X100Y50");
    FitView(s);
    EXPECT_TRUE(std::isfinite(s.ViewScale) && s.ViewScale > 0) << size;
  }
}

TEST(FitView, HugeWordsKeepTheFitFinite) {
  NullCanvas canvas(880, 496);
  BasicControls controls;
  SimState s(canvas, controls);
  LoadLines(s,
            "G91\nG01X9999999999Y-9999999999\nG01X9999999999Y-9999999999\nG02X1R99999999999999999999\n"
            "G03I99999999999999999999999999999999999999999999J1\nG86X99999999999Y1I45");
  FitView(s);
  EXPECT_TRUE(std::isfinite(s.ViewScale) && s.ViewScale > 0);
}

TEST(FitView, StopsAtTheProgramEndAndLeavesItPending) {
  NullCanvas canvas(880, 496);
  BasicControls controls;
  SimState s(canvas, controls);
  LoadLines(s, "G01X10Y10\nG01X20Y5\nM30\nG01X500Y500");
  FitView(s);
  EXPECT_TRUE(IsCode(s.CurBlock.Code, 'M', 30));
  EXPECT_FALSE(IsDone(s.CurBlock.Code));
  EXPECT_TRUE(IsDone(s.PrevBlock.Code));
  // The G01 after M30 is not part of the box.
  NullCanvas canvas2(880, 496);
  SimState t(canvas2, controls);
  LoadLines(t, "G01X10Y10\nG01X20Y5");
  FitView(t);
  EXPECT_EQ(s.ViewOriginX, t.ViewOriginX);
  EXPECT_EQ(s.ViewOriginY, t.ViewOriginY);
  EXPECT_EQ(s.ViewScale, t.ViewScale);
}

}  // namespace
}  // namespace cnc
