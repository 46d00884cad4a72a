// The word readers: the value of an address letter in the current BlockText.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/sim_state.h"

namespace cnc {

// The number text after the first occurrence of letter in BlockText (at most 255 characters of
// "+-.0123456789"); empty when the letter does not occur.
std::string_view WordText(const SimState& s, char letter);
// The same for any stored line.
std::string_view WordTextIn(std::string_view line, char letter);
// The word's value times StepsPerUnit (steps), stored as a float; 0 when absent.
float RealWord(const SimState& s, char letter);
// The same from the word's number, ParseReal of its text, already at hand.
float ScaleWord(float number, bool present, int32_t stepsPerUnit);
// The word's integer value; 0 when absent.
int32_t IntWord(const SimState& s, char letter);

// Text to number, the longest well-formed prefix: optional sign, digits, optional point and digits.
float ParseReal(std::string_view text);
int32_t ParseInt(std::string_view text);

// The tool radius text as a decimal integer: the value and the 1-based position of the first
// character that does not fit (0 when the whole text is a valid integer). Unlike ParseInt, which
// reads a word's prefix and saturates, it skips leading blanks and stops at the first digit that
// would leave the int32 range, reporting that position.
struct IntConversion {
  int32_t value;
  int32_t errorPos;
};
IntConversion ConvertInt(std::string_view text);

}  // namespace cnc
