// The overlay of the selected block and the grid that finds the move under the pointer.
#include "app/cut_overlay.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "view/view_transform.h"

namespace cnc {

namespace {

// Points of a path no further apart than about this many pixels.
constexpr double kPathPixels = 3.0;

double SegmentDistance(QPointF p, QPointF a, QPointF b) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}

}  // namespace

std::vector<QPointF> MovePixels(const SimState& s, const MoveRecord& moves, size_t i) {
  std::vector<PathPoint> steps;
  const double scale = s.ViewScale > 0 ? static_cast<double>(s.ViewScale) : 1.0;
  moves.Path(i, kPathPixels / scale, steps);
  std::vector<QPointF> pixels;
  pixels.reserve(steps.size());
  for (const PathPoint& q : steps) {
    const Pixel px = StepToPixel(s, std::llround(q.x), std::llround(q.y));
    pixels.emplace_back(px.x, px.y);
  }
  return pixels;
}

void MoveGrid::Clear() {
  std::vector<std::vector<uint32_t>>().swap(cells_);
  columns_ = rows_ = 0;
  built_ = false;
}

void MoveGrid::Build(const SimState& s, const MoveRecord& moves) {
  Clear();
  columns_ = std::max(1, s.PaintBox1.Width() / kCellPixels + 1);
  rows_ = std::max(1, s.PaintBox1.Height() / kCellPixels + 1);
  cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
  for (size_t i = 0; i < moves.size(); ++i) {
    const std::vector<QPointF> path = MovePixels(s, moves, i);
    for (size_t k = 0; k + 1 < path.size(); ++k) {
      // Each piece is at most a few pixels long: its box covers a cell or two each way.
      const QPointF a = path[k], b = path[k + 1];
      const int c0 = std::max(0, static_cast<int>(std::floor(std::min(a.x(), b.x()) / kCellPixels)));
      const int c1 = std::min(columns_ - 1, static_cast<int>(std::floor(std::max(a.x(), b.x()) / kCellPixels)));
      const int r0 = std::max(0, static_cast<int>(std::floor(std::min(a.y(), b.y()) / kCellPixels)));
      const int r1 = std::min(rows_ - 1, static_cast<int>(std::floor(std::max(a.y(), b.y()) / kCellPixels)));
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          std::vector<uint32_t>& cell = cells_[static_cast<size_t>(r) * columns_ + c];
          if (cell.empty() || cell.back() != i) cell.push_back(static_cast<uint32_t>(i));
        }
    }
  }
  built_ = true;
}

int64_t MoveGrid::Nearest(const SimState& s, const MoveRecord& moves, int x, int y, int tolerance) const {
  if (!built_) return -1;
  const int c0 = std::max(0, (x - tolerance) / kCellPixels), c1 = std::min(columns_ - 1, (x + tolerance) / kCellPixels);
  const int r0 = std::max(0, (y - tolerance) / kCellPixels), r1 = std::min(rows_ - 1, (y + tolerance) / kCellPixels);
  if (x + tolerance < 0 || y + tolerance < 0) return -1;
  int64_t best = -1;
  double bestDistance = tolerance + 0.5;
  const QPointF at(x, y);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (uint32_t i : cells_[static_cast<size_t>(r) * columns_ + c]) {
        const std::vector<QPointF> path = MovePixels(s, moves, i);
        for (size_t k = 0; k + 1 < path.size(); ++k) {
          const double d = SegmentDistance(at, path[k], path[k + 1]);
          // On a tie the later move wins: it lies on top in the picture.
          if (d < bestDistance || (d == bestDistance && static_cast<int64_t>(i) > best)) {
            bestDistance = d;
            best = i;
          }
        }
      }
  return best;
}

size_t MoveGrid::Bytes() const {
  size_t bytes = cells_.capacity() * sizeof(cells_[0]);
  for (const auto& cell : cells_) bytes += cell.capacity() * sizeof(uint32_t);
  return bytes;
}

void TCutOverlay::Select(uint32_t fileLine) {
  line_ = fileLine;
  selected_ = fileLine == 0 ? std::vector<size_t>{} : moves_.MovesOfLine(fileLine);
}

void TCutOverlay::Paint(QPainter& p) const {
  if (selected_.empty()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(Colour(), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  for (size_t i : selected_) {
    const std::vector<QPointF> path = MovePixels(s_, moves_, i);
    if (path.size() >= 2) p.drawPolyline(path.data(), static_cast<int>(path.size()));
    else if (!path.empty()) p.drawPoint(path.front());
  }
  // The block's end point, where the readout says the block leaves the tool.
  const std::vector<QPointF> last = MovePixels(s_, moves_, selected_.back());
  p.setBrush(Colour());
  p.drawEllipse(last.back(), 3, 3);
  p.restore();
}

}  // namespace cnc
