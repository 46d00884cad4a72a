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

// Steps gathered at most before they go over (a long arc goes in pieces).
constexpr size_t kGatheredSteps = 4096;

}  // namespace

void StockMoveStarts(SimState& s) {
  FlushStockSteps(s);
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
  const int64_t zMove = int64_t{to.z} - from.z;
  const auto unit = static_cast<int32_t>(zMove < 0 ? -zMove : zMove);
  // A step held at the end of the 32-bit range goes over on its own; the steps gathered before it,
  // and before one whose Z unit differs from theirs, go first (they end at StockAt, the step's start).
  const bool whole = to.x - int64_t{from.x} == dx && to.y - int64_t{from.y} == dy &&
                     (dz == 0 ? zMove == 0 : unit != 0 && zMove * dz == unit);
  if (!whole || (unit != 0 && s.StockStepsUnit != 0 && unit != s.StockStepsUnit) ||
      s.StockSteps.size() >= kGatheredSteps) {
    FlushStockSteps(s);
    if (!whole) {
      s.StockAt = to;
      s.Stock->CutStep(from, to);
      return;
    }
  }
  if (s.StockSteps.empty()) {
    s.StockStepsFrom = from;
    s.StockStepsUnit = 0;
  }
  if (unit != 0) s.StockStepsUnit = unit;
  s.StockSteps.push_back(StepCode(static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(dz)));
  s.StockAt = to;
}

void FlushStockSteps(SimState& s) {
  if (s.StockSteps.empty()) return;
  s.Stock->CutSteps(s.StockStepsFrom, s.StockAt, s.StockSteps.data(), s.StockSteps.size(), s.StockStepsUnit);
  s.StockSteps.clear();
}

void StockStraightRun(SimState& s) {
  FlushStockSteps(s);
  const int64_t n = static_cast<int64_t>(s.MajorSteps) - s.StepsLeft;  // iterations made
  const ToolPoint from = s.StockAt;
  ToolPoint to = from;
  to.x = SaturateToInt32(int64_t{from.x} + Taken(s, s.AxisX, n, kStepXMinus));
  to.y = SaturateToInt32(int64_t{from.y} + Taken(s, s.AxisY, n, kStepYMinus));
  s.Stock->CutRun(from, to);
  s.StockAt = to;
}

void StockMoveEnded(SimState& s) {
  FlushStockSteps(s);
  StockMoveEnd end;
  end.lineIndex = s.LineIndex;
  end.warningsBefore = static_cast<uint32_t>(s.Account.warnings.size());
  end.rapid = RapidMove(s);
  s.Stock->MoveEnded(end);
}

void SyncStock(SimState& s) {
  if (s.Stock == nullptr) return;
  FlushStockSteps(s);
  std::vector<StockMoveEvents> met;
  s.Stock->Sync(met);
  if (!met.empty()) TellStockEvents(s, met);
}

}  // namespace cnc
