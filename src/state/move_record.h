// The record of the main pass's moves that the window keeps beside the picture: per straight or
// arc move the program line it belongs to and its geometry, so a cut in the picture can be traced
// back to its block and a block's moves drawn again. Nothing is recorded unless a front end
// attaches a MoveRecord to SimState::Moves; the command-line tool never does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace cnc {

// One move as the machine made it: from (x0, y0, z0) to (x1, y1, z1). X and Y are the 16-bit
// machine positions in steps, Z whole program units. 20 bytes, so a million moves take 20 MB.
struct RecordedMove {
  uint32_t fileLine = 0;  // 1-based file line of the block the move belongs to; 0: the end text
  uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // steps
  int16_t z0 = 0, z1 = 0;                   // whole program units
  uint8_t flags = 0;                        // kArc, kClockwise, kCut
  uint8_t reserved = 0;

  static constexpr uint8_t kArc = 1, kClockwise = 2, kCut = 4;
  bool IsArc() const { return (flags & kArc) != 0; }
  bool Clockwise() const { return (flags & kClockwise) != 0; }
  bool Cut() const { return (flags & kCut) != 0; }  // at or below Z 0 (the red pen) at either end
};

// The circle of an arc move, kept apart because most moves are straight: 16 bytes per arc.
struct RecordedArc {
  uint32_t move = 0;        // index of the arc's RecordedMove
  int32_t cx = 0, cy = 0;   // centre in steps, in the machine's 16-bit position space
  int32_t radius = 0;       // steps
};

// A point of a move's path in steps (the machine's 16-bit position space, not wrapped).
struct PathPoint {
  double x, y;
};

class MoveRecord {
 public:
  void Clear();  // no moves; memory given back
  // No moves, the memory kept: the next DRAW of the same program records about as many, and memory
  // new to the process costs a page fault a page.
  void Restart();

  // The block whose moves follow; moves recorded from now on belong to it.
  void SetBlock(uint32_t fileLine) { block_ = fileLine; }
  uint32_t Block() const { return block_; }

  void AddLine(uint16_t x0, uint16_t y0, int16_t z0, uint16_t x1, uint16_t y1, int16_t z1);
  void AddArc(uint16_t x0, uint16_t y0, int16_t z0, uint16_t x1, uint16_t y1, int16_t z1, int32_t cx,
              int32_t cy, int32_t radius, bool clockwise);

  size_t size() const { return moves_.size(); }
  bool empty() const { return moves_.empty(); }
  const RecordedMove& Move(size_t i) const { return moves_[i]; }
  const RecordedArc* ArcOf(size_t i) const;  // null for a straight move

  // The moves of the block on fileLine, in the order they were made.
  std::vector<size_t> MovesOfLine(uint32_t fileLine) const;

  // The path of move i as points no further apart than maxSegment steps (at least its two ends).
  void Path(size_t i, double maxSegment, std::vector<PathPoint>& out) const;

  size_t Bytes() const;  // memory held, for the figures

 private:
  std::vector<RecordedMove> moves_;
  std::vector<RecordedArc> arcs_;  // ordered by move index
  uint32_t block_ = 0;
  // Lines of successive moves never fall in a run (a deferred move belongs to the block just
  // before); while that holds, a line's moves are found by binary search.
  bool ordered_ = true;
};

}  // namespace cnc
