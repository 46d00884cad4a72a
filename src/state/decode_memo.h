// DecodeMemo: what decoding a stored program line finds in it whatever the run's state (its block
// code and the numbers of its X, Y and Z words), kept per line. A DRAW walks the program four
// times (the fit, the preview, the main pass, the closing preview); with the memo each line is
// parsed once, and the other walks only apply the state (units, relative mode, work offset). The memo belongs to one SimState's ProgramLines and
// follows its changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "state/block_slot.h"

namespace cnc {

class DecodeMemo {
 public:
  struct Words {
    BlockCode code = 0;
    uint8_t present = 0;  // kX, kY, kZ: the word occurs in the line
    float x = 0, y = 0, z = 0;  // ParseReal of each word's text, before the units (0 when absent)
    static constexpr uint8_t kX = 1, kY = 2, kZ = 4;
  };

  // Line `line`'s words when they were kept from the text as it stood at `changes` (the text's
  // ProgramText::Changes()); null otherwise.
  const Words* Find(size_t line, uint64_t changes) const {
    if (changes != madeFor_ || line >= lines_ || !Known(line)) return nullptr;
    return &entries_[line];
  }
  // Keeps line `line`'s words, read from the text at `changes`; a text changed since forgets the
  // memo first. The memo is made at the first call, for a program of `lines` lines; it holds the
  // first kMaxLines of them at the most (64 MB), so that a program of millions of very short lines
  // does not take many times its own size: the lines beyond are parsed again at every walk.
  void Remember(size_t line, const Words& words, size_t lines, uint64_t changes);
  static constexpr size_t kMaxLines = size_t{1} << 22;
  // Forgets everything.
  void Clear();

 private:
  struct FreeMemory {
    void operator()(void* p) const { std::free(p); }
  };
  bool Known(size_t line) const { return (known_[line >> 6] >> (line & 63)) & 1u; }

  uint64_t madeFor_ = 0;  // the text's Changes() the memo was made for
  size_t lines_ = 0;      // lines the memo has room for; 0 before it is made or when it is not
  bool refused_ = false;  // no memory for it: not made
  // Taken with calloc: pages of lines never decoded cost nothing.
  std::unique_ptr<Words[], FreeMemory> entries_;
  std::unique_ptr<uint64_t[], FreeMemory> known_;  // a bit per line
};

}  // namespace cnc
