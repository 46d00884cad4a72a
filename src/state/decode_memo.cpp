// DecodeMemo's memory; see decode_memo.h.
#include "state/decode_memo.h"

#include <algorithm>

namespace cnc {

void DecodeMemo::Remember(size_t line, const Words& words, size_t lines, uint64_t changes) {
  if (changes != madeFor_) {
    Clear();
    madeFor_ = changes;
  }
  if (entries_ == nullptr) {
    lines = std::min(lines, kMaxLines);
    if (refused_ || lines == 0) return;
    // Out of memory here only means no memo: decoding goes on from the text.
    entries_.reset(static_cast<Words*>(std::calloc(lines, sizeof(Words))));
    known_.reset(static_cast<uint64_t*>(std::calloc((lines + 63) / 64, sizeof(uint64_t))));
    if (entries_ == nullptr || known_ == nullptr) {
      entries_.reset();
      known_.reset();
      refused_ = true;
      return;
    }
    lines_ = lines;
  }
  if (line >= lines_) return;
  entries_[line] = words;
  known_[line >> 6] |= uint64_t{1} << (line & 63);
}

void DecodeMemo::Clear() {
  entries_.reset();
  known_.reset();
  lines_ = 0;
  refused_ = false;
}

}  // namespace cnc
