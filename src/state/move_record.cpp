// The record of the main pass's moves, and the paths of recorded straight and arc moves.
#include "state/move_record.h"

#include <algorithm>
#include <cmath>

namespace cnc {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The sweep from a0 to a1 in the arc's direction; equal angles are a full circle.
double Sweep(double a0, double a1, bool clockwise) {
  double d = clockwise ? a0 - a1 : a1 - a0;
  while (d <= 1e-12) d += 2 * kPi;
  while (d > 2 * kPi + 1e-12) d -= 2 * kPi;
  return d;
}

}  // namespace

void MoveRecord::Clear() {
  std::vector<RecordedMove>().swap(moves_);
  std::vector<RecordedArc>().swap(arcs_);
  block_ = 0;
  ordered_ = true;
}

void MoveRecord::Restart() {
  moves_.clear();
  arcs_.clear();
  block_ = 0;
  ordered_ = true;
}

void MoveRecord::AddLine(uint16_t x0, uint16_t y0, int16_t z0, uint16_t x1, uint16_t y1, int16_t z1) {
  RecordedMove m;
  m.fileLine = block_;
  m.x0 = x0;
  m.y0 = y0;
  m.z0 = z0;
  m.x1 = x1;
  m.y1 = y1;
  m.z1 = z1;
  m.flags = (z0 <= 0 || z1 <= 0) ? RecordedMove::kCut : 0;
  if (!moves_.empty() && moves_.back().fileLine > block_) ordered_ = false;
  moves_.push_back(m);
}

void MoveRecord::AddArc(uint16_t x0, uint16_t y0, int16_t z0, uint16_t x1, uint16_t y1, int16_t z1, int32_t cx,
                        int32_t cy, int32_t radius, bool clockwise) {
  AddLine(x0, y0, z0, x1, y1, z1);
  moves_.back().flags |= RecordedMove::kArc | (clockwise ? RecordedMove::kClockwise : 0);
  arcs_.push_back({static_cast<uint32_t>(moves_.size() - 1), cx, cy, radius});
}

const RecordedArc* MoveRecord::ArcOf(size_t i) const {
  if (i >= moves_.size() || !moves_[i].IsArc()) return nullptr;
  auto it = std::lower_bound(arcs_.begin(), arcs_.end(), i,
                             [](const RecordedArc& a, size_t index) { return a.move < index; });
  return it != arcs_.end() && it->move == i ? &*it : nullptr;
}

std::vector<size_t> MoveRecord::MovesOfLine(uint32_t fileLine) const {
  std::vector<size_t> found;
  if (ordered_) {
    auto it = std::lower_bound(moves_.begin(), moves_.end(), fileLine,
                               [](const RecordedMove& m, uint32_t line) { return m.fileLine < line; });
    for (; it != moves_.end() && it->fileLine == fileLine; ++it)
      found.push_back(static_cast<size_t>(it - moves_.begin()));
    return found;
  }
  for (size_t i = 0; i < moves_.size(); ++i)
    if (moves_[i].fileLine == fileLine) found.push_back(i);
  return found;
}

void MoveRecord::Path(size_t i, double maxSegment, std::vector<PathPoint>& out) const {
  out.clear();
  const RecordedMove& m = moves_[i];
  const RecordedArc* arc = ArcOf(i);
  maxSegment = std::max(maxSegment, 1e-3);
  if (arc == nullptr) {
    const double dx = double(m.x1) - m.x0, dy = double(m.y1) - m.y0;
    const int pieces = static_cast<int>(std::min(1e6, std::ceil(std::hypot(dx, dy) / maxSegment)));
    out.push_back({double(m.x0), double(m.y0)});
    for (int k = 1; k < pieces; ++k)
      out.push_back({m.x0 + dx * k / pieces, m.y0 + dy * k / pieces});
    out.push_back({double(m.x1), double(m.y1)});
    return;
  }
  const double cx = arc->cx, cy = arc->cy, r = arc->radius;
  const double a0 = std::atan2(m.y0 - cy, m.x0 - cx);
  const double a1 = std::atan2(m.y1 - cy, m.x1 - cx);
  const bool cw = m.Clockwise();
  const double sweep = (m.x0 == m.x1 && m.y0 == m.y1) ? 2 * kPi : Sweep(a0, a1, cw);
  const int pieces =
      static_cast<int>(std::clamp(std::ceil(sweep * std::max(r, 1.0) / maxSegment), 8.0, 1e6));
  out.push_back({double(m.x0), double(m.y0)});
  for (int k = 1; k < pieces; ++k) {
    const double a = a0 + (cw ? -sweep : sweep) * k / pieces;
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  out.push_back({double(m.x1), double(m.y1)});
}

size_t MoveRecord::Bytes() const {
  return moves_.capacity() * sizeof(RecordedMove) + arcs_.capacity() * sizeof(RecordedArc);
}

}  // namespace cnc
