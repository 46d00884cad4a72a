// The word readers: which text belongs to a letter, and what value a text has, including the
// texts that are not well-formed numbers (they read as their longest well-formed prefix).
#include "program/word_readers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

namespace cnc {
namespace {

class WordReaders : public ::testing::Test {
 protected:
  NullCanvas canvas_;
  BasicControls controls_;
  SimState s_{canvas_, controls_};
};

TEST_F(WordReaders, WordTextIsTheNumberTextAfterTheFirstOccurrence) {
  struct Case {
    const char* line;
    char letter;
    const char* text;
  };
  const Case cases[] = {
      {"G01X12.5Y-3", 'X', "12.5"},
      {"G01X12.5Y-3", 'Y', "-3"},
      {"G01X12.5Y-3", 'Z', ""},
      {"G01X", 'X', ""},
      {"X1X2", 'X', "1"},
      {"X1.5A2", 'X', "1.5"},
      {"X+-1.2.3Y", 'X', "+-1.2.3"},
      {"XY5", 'X', ""},
      {"", 'G', ""},
  };
  for (const Case& c : cases) {
    s_.BlockText = c.line;
    EXPECT_EQ(WordText(s_, c.letter), c.text) << c.line << " " << c.letter;
  }
}

TEST_F(WordReaders, WordTextStopsAfter255Characters) {
  s_.BlockText = "X" + std::string(300, '7');
  EXPECT_EQ(WordText(s_, 'X'), std::string(255, '7'));
}

// Texts that are not well-formed numbers read as their longest well-formed prefix.
TEST(ParseNumbers, LongestWellFormedPrefix) {
  struct Case {
    const char* text;
    float real;
    int32_t integer;
  };
  const Case cases[] = {
      {"", 0, 0},        {".", 0, 0},          {"-", 0, 0},     {"+", 0, 0},        {"12.5", 12.5f, 12},
      {"-3", -3, -3},    {"+5", 5, 5},         {"007", 7, 7},   {"1.2.3", 1.2f, 1}, {"5-3", 5, 5},
      {"--5", 0, 0},     {"+-1", 0, 0},        {".5", 0.5f, 0}, {"-.5", -0.5f, 0},  {"5.", 5, 5},
      {"01.5", 1.5f, 1}, {"0.135", 0.135f, 0}, {"1e5", 1, 1},   {"-0", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseReal(c.text), c.real) << '"' << c.text << '"';
    EXPECT_EQ(ParseInt(c.text), c.integer) << '"' << c.text << '"';
  }
}

TEST(ParseNumbers, IntegersSaturateAtThe32BitRange) {
  const std::string nines(255, '9');
  EXPECT_EQ(ParseInt("2147483647"), INT32_MAX);
  EXPECT_EQ(ParseInt("2147483648"), INT32_MAX);
  EXPECT_EQ(ParseInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseInt("-2147483649"), INT32_MIN);
  EXPECT_EQ(ParseInt(nines), INT32_MAX);
  EXPECT_EQ(ParseInt("-" + nines), INT32_MIN);
}

TEST(ParseNumbers, RealsBeyondTheFloatRangeStayFinite) {
  const std::string nines(255, '9');
  EXPECT_EQ(ParseReal(nines), FLT_MAX);
  EXPECT_EQ(ParseReal("-" + nines), -FLT_MAX);
  EXPECT_EQ(ParseReal(std::string(6000, '9')), FLT_MAX);  // beyond even the extended range
  EXPECT_EQ(ParseReal("0." + std::string(6000, '0') + "1"), 0.0f);
  EXPECT_EQ(ParseReal("1e99999"), 1.0f);
}

TEST_F(WordReaders, RealWordIsInStepsAndStaysAFloat) {
  struct Case {
    const char* line;
    int32_t stepsPerUnit;
    float steps;
  };
  const Case cases[] = {
      {"G01X12.5", 100, 1250},
      {"G01X1.5", 39, 58.5f},
      {"G01X0.135", 100, static_cast<float>(static_cast<long double>(0.135f) * 100)},
      {"G01Y5", 100, 0},  // no X word
      {"G01X", 100, 0},
      {"G01X-.5", 100, -50},
  };
  for (const Case& c : cases) {
    s_.BlockText = c.line;
    s_.StepsPerUnit = c.stepsPerUnit;
    EXPECT_EQ(RealWord(s_, 'X'), c.steps) << c.line;
  }
}

TEST_F(WordReaders, RealWordBeyondTheFloatRangeStaysFinite) {
  s_.StepsPerUnit = 100;
  s_.BlockText = "X" + std::string(255, '9');
  EXPECT_EQ(RealWord(s_, 'X'), FLT_MAX);
  s_.BlockText = "X-300000000000000000000000000000000000000";  // fits a float; times 100 it would not
  EXPECT_EQ(RealWord(s_, 'X'), -FLT_MAX);
}

TEST_F(WordReaders, IntWordReadsTheIntegerPart) {
  s_.BlockText = "M06T6F01.5";
  EXPECT_EQ(IntWord(s_, 'M'), 6);
  EXPECT_EQ(IntWord(s_, 'T'), 6);
  EXPECT_EQ(IntWord(s_, 'F'), 1);
  EXPECT_EQ(IntWord(s_, 'S'), 0);
}

// ---- The tool radius text -------------------------------------------------------------------------

struct ConvertCase {
  const char* text;
  int32_t value;
  int32_t errorPos;
};

TEST(ConvertInt, ValueAndPositionOfTheFirstUnfitCharacter) {
  const ConvertCase cases[] = {
      {"100", 100, 0},
      {"  42", 42, 0},  // leading blanks are skipped
      {"+7", 7, 0},
      {"-35", -35, 0},
      {"", 0, 1},
      {"   ", 0, 4},
      {"-", 0, 2},
      {"12a", 12, 3},
      {"12 ", 12, 3},  // a trailing blank does not fit
      {"1.5", 1, 2},
      {"abc", 0, 1},
      {"2147483647", 2147483647, 0},
      {"-2147483648", -2147483647 - 1, 0},
      {"2147483648", 214748364, 10},  // the digit that would overflow does not fit
  };
  for (const ConvertCase& c : cases) {
    IntConversion r = ConvertInt(c.text);
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(r.errorPos, c.errorPos) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace cnc
