// What made this cut: the selected block's recorded moves drawn over the picture (on the widget,
// never into the image), and the search from a point of the drawing to the move that passes
// nearest it, through a grid of pixel cells over the moves' paths built once per run.
#pragma once

#include <QPainter>
#include <cstdint>
#include <vector>

#include "state/move_record.h"
#include "state/sim_state.h"

namespace cnc {

// The moves that pass through each square cell of the drawing, found from their paths.
class MoveGrid {
 public:
  static constexpr int kCellPixels = 8;

  void Clear();
  bool Built() const { return built_; }
  // Files every move of the record under the cells its path crosses, in pixels of the view s.
  void Build(const SimState& s, const MoveRecord& moves);
  // The move whose path passes nearest (x, y) within tolerance pixels; -1 when none does.
  int64_t Nearest(const SimState& s, const MoveRecord& moves, int x, int y, int tolerance) const;
  size_t Bytes() const;

 private:
  std::vector<std::vector<uint32_t>> cells_;
  int columns_ = 0, rows_ = 0;
  bool built_ = false;
};

// The path of move i in pixels of the view s (the picture's pixels).
std::vector<QPointF> MovePixels(const SimState& s, const MoveRecord& moves, size_t i);

class TCutOverlay {
 public:
  TCutOverlay(const SimState& s, const MoveRecord& moves) : s_(s), moves_(moves) {}

  void Select(uint32_t fileLine);  // the block on fileLine; 0 selects nothing
  uint32_t Selected() const { return line_; }
  const std::vector<size_t>& SelectedMoves() const { return selected_; }
  void Paint(QPainter& p) const;

  static QColor Colour() { return QColor(0x00, 0xC0, 0x40); }  // neither pen of the picture

 private:
  const SimState& s_;
  const MoveRecord& moves_;
  uint32_t line_ = 0;
  std::vector<size_t> selected_;
};

}  // namespace cnc
