// The decode memo's room: lines past kMaxLines of a long program, and lines past the program it was
// made for, are never kept; a text changed in any way (in place or by assignment) finds nothing.
#include "state/decode_memo.h"

#include <gtest/gtest.h>

#include <utility>

#include "state/program_text.h"

namespace cnc {
namespace {

DecodeMemo::Words Move(float x) {
  DecodeMemo::Words w;
  w.code = static_cast<BlockCode>('G' << 8 | 1);
  w.present = DecodeMemo::Words::kX;
  w.x = x;
  return w;
}

TEST(DecodeMemo, KeepsOnlyTheLinesItHasRoomFor) {
  DecodeMemo memo;
  const size_t lines = DecodeMemo::kMaxLines + 10;  // the memory is taken, not touched
  memo.Remember(7, Move(1.5f), lines, 1);
  memo.Remember(DecodeMemo::kMaxLines - 1, Move(2.5f), lines, 1);
  memo.Remember(DecodeMemo::kMaxLines, Move(3.5f), lines, 1);
  ASSERT_NE(memo.Find(7, 1), nullptr);
  EXPECT_EQ(memo.Find(7, 1)->x, 1.5f);
  ASSERT_NE(memo.Find(DecodeMemo::kMaxLines - 1, 1), nullptr);
  EXPECT_EQ(memo.Find(DecodeMemo::kMaxLines, 1), nullptr);
  EXPECT_EQ(memo.Find(8, 1), nullptr);  // never decoded
}

TEST(DecodeMemo, FollowsTheChangesOfItsText) {
  ProgramText text;
  text.Append("G01X1", 1);
  DecodeMemo memo;
  memo.Remember(0, Move(1.0f), text.size(), text.Changes());
  memo.Remember(3, Move(1.0f), text.size(), text.Changes());  // past the program
  ASSERT_NE(memo.Find(0, text.Changes()), nullptr);
  EXPECT_EQ(memo.Find(3, text.Changes()), nullptr);

  text.Append("G01X2", 2);  // changed in place
  EXPECT_EQ(memo.Find(0, text.Changes()), nullptr);
  memo.Remember(0, Move(1.0f), text.size(), text.Changes());
  ASSERT_NE(memo.Find(0, text.Changes()), nullptr);

  // Another text of the same history assigned over it still counts as a change.
  ProgramText other;
  other.Append("G01X9", 1);
  other.Append("G01X2", 2);
  const uint64_t before = text.Changes();
  text = other;
  EXPECT_GT(text.Changes(), before);
  EXPECT_EQ(memo.Find(0, text.Changes()), nullptr);
  text = std::move(other);
  EXPECT_EQ(memo.Find(0, text.Changes()), nullptr);
}

}  // namespace
}  // namespace cnc
