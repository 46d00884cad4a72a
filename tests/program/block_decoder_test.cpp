// Decoding program lines into the look-ahead: codes, units and relative mode at decode time,
// end points in whole steps, and the direction of straight moves.
#include "program/block_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numeric/real.h"

namespace cnc {
namespace {

constexpr BlockCode Code(char letter, int number) {
  return static_cast<BlockCode>(static_cast<unsigned char>(letter) << 8 | number);
}

class BlockDecoder : public ::testing::Test {
 protected:
  // Metric, absolute, at the start of a pass over the given lines.
  void Program(const std::vector<std::string>& lines) {
    s_.ProgramLines.Clear();
    s_.LineIndex = 0;
    uint32_t n = 1;
    for (const std::string& line : lines)
      s_.ProgramLines.Append(line, n++);
    s_.StepsPerUnit = 100;
  }
  void DecodeAll(int times) {
    for (int i = 0; i < times; ++i)
      DecodeNextBlock(s_);
  }

  NullCanvas canvas_;
  BasicControls controls_;
  SimState s_{canvas_, controls_};
};

TEST_F(BlockDecoder, DecodesEachKindOfLine) {
  const float kOld = 0;  // the slot's old values: those of the G01 at 0, 0, 0 before it
  struct Case {
    const char* line;
    BlockCode code;
    float x, y;
    int32_t z;
    float angle;
  };
  const Case cases[] = {
      {"G01X10Y10", Code('G', 1), 1000, 1000, 0, Store(kPi / 4)},
      {"G01Z-1.5", Code('G', 1), 0, 0, -2, 0},
      {"G01X0.125", Code('G', 1), 12, 0, 0, 0},
      {"G01X0.135", Code('G', 1), 14, 0, 0, 0},
      {"G02X10Y0I5J0", Code('G', 2), 1000, 0, 0, kOld},
      {"F200", Code('F', 200), kOld, kOld, 0, 0},
      {"M06T6", Code('M', 6), kOld, kOld, 0, 0},
      {"X10Y20", Code('X', 10), kOld, kOld, 0, 0},
      {"G256X1", Code('G', 0), 100, 0, 0, 0},
      {"M30", Code('M', 30), kOld, kOld, 0, 0},
      {"M286", Code('M', 30), kOld, kOld, 0, 0},
      {"N10G01X5", Code('N', 10), kOld, kOld, 0, 0},
      {"G-1X5", Code('G', 255), kOld, kOld, 0, 0},  // the number modulo 256, the letter kept
      {"", 0, kOld, kOld, 0, 0},
      {"\xC4X5", 0xC400, kOld, kOld, 0, 0},
      {"\xC4"
       "5",
       0xC405, kOld, kOld, 0, 0},
  };
  for (const Case& c : cases) {
    NullCanvas canvas;
    BasicControls controls;
    SimState s(canvas, controls);
    s.ProgramLines.Append(c.line, 1);
    s.StepsPerUnit = 100;
    s.NextBlock = BlockSlot{Code('G', 1), 0, 0, 0, 0};  // becomes CurBlock as the look-ahead moves on
    DecodeNextBlock(s);
    EXPECT_EQ(s.CurBlock.Code, Code('G', 1)) << c.line;
    EXPECT_EQ(s.NextBlock.Code, c.code) << c.line;
    EXPECT_EQ(s.NextBlock.X, c.x) << c.line;
    EXPECT_EQ(s.NextBlock.Y, c.y) << c.line;
    EXPECT_EQ(s.NextBlock.Z, c.z) << c.line;
    EXPECT_EQ(s.NextBlock.Angle, c.angle) << c.line;
  }
}

TEST_F(BlockDecoder, FirstByteOf128OrMoreIsDoneAtOnce) {
  Program({"\xE4X5"});
  DecodeAll(1);
  EXPECT_TRUE(IsDone(s_.NextBlock.Code));
  EXPECT_FALSE(IsG(s_.NextBlock.Code));
}

TEST_F(BlockDecoder, BlocksWithoutEndPointCarryTheLastOne) {
  Program({"G01X10Y-3Z-1", "F200", "G90"});
  DecodeAll(3);
  EXPECT_EQ(s_.NextBlock.X, 1000);
  EXPECT_EQ(s_.NextBlock.Y, -300);
  EXPECT_EQ(s_.NextBlock.Z, -1);
  EXPECT_EQ(s_.NextBlock.Angle, 0);
}

TEST_F(BlockDecoder, InchModeRoundsHalvesToEven) {
  Program({"G70", "G01X1.5Z1.5"});
  DecodeAll(2);
  EXPECT_EQ(s_.StepsPerUnit, 39);
  EXPECT_EQ(s_.NextBlock.X, 58);  // 58.5 steps
  EXPECT_EQ(s_.NextBlock.Z, 2);
  Program({"G71"});
  s_.StepsPerUnit = 39;
  DecodeAll(1);
  EXPECT_EQ(s_.StepsPerUnit, 100);
}

TEST_F(BlockDecoder, RelativeModeAddsToTheLastEndPoint) {
  Program({"G01X3Y4Z-1", "G91", "G01X5", "G01X5Z-2", "G90", "G01Y5"});
  DecodeAll(3);
  EXPECT_TRUE(s_.RelativeMode);
  EXPECT_EQ(s_.NextBlock.X, 800);
  EXPECT_EQ(s_.NextBlock.Y, 400);  // no Y word: stays
  EXPECT_EQ(s_.NextBlock.Z, -1);
  DecodeAll(1);
  EXPECT_EQ(s_.NextBlock.X, 1300);
  EXPECT_EQ(s_.NextBlock.Z, -3);
  DecodeAll(2);
  EXPECT_FALSE(s_.RelativeMode);
  EXPECT_EQ(s_.NextBlock.X, 0);  // absolute again: a missing word is 0
  EXPECT_EQ(s_.NextBlock.Y, 500);
}

TEST_F(BlockDecoder, TwoRelativeMovesOfFive) {
  Program({"G91", "G01X5", "G01X5"});
  DecodeAll(2);
  EXPECT_EQ(s_.NextBlock.X, 500);
  DecodeAll(1);
  EXPECT_EQ(s_.NextBlock.X, 1000);
}

TEST_F(BlockDecoder, RelativeSumsStayInRange) {
  Program({"G91", "G01X" + std::string(200, '9') + "Z" + std::string(200, '9'),
           "G01X" + std::string(200, '9') + "Z1"});
  DecodeAll(3);
  EXPECT_TRUE(std::isfinite(s_.NextBlock.X));
  EXPECT_EQ(s_.NextBlock.Z, INT32_MAX);
}

TEST_F(BlockDecoder, DirectionOfStraightMoves) {
  // G86 (number 86) gets an end point but keeps the slot's old angle, and a move after it (number
  // 86, not below 40) does not compute one either.
  Program({"G01X10Y10", "G01X10Y10Z-1", "G01X0Y10Z-2", "G86X20Y30", "G01X30Y10", "G01X40Y10"});
  DecodeAll(1);
  EXPECT_EQ(s_.NextBlock.Angle, Store(kPi / 4));
  DecodeAll(1);
  EXPECT_EQ(s_.NextBlock.Angle, Store(kPi / 4)) << "a Z-only move takes over the direction";
  DecodeAll(1);
  EXPECT_EQ(s_.NextBlock.Angle, Store(kPi)) << "along -X, Z changing: its own direction";
  DecodeAll(1);
  EXPECT_EQ(s_.NextBlock.Angle, Store(kPi)) << "G86 keeps the old angle";
  DecodeAll(1);
  EXPECT_EQ(s_.NextBlock.Angle, Store(kPi)) << "after G86 no direction is computed";
  DecodeAll(1);
  EXPECT_EQ(s_.NextBlock.Angle, 0) << "along +X with Z unchanged";
}

TEST_F(BlockDecoder, AlongPlusXWithZChangeTakesOverTheDirection) {
  Program({"G01X0Y-10", "G01X10Y-10Z-1"});
  DecodeAll(2);
  EXPECT_EQ(s_.CurBlock.Angle, Store(-kPi / 2));
  EXPECT_EQ(s_.NextBlock.Angle, Store(-kPi / 2));
}

TEST_F(BlockDecoder, LookAheadMovesByTheDoneFlagOfPrevBlock) {
  Program({"G01X1", "G01X2", "G01X3", "G01X4"});
  DecodeAll(3);
  EXPECT_EQ(s_.PrevBlock.X, 100);
  EXPECT_EQ(s_.CurBlock.X, 200);
  EXPECT_EQ(s_.NextBlock.X, 300);
  // Nothing has marked the blocks Done: the pending PrevBlock stays and only CurBlock moves on.
  DecodeAll(1);
  EXPECT_EQ(s_.PrevBlock.X, 100);
  EXPECT_EQ(s_.CurBlock.X, 300);
  EXPECT_EQ(s_.NextBlock.X, 400);
  s_.PrevBlock.MarkDone();
  DecodeAll(1);
  EXPECT_EQ(s_.PrevBlock.X, 300);
  EXPECT_EQ(s_.CurBlock.X, 400);
  EXPECT_TRUE(IsCode(s_.NextBlock.Code, 'M', 2));
}

}  // namespace
}  // namespace cnc
