// The line store gives back every line and its file line number, across checkpoints, with
// skipped file lines in between, and holds no more than the text it was given.
#include "state/program_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cnc {
namespace {

struct StoredLine {
  std::string text;
  uint32_t fileLine;
};

// More lines than two checkpoints hold, with gaps of every size, empty lines, NUL and high bytes.
std::vector<StoredLine> SampleLines() {
  std::vector<StoredLine> lines;
  uint32_t fileLine = 1;
  for (int i = 0; i < 50; ++i) {
    std::string text = i % 7 == 3 ? std::string() : "G01X" + std::to_string(i);
    if (i % 11 == 5) text += std::string("\0\xE4\n", 3);
    lines.push_back({text, fileLine});
    fileLine += 1 + static_cast<uint32_t>(i % 5 == 0 ? 0 : i % 4);  // skipped lines after this one
  }
  return lines;
}

TEST(ProgramText, GivesBackEveryLineWithItsFileLine) {
  std::vector<StoredLine> sample = SampleLines();
  ProgramText text;
  for (const StoredLine& line : sample)
    text.Append(line.text, line.fileLine);
  ASSERT_EQ(text.size(), sample.size());
  for (size_t i = 0; i < sample.size(); ++i) {
    EXPECT_EQ(text.Line(i), sample[i].text) << "line " << i;
    EXPECT_EQ(text.FileLine(i), sample[i].fileLine) << "line " << i;
  }
}

TEST(ProgramText, AnyOrderOfLookUpsGivesTheSameLines) {
  std::vector<StoredLine> sample = SampleLines();
  ProgramText text;
  for (const StoredLine& line : sample)
    text.Append(line.text, line.fileLine);
  std::vector<size_t> order;
  for (size_t i = sample.size(); i-- > 0;)
    order.push_back(i);  // backwards
  for (size_t i = 0; i < sample.size(); i += 7)
    order.push_back(i);  // forwards in strides
  for (size_t i = 20; i < 40; ++i)
    order.insert(order.end(), {i, i - 2, i - 1, i});  // as a run re-reads
  for (size_t i : order) {
    EXPECT_EQ(text.Line(i), sample[i].text) << "line " << i;
    EXPECT_EQ(text.FileLine(i), sample[i].fileLine) << "line " << i;
    // A look-up two lines ahead in between, as the run reads a block and the line after next.
    if (i + 2 < sample.size()) {
      EXPECT_EQ(text.FileLine(i + 2), sample[i + 2].fileLine) << "line " << i + 2;
    }
    EXPECT_EQ(text.Line(i), sample[i].text) << "line " << i;
  }
  text.Append("M30", 999);  // lines added after a look-up
  EXPECT_EQ(text.Line(sample.size()), "M30");
  EXPECT_EQ(text.Line(sample.size() - 1), sample.back().text);
}

TEST(ProgramText, SharedFileLinesInAnyOrderOfLookUps) {
  // An ISO program's operations: several lines from one file line, gaps of skipped lines between.
  ProgramText text;
  text.AllowSharedLines();
  std::vector<StoredLine> sample;
  uint32_t fileLine = 3;
  for (int i = 0; i < 60; ++i) {
    sample.push_back({"OP" + std::to_string(i), fileLine});
    text.Append(sample.back().text, fileLine);
    if (i % 3 != 1) fileLine += 1 + static_cast<uint32_t>(i % 4);  // else the next shares this line
  }
  for (size_t round = 0; round < 3; ++round) {
    for (size_t i = round; i < sample.size(); i += 5) {
      const size_t back = i >= 7 ? i - 7 : 0;
      for (size_t j : {i, back, i + 2 < sample.size() ? i + 2 : i, i}) {
        EXPECT_EQ(text.FileLine(j), sample[j].fileLine) << "line " << j;
        EXPECT_EQ(text.Line(j), sample[j].text) << "line " << j;
      }
    }
  }
}

TEST(ProgramText, PiecewiseLineEqualsAppendedLine) {
  ProgramText text;
  text.OpenLine(4);
  text.AddToLine("G01");
  text.AddToLine("");
  text.AddToLine("X10");
  text.CloseLine();
  text.Append("M30", 9);
  EXPECT_EQ(text.Line(0), "G01X10");
  EXPECT_EQ(text.FileLine(0), 4u);
  EXPECT_EQ(text.Line(1), "M30");
  EXPECT_EQ(text.FileLine(1), 9u);
}

TEST(ProgramText, FileLinesThatDoNotIncreaseCountOnByOne) {
  ProgramText text;
  text.Append("A", 5);
  text.Append("B", 5);
  text.Append("C", 2);
  EXPECT_EQ(text.FileLine(1), 6u);
  EXPECT_EQ(text.FileLine(2), 7u);
}

TEST(ProgramText, HoldsTheTextPlusOneByteForEachLineEndAndSkippedLine) {
  ProgramText text;
  text.Append("G01X1", 1);
  text.Append("", 2);
  text.Append("M30", 5);  // two skipped file lines before it
  EXPECT_EQ(text.Bytes(), 5u + 1 + 0 + 1 + 2 + 3 + 1);
}

TEST(ProgramText, ClearForgetsEverything) {
  ProgramText text;
  text.Append("G01", 3);
  text.Clear();
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.Bytes(), 0u);
  text.Append("M30", 1);
  EXPECT_EQ(text.Line(0), "M30");
  EXPECT_EQ(text.FileLine(0), 1u);
}

}  // namespace
}  // namespace cnc
