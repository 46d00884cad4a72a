// The decoded block: its 16-bit code (address letter, number, Done flag) and the look-ahead record.
#pragma once

#include <cstdint>

namespace cnc {

// Upper byte: character code of the line's first character; lower byte: the number after it
// modulo 256; bit 15: Done. A Done block matches no letter because the letter test compares the
// whole upper byte.
using BlockCode = uint16_t;

inline constexpr BlockCode kDoneFlag = 0x8000;
inline constexpr BlockCode kStartCode = kDoneFlag;  // the record ResetRun puts in every slot

inline constexpr uint8_t CodeLetter(BlockCode c) { return static_cast<uint8_t>(c >> 8); }
inline constexpr uint8_t CodeNumber(BlockCode c) { return static_cast<uint8_t>(c & 0xFF); }
inline constexpr bool IsDone(BlockCode c) { return (c & kDoneFlag) != 0; }
inline constexpr bool IsLetter(BlockCode c, char letter) { return CodeLetter(c) == static_cast<uint8_t>(letter); }
// A G block in the sense of the look-ahead: letter G and the Done flag clear.
inline constexpr bool IsG(BlockCode c) { return IsLetter(c, 'G'); }
// A G02 or G03 block not yet done.
inline constexpr bool IsArcBlock(BlockCode c) {
  return IsG(c) && (CodeNumber(c) == 2 || CodeNumber(c) == 3);
}
inline constexpr bool IsCode(BlockCode c, char letter, uint8_t number) {
  return IsLetter(c, letter) && CodeNumber(c) == number;
}

// Where the look-ahead's lines stand, as offsets from LineIndex (the next line to be fetched), for
// ReadLineAt and RaiseFault: NextBlock was decoded from the line fetched last, CurBlock from the
// one before it.
inline constexpr int kCurBlockLine = -2;
inline constexpr int kNextBlockLine = -1;

struct BlockSlot {
  BlockCode Code = kStartCode;
  float Angle = 0;  // direction of a straight move in the XY plane, radians in (-pi, pi]; 0 = none known
  float X = 0;      // end point X in steps (a whole number)
  float Y = 0;      // end point Y in steps (a whole number)
  int32_t Z = 0;    // end point Z in whole program units

  void MarkDone() { Code |= kDoneFlag; }
};

}  // namespace cnc
