// The normalised lines of the loaded program, held in one buffer with their file line numbers,
// so that a program costs no more memory than its file, however short or long its lines are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/block_kind.h"

namespace cnc {

// Layout of the buffer: every stored line is followed by a CR (13), and the file lines skipped
// before a stored line (comments, empty lines) are each recorded as one SUB byte (26) in front of
// it. Neither byte can occur inside a stored line (CR ends a line, SUB ends the text), and each
// stands for at least one byte of the file, so the buffer never outgrows the file by more than
// the CR of a last line that had none. Every kCheckpointLines-th line keeps its offset and file
// line number; any other line is found by walking forward from its checkpoint, or from one of the
// two lines looked up last when that is nearer: the passes read the lines in order, a block and
// the line two ahead of it, so most look-ups take one step or none. (Those remembered lines make
// Line() and FileLine() unfit for concurrent readers; there is one thread.)
//
// A text of blocks made from another form of program (an ISO program's operations) may hold
// several lines made by one file line: after AllowSharedLines, a line appended with the number of
// the line before it shares that number, and is marked by one RS byte (30) in front of it. Such a
// text never holds an RS inside a line; a text of a native file, whose lines may hold any byte but
// CR and SUB, never allows shared lines, so an RS at the start of one of its lines is its own.
// The text also says in which dialect its lines are to be run.
class ProgramText {
 public:
  static constexpr size_t kCheckpointLines = 16;

  void Clear();  // no lines; all memory given back
  void Reserve(size_t bytes);

  // Lines appended from now on may share the file line of the line before them (an empty text only).
  void AllowSharedLines() { sharedLines_ = true; }
  bool SharedLines() const { return sharedLines_; }
  // The dialect the lines are run in (Native unless the loader says otherwise).
  void SetDialect(Dialect dialect) { dialect_ = dialect; }
  Dialect LinesDialect() const { return dialect_; }

  // A line must hold neither CR nor SUB (nor RS when lines may be shared). fileLine is the line's
  // 1-based number in the file; the numbers of successive lines increase (a number not above the
  // previous one counts as the next), or stay when lines may be shared.
  void Append(std::string_view line, uint32_t fileLine);
  // The same in pieces, for a loader that streams: OpenLine, any number of AddToLine, CloseLine.
  void OpenLine(uint32_t fileLine);
  void AddToLine(std::string_view piece) {
    data_.append(piece);
    ++changes_.count;
  }
  void CloseLine() {
    data_.push_back(kLineEnd);
    ++changes_.count;
  }

  // Gives back unused capacity where the copy this takes fits in the unused part.
  void ShrinkToFit();

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view Line(size_t i) const;
  uint32_t FileLine(size_t i) const;             // 1-based line number in the file
  size_t Bytes() const { return data_.size(); }  // bytes held for the lines, markers included
  // A number that grows with every change of this object's lines, whether made in place or by
  // assigning another text to it: what a memo of the lines was made for.
  uint64_t Changes() const { return changes_.count; }

 private:
  static constexpr char kLineEnd = 13;
  static constexpr char kSkipped = 26;
  static constexpr char kSameLine = 30;

  bool IsMarker(char c) const { return c == kSkipped || (sharedLines_ && c == kSameLine); }

  size_t StartAfter(size_t lineEnd) const;  // start of the line after the CR at lineEnd
  size_t EndOf(size_t lineStart) const;     // offset of the CR that ends the line

  std::string data_;
  std::vector<uint64_t> checkpointOffset_;  // start of line k * kCheckpointLines in data_
  std::vector<uint32_t> checkpointFileLine_;
  size_t count_ = 0;
  uint32_t lastFileLine_ = 0;
  bool sharedLines_ = false;
  Dialect dialect_ = Dialect::Native;

  // Assigning another text counts as a change, even of one with the same count: the count goes
  // past both.
  struct ChangeCount {
    uint64_t count = 0;
    ChangeCount() = default;
    ChangeCount(const ChangeCount&) = default;
    ChangeCount& operator=(const ChangeCount& other) {
      count = (count > other.count ? count : other.count) + 1;
      return *this;
    }
  };
  ChangeCount changes_;

  // A line looked up: its index, start, end (the offset of its CR) and file line.
  struct Cursor {
    size_t index = SIZE_MAX;
    size_t begin = 0, end = 0;
    uint64_t fileLine = 0;
  };
  // The cursor at line i, walked forward from the nearer of the two kept and the line's checkpoint.
  const Cursor& CursorAt(size_t i) const;
  void ForgetCursors() const {
    cursors_[0] = Cursor{};
    cursors_[1] = Cursor{};
  }
  mutable Cursor cursors_[2];
  mutable size_t older_ = 0;  // the cursor to move when neither is of use
};

}  // namespace cnc
