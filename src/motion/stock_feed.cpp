// The stock's share of the main pass's moves.
#include "motion/stock_feed.h"

#include <cstdint>
#include <vector>

#include "numeric/real.h"
#include "view/run_account.h"

namespace cnc {
namespace {

// The unwrapped position whose low 16 bits are the machine's, nearest to where the tip was.
int32_t Follow(int32_t tracked, uint16_t machine) {
  const auto shift = static_cast<int16_t>(static_cast<uint16_t>(machine - static_cast<uint16_t>(tracked)));
  return SaturateToInt32(static_cast<int64_t>(tracked) + shift);
}

// The steps one axis of the Bresenham loop has taken after n iterations: its accumulator starts at
// half of MajorSteps and steps whenever it reaches MajorSteps (the major axis at every iteration),
// in the direction of its bit.
int64_t Taken(const SimState& s, const AxisStepper& axis, int64_t n, StepMask minusBit) {
  const int64_t m = s.MajorSteps;
  if (m <= 0 || axis.Delta == 0) return 0;
  const int64_t steps = (m / 2 + n * axis.Delta) / m;
  return axis.StepBit == minusBit ? -steps : steps;
}

}  // namespace

void StockMoveStarts(SimState& s) {
  s.StockAt.x = Follow(s.StockAt.x, s.PosX);
  s.StockAt.y = Follow(s.StockAt.y, s.PosY);
  s.StockAt.z = SaturateToInt32(ZSteps(s, s.PosZ));
}

void StockStep(SimState& s, StepMask mask) {
  const ToolPoint from = s.StockAt;
  ToolPoint to = from;
  const int64_t dx = ((mask & kStepXPlus) != 0) - ((mask & kStepXMinus) != 0);
  const int64_t dy = ((mask & kStepYPlus) != 0) - ((mask & kStepYMinus) != 0);
  const int64_t dz = ((mask & kStepZPlus) != 0) - ((mask & kStepZMinus) != 0);
  to.x = SaturateToInt32(int64_t{from.x} + dx);
  to.y = SaturateToInt32(int64_t{from.y} + dy);
  to.z = SaturateToInt32(int64_t{from.z} + ZSteps(s, dz));
  s.Stock->CutStep(from, to);
  s.StockAt = to;
}

void StockStraightRun(SimState& s) {
  const int64_t n = static_cast<int64_t>(s.MajorSteps) - s.StepsLeft;  // iterations made
  const ToolPoint from = s.StockAt;
  ToolPoint to = from;
  to.x = SaturateToInt32(int64_t{from.x} + Taken(s, s.AxisX, n, kStepXMinus));
  to.y = SaturateToInt32(int64_t{from.y} + Taken(s, s.AxisY, n, kStepYMinus));
  s.Stock->CutRun(from, to);
  s.StockAt = to;
}

void StockMoveEnded(SimState& s) {
  StockMoveEnd end;
  end.lineIndex = s.LineIndex;
  end.warningsBefore = static_cast<uint32_t>(s.Account.warnings.size());
  end.rapid = RapidMove(s);
  s.Stock->MoveEnded(end);
}

void SyncStock(SimState& s) {
  if (s.Stock == nullptr) return;
  std::vector<StockMoveEvents> met;
  s.Stock->Sync(met);
  if (!met.empty()) TellStockEvents(s, met);
}

}  // namespace cnc
