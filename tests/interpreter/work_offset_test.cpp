// The work offset (decoded end points, the "auto" pre-scan, typed values), the range warning, and
// the machining time and lengths of whole runs whose figures are worked out by hand.
#include "interpreter/work_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "program/block_decoder.h"
#include "state/pass_reset.h"
#include "support/run_harness.h"
#include "view/run_account.h"

namespace cnc {
namespace {

using test::RunHarness;

// The centred square: its zero is the middle of the part, 100 by 60 mm, a 5 mm tool.
const std::string kCentredSquare =
    "G71\r\nG90\r\nM06T5\r\nG00X-50Y-30Z2\r\nG01X-50Y-30Z-1\r\nF100\r\nG01X50Y-30Z-1\r\nG01X50Y30Z-1\r\n"
    "G01X-50Y30Z-1\r\nG01X-50Y-30Z-1\r\nG00X-50Y-30Z10\r\nM30\r\n";

struct DecodeCase {
  const char* program;  // lines separated by '\n'; the last one is looked at
  WorkOffset offset;
  float x, y;  // steps
  int32_t z;
};

TEST(WorkOffset, IsAddedToAbsoluteEndPointsOnly) {
  const DecodeCase cases[] = {
      {"G71\nG01X10Y20Z-1", {5, -3}, 1500, 1700, -1},           // absolute: shifted, Z not
      {"G71\nG01X10Y20Z-1", {0.125, 0}, 1012, 2000, -1},        // Round(12.5) = 12: halves to even
      {"G71\nG01X10Y20\nG91\nG01X1Y1", {5, 5}, 1600, 2600, 0},  // relative: the word is not shifted
      {"G71\nG01X10Y20\nG86X20Y10", {5, 5}, 2000, 1000, 0},     // pocket sizes stay sizes
      {"G70\nG01X1Y2", {1, 1}, 78, 117, 0},                     // inches: 39 steps a unit
      {"G71\nG01Z-2", {7, 8}, 700, 800, -2},                    // a missing word is 0, shifted too
  };
  for (const DecodeCase& c : cases) {
    test::RecordingCanvas canvas;
    BasicControls controls;
    SimState s(canvas, controls);
    std::string program = c.program;
    uint32_t n = 1;
    for (size_t b = 0; b <= program.size();) {
      size_t e = program.find('\n', b);
      if (e == std::string::npos) e = program.size();
      s.ProgramLines.Append(program.substr(b, e - b), n++);
      b = e + 1;
    }
    ResetRun(s);
    s.Offset = c.offset;
    for (uint32_t i = 1; i < n; ++i) DecodeNextBlock(s);
    EXPECT_EQ(s.NextBlock.X, c.x) << c.program;
    EXPECT_EQ(s.NextBlock.Y, c.y) << c.program;
    EXPECT_EQ(s.NextBlock.Z, c.z) << c.program;
  }
}

TEST(WorkOffset, ParsesTypedValues) {
  EXPECT_EQ(ParseOffsetValue("12.5"), 12.5);
  EXPECT_EQ(ParseOffsetValue("12,5"), 12.5);
  EXPECT_EQ(ParseOffsetValue("-3"), -3.0);
  EXPECT_EQ(ParseOffsetValue("+3"), 3.0);
  for (const char* bad : {"", "abc", "1e3", "1 ", " 1", "++1", "2000000", "nan", "inf", "1.2.3"})
    EXPECT_FALSE(ParseOffsetValue(bad).has_value()) << bad;
}

struct AutoCase {
  std::string program;
  const char* radius;  // DR_Edit, tenths of a unit
  double x, y;
  bool wideX, wideY;
};

TEST(WorkOffset, AutoFindsTheSmallestWholeUnitOffset) {
  const AutoCase cases[] = {
      // The square reaches -50, -30 and the tool 2.5 mm further: 52.5, 32.5 round up to 53, 33.
      {kCentredSquare, "100", 53, 33, false, false},
      // Already in range with its 1 mm tool: not moved.
      {"G71\r\nG00X10Y10Z2\r\nG01X20Y20Z-1\r\nM30\r\n", "10", 0, 0, false, false},
      // The tool's edge only: X 0.5 with a 1 mm radius needs 0.5 mm, so 1 unit; Y fits.
      {"G71\r\nG00X0.5Y5Z2\r\nG01X20Y20Z-1\r\nM30\r\n", "10", 1, 0, false, false},
      // Under G41 the tool centre runs 1 mm left of a path along Y = 1: centre at Y 2, tool 1 more.
      {"G71\r\nG41\r\nG00X10Y1Z2\r\nG01X30Y1Z-1\r\nG01X40Y1Z-1\r\nG40\r\nM30\r\n", "10", 0, 0, false, false},
      // 800 mm wide on X: no offset puts it in the 655.35 mm range.
      {"G71\r\nG00X-400Y5Z2\r\nG01X400Y5Z-1\r\nM30\r\n", "10", 0, 0, true, false},
      // 500 mm wide, in range as it stands: not moved, and not too wide, although the measuring
      // run's first place for the origin (the middle of the range) would push it past the top.
      {"G71\r\nG00X10Y5Z2\r\nG01X510Y5Z-1\r\nG01X10Y5Z-1\r\nM30\r\n", "10", 0, 0, false, false},
      // 500 mm wide from X -100 and 400 mm tall from Y -50, back and forth: 101 and 51 units.
      {"G71\r\nG00X-100Y-50Z2\r\nG01X400Y350Z-1\r\nG01X-100Y-50Z-1\r\nG01X400Y350Z-1\r\nM30\r\n", "10",
       101, 51, false, false},
      // Under G70 (a range of 1680 inches): 1500 inches wide from X -100, the tool's 0.1 inch
      // beyond: 101 units; Y from -2: 3.
      {"G70\r\nG00X-100Y-2Z1\r\nG01X1400Y14Z-1\r\nG01X-100Y-2Z-1\r\nM30\r\n", "1", 101, 3, false, false},
  };
  for (const AutoCase& c : cases) {
    RunHarness h;
    h.LoadText(c.program);
    RunSetup setup;
    setup.radiusText = c.radius;
    AutoOffset a = FindAutoOffset(h.s, setup);
    EXPECT_EQ(a.offset.x, c.x) << c.program;
    EXPECT_EQ(a.offset.y, c.y) << c.program;
    EXPECT_EQ(a.tooWideX, c.wideX) << c.program;
    EXPECT_EQ(a.tooWideY, c.wideY) << c.program;
    EXPECT_EQ(h.s.ProgramLines.size(), static_cast<size_t>(std::count(c.program.begin(), c.program.end(), '\r')))
        << "the program text is handed back";
  }
}

TEST(RangeWarning, NamesTheFirstLineThatWrapsOncePerRun) {
  RunHarness h;
  h.LoadText(kCentredSquare);
  h.Run();
  size_t range = 0;
  for (const RunWarning& w : h.s.Account.warnings) {
    if (!w.drawing) continue;
    ++range;
    EXPECT_EQ(w.fileLine, 4u);
    EXPECT_EQ(w.text,
              "line 4 (G00X-50Y-30Z2): the move leaves the machine's range (X below 0); positions wrap. "
              "A work offset (\"auto\") places the program.");
  }
  EXPECT_EQ(range, 1u);
}

TEST(RangeWarning, AutoOffsetPlacesTheSquareInRange) {
  RunHarness h;
  h.LoadText(kCentredSquare);
  h.s.Offset = FindAutoOffset(h.s, RunSetup{}).offset;
  std::vector<std::string> log = h.Run();
  // Only the feed move of line 5, before the F, is left to warn about.
  ASSERT_EQ(h.s.Account.warnings.size(), 1u);
  EXPECT_FALSE(h.s.Account.warnings[0].drawing);
  EXPECT_FALSE(h.s.Account.wrappedX || h.s.Account.wrappedY);
  // The cut runs from (3, 3) to (103, 63) mm.
  UnitBox e = CentreExtents(h.s);
  EXPECT_DOUBLE_EQ(e.xLo, 0);
  EXPECT_DOUBLE_EQ(e.xHi, 103);
  EXPECT_DOUBLE_EQ(e.yHi, 63);
  bool sawCorner = false;
  for (const std::string& line : log) sawCorner = sawCorner || line == "PenPos:   10300  6300  -1";
  EXPECT_TRUE(sawCorner) << ::testing::PrintToString(log);
}

struct TimeCase {
  const char* name;
  std::string program;
  double seconds;  // worked out by hand
  double cut, rapid;  // program units
};

TEST(MachiningTime, MatchesTheArithmeticByHand) {
  const TimeCase cases[] = {
      // 100 mm at F100: one minute. The approach from (0, 0, 10) to (0, 0, 0) is 10 mm at 3000.
      {"one cut", "G71\r\nF100\r\nG00X0Y0Z0\r\nG01X100Y0Z0\r\nM30\r\n", 60 + 0.2, 100, 10},
      // Rapid 300 mm along X from (0, 0, 10): sqrt(300^2) at 3000 mm/min is 6 s.
      {"rapid only", "G71\r\nG00X300Y0Z10\r\nM30\r\n", 6, 0, 300},
      // A half circle of radius 50 mm at F200: 50 pi mm in 0.785 min = 47.12 s; 1 mm down first.
      {"arc", "G71\r\nF200\r\nG00X0Y0Z0\r\nG01X0Y0Z-1\r\nG02X100Y0Z-1R50\r\nM30\r\n",
       0.2 + 0.3 + 50 * M_PI / 200 * 60, 1 + 50 * M_PI, 10},
      // Inches: 10 in at F10 a minute; the rapid 3000 mm/min is 118.11 in/min: 10 in in 5.08 s.
      {"inches", "G70\r\nF10\r\nG00X0Y0Z0\r\nG01X10Y0Z0\r\nM30\r\n", 60 + 10 / (3000 / 25.4) * 60, 10, 10},
  };
  for (const TimeCase& c : cases) {
    RunHarness h;
    h.LoadText(c.program);
    h.Run();
    std::optional<long double> t = MachiningSeconds(h.s);
    ASSERT_TRUE(t.has_value()) << c.name;
    EXPECT_NEAR(static_cast<double>(*t), c.seconds, 0.05) << c.name;
    EXPECT_NEAR(static_cast<double>(h.s.Account.cutLength), c.cut, 0.02) << c.name;
    EXPECT_NEAR(static_cast<double>(h.s.Account.rapidLength), c.rapid, 0.02) << c.name;
  }
}

TEST(MachiningTime, AFeedMoveWithoutFMakesItUnknownAndNamesTheLine) {
  for (const char* program : {"G71\r\nG00X0Y0Z0\r\nG01X10Y0Z0\r\nM30\r\n", "G71\r\nF0\r\nG01X10Y0Z0\r\nM30\r\n"}) {
    RunHarness h;
    h.LoadText(program);
    h.Run();
    EXPECT_FALSE(MachiningSeconds(h.s).has_value()) << program;
    EXPECT_EQ(MachiningTimeText(h.s), "unknown");
    ASSERT_EQ(h.s.Account.warnings.size(), 1u) << program;
    EXPECT_NE(h.s.Account.warnings[0].text.find("G01X10Y0Z0): a feed move without a feed rate"), std::string::npos)
        << h.s.Account.warnings[0].text;
  }
}

TEST(MachiningTime, IsToldInMinutesAndSeconds) {
  RunHarness h;
  h.LoadText("G71\r\nF10\r\nG00X0Y0Z0\r\nG01X126Y0Z0\r\nM30\r\n");  // 12.6 min + 0.2 s: 12 min 36 s
  h.Run();
  EXPECT_EQ(MachiningTimeText(h.s), "about 12 min 36 s");
  EXPECT_EQ(MachiningSecondsField(h.s), "756.2");
}

}  // namespace
}  // namespace cnc
