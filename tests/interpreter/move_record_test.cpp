// The record of the main pass's moves: filed under the block that made them (a straight move
// deferred under compensation under its own line, not the next one), continuous from move to
// move, arcs with their circle, and no change to the log when a record is attached.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "state/move_record.h"
#include "support/run_harness.h"

namespace cnc::test {
namespace {

// File lines 1 to 10 (CR LF ends, as program files have them). Line 5 is the first move after G41: the run defers it to the next G block.
constexpr char kCompensated[] =
    "G71\r\n"
    "G00X0Y0Z5\r\n"
    "G01X0Y0Z-1\r\n"
    "G41\r\n"
    "G01X10Y0Z-1\r\n"
    "G01X10Y10Z-1\r\n"
    "G02X20Y20Z-1I10J0\r\n"
    "G40\r\n"
    "G00X0Y0Z5\r\n"
    "M02\r\n";

TEST(MoveRecord, MovesAreFiledUnderTheirBlocksAndJoinUp) {
  RunHarness h;
  h.controls.drEdit = "10";  // a 1 mm tool radius
  h.LoadText(kCompensated);
  MoveRecord record;
  h.s.Moves = &record;
  h.Run();
  ASSERT_FALSE(record.empty());
  std::set<uint32_t> lines;
  for (size_t i = 0; i < record.size(); ++i) {
    const RecordedMove& m = record.Move(i);
    lines.insert(m.fileLine);
    if (i > 0) {
      EXPECT_LE(record.Move(i - 1).fileLine, m.fileLine) << "move " << i;
      EXPECT_EQ(record.Move(i - 1).x1, m.x0) << "move " << i;
      EXPECT_EQ(record.Move(i - 1).y1, m.y0) << "move " << i;
      EXPECT_EQ(record.Move(i - 1).z1, m.z0) << "move " << i;
    }
  }
  EXPECT_EQ(lines, (std::set<uint32_t>{2, 3, 5, 6, 7, 9}));
  // The deferred move of line 5 runs along X at depth, not up the Y side of line 6.
  const std::vector<size_t> five = record.MovesOfLine(5);
  ASSERT_FALSE(five.empty());
  EXPECT_TRUE(record.Move(five.front()).Cut());
  EXPECT_GT(record.Move(five.back()).x1, record.Move(five.front()).x0);
  EXPECT_TRUE(record.MovesOfLine(4).empty());  // G41 moves nothing
  EXPECT_FALSE(record.Move(record.MovesOfLine(2).back()).Cut());  // travel above the work
  // A rapid that leaves the depth cuts on its way up: it counts as a cut.
  EXPECT_TRUE(record.Move(record.MovesOfLine(9).back()).Cut());
  // The end of the main pass is where line 9 leaves the tool.
  EXPECT_EQ(record.Move(record.size() - 1).z1, 5);
}

TEST(MoveRecord, ARestartedRecordHoldsOnlyTheNextRunsMoves) {
  // The window keeps the record's memory from one DRAW to the next: the second run's record must be
  // the one a fresh record gets, arcs and lines' look-ups included, after a run of more moves.
  RunHarness fresh;
  fresh.controls.drEdit = "10";
  fresh.LoadText(kCompensated);
  MoveRecord want;
  fresh.s.Moves = &want;
  fresh.Run();

  RunHarness h;
  h.controls.drEdit = "10";
  // Arcs on another circle at every move the second run makes: one left behind would be found.
  std::string arcs = "G71\r\nG00X0Y0Z-1\r\n";
  for (int k = 0; k < 8; ++k) arcs += "G02X20Y0Z-1I10J0\r\nG02X0Y0Z-1I-10J0\r\n";
  h.LoadText(arcs + "M02\r\n");
  MoveRecord record;
  h.s.Moves = &record;
  h.Run();
  ASSERT_GT(record.size(), want.size());
  record.Restart();
  EXPECT_TRUE(record.empty());
  h.LoadText(kCompensated);
  h.Run();
  ASSERT_EQ(record.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const RecordedMove &a = record.Move(i), &b = want.Move(i);
    EXPECT_EQ(std::tie(a.fileLine, a.x0, a.y0, a.z0, a.x1, a.y1, a.z1, a.flags),
              std::tie(b.fileLine, b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, b.flags))
        << "move " << i;
    const RecordedArc *arc = record.ArcOf(i), *wantArc = want.ArcOf(i);
    ASSERT_EQ(arc != nullptr, wantArc != nullptr) << "move " << i;
    if (arc != nullptr) {
      EXPECT_EQ(std::tie(arc->cx, arc->cy, arc->radius), std::tie(wantArc->cx, wantArc->cy, wantArc->radius))
          << "move " << i;
    }
  }
  for (uint32_t line = 1; line <= 10; ++line) EXPECT_EQ(record.MovesOfLine(line), want.MovesOfLine(line)) << line;
}

TEST(MoveRecord, AnArcKeepsItsCircleAndItsPathStaysOnIt) {
  RunHarness h;
  h.LoadText("G71\r\nG00X0Y0Z5\r\nG01X0Y0Z-1\r\nG02X20Y0Z-1I10J0\r\nG00X0Y0Z5\r\nM02\r\n");
  MoveRecord record;
  h.s.Moves = &record;
  h.Run();
  const std::vector<size_t> arc = record.MovesOfLine(4);
  ASSERT_EQ(arc.size(), 1u);
  const RecordedMove& m = record.Move(arc[0]);
  ASSERT_TRUE(m.IsArc());
  EXPECT_TRUE(m.Clockwise());
  const RecordedArc* c = record.ArcOf(arc[0]);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->cx, 1000);
  EXPECT_EQ(c->cy, 0);
  EXPECT_EQ(c->radius, 1000);
  std::vector<PathPoint> path;
  record.Path(arc[0], 20, path);
  ASSERT_GT(path.size(), 50u);
  for (const PathPoint& p : path)
    EXPECT_NEAR(std::hypot(p.x - c->cx, p.y - c->cy), c->radius, 2.0);
  // Clockwise from (0, 0) about (10, 0) passes over the top: Y above the centre half way.
  EXPECT_GT(path[path.size() / 2].y, 900);
  EXPECT_EQ(record.ArcOf(record.MovesOfLine(3).front()), nullptr);
}

TEST(MoveRecord, AttachingARecordLeavesTheLogAsItWas) {
  RunHarness plain, recorded;
  plain.LoadText(kCompensated);
  recorded.LoadText(kCompensated);
  MoveRecord record;
  recorded.s.Moves = &record;
  std::vector<std::string> a = plain.Run(), b = recorded.Run();
  ASSERT_GT(a.size(), 1u);
  EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.end()), std::vector<std::string>(b.begin() + 1, b.end()));
  EXPECT_EQ(plain.s.StepCount, recorded.s.StepCount);
}

}  // namespace
}  // namespace cnc::test
