// The stock's cuts: each call picks the cheapest exact way to lower the cells under the tool.
#include "stock/stock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "numeric/int_div.h"

namespace cnc {
namespace {

bool Within(const ToolPoint& p) {
  return std::abs(int64_t{p.x}) < kStockReach && std::abs(int64_t{p.y}) < kStockReach;
}

// A planned area and bottom stay within half the reach, so that the tool's radius and a run's ends
// beyond the area stay within it.
constexpr int64_t kHalfReach = kStockReach / 2;

// A setting in millimetres as whole steps of at least `least`, held below `most`; a value that is no
// number gives `least`.
int64_t MmToSteps(double mm, double stepsPerMm, int64_t least, int64_t most, bool down) {
  const double steps = mm * stepsPerMm;
  if (!std::isfinite(steps)) return least;
  // A cell of 0.01 mm is one step under G71 even where the product lands a hair below 1.
  const double whole = down ? std::floor(steps + 1e-9) : std::round(steps);
  return std::clamp<int64_t>(static_cast<int64_t>(std::clamp(whole, -9e15, 9e15)), least, most);
}

// `into` grown to hold r as well.
void Include(CellRect& into, const CellRect& r) {
  if (into.Empty()) {
    into = r;
    return;
  }
  into.i0 = std::min(into.i0, r.i0);
  into.j0 = std::min(into.j0, r.j0);
  into.i1 = std::max(into.i1, r.i1);
  into.j1 = std::max(into.j1, r.j1);
}

}  // namespace

StockPlan PlanOf(const StockArea& area, const StockSettings& settings) {
  auto hold = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kHalfReach, kHalfReach)); };
  int64_t minX = area.minX, maxX = area.maxX, minY = area.minY, maxY = area.maxY;
  if (minX > maxX) minX = maxX = 0;  // nothing to cut: a stock of one cell about the origin
  if (minY > maxY) minY = maxY = 0;
  const double spm = area.stepsPerMm > 0 && std::isfinite(area.stepsPerMm) ? area.stepsPerMm : 100.0;
  StockPlan plan;
  plan.minX = hold(minX);
  plan.maxX = hold(maxX);
  plan.minY = hold(minY);
  plan.maxY = hold(maxY);
  plan.deepestZ = static_cast<int32_t>(std::clamp<int64_t>(area.deepestZ, -kHalfReach, 0));
  plan.bottomMargin = static_cast<int32_t>(MmToSteps(settings.marginMm, spm, 1, 65535, false));
  plan.minPitch = static_cast<int32_t>(MmToSteps(settings.cellMm, spm, 1, kHalfReach, true));
  plan.maxSide = std::max<int32_t>(settings.maxSide, 2);
  plan.maxCells = std::max<int64_t>(settings.maxCells, 4);
  return plan;
}

int32_t BottomOf(const StockPlan& plan, const StockArea& area, const StockSettings& settings) {
  if (!settings.bottomGiven) return HeightMap::PlanBottom(plan);
  const double spm = area.stepsPerMm > 0 && std::isfinite(area.stepsPerMm) ? area.stepsPerMm : 100.0;
  return static_cast<int32_t>(-MmToSteps(-settings.bottomMm, spm, 1, 65535, false));
}

std::string Stock::Prepare(const StockArea& area, const StockSettings& settings) {
  area_ = area;
  error_.clear();
  end_ = settings.tool;
  const StockPlan plan = PlanOf(area, settings);
  const StockGrid grid = HeightMap::PlanGrid(plan);
  if (!Create(grid, BottomOf(plan, area, settings), 0)) {
    const double megabytes = static_cast<double>(grid.width) * static_cast<double>(grid.height) * 2 / (1 << 20);
    error_ = "the stock (" + std::to_string(grid.width) + " x " + std::to_string(grid.height) + " cells, " +
             std::to_string(static_cast<int64_t>(std::ceil(megabytes))) + " MB) could not be made: not enough memory";
  }
  return error_;
}

void Stock::SetToolRadius(int32_t radiusSteps) {
  if (std::clamp<int64_t>(radiusSteps, 0, kStockReach - 1) == disc_.Radius()) return;
  SetTool(radiusSteps, end_);
}

uint8_t Stock::TakeEvents() {
  FlushChord();
  const uint8_t events = static_cast<uint8_t>((removed_ ? kStockRemoved : 0) | (belowBottom_ ? kStockBelowBottom : 0));
  removed_ = false;
  belowBottom_ = false;
  return events;
}

void Stock::MoveEnded(const StockMoveEnd& move) { TellMove(move, TakeEvents()); }

void Stock::TellMove(const StockMoveEnd& move, uint8_t events) {
  if (const uint8_t told = EventsTold(events, move.rapid); told != 0) met_.push_back({move, told});
}

void Stock::Sync(std::vector<StockMoveEvents>& met) {
  met.insert(met.end(), met_.begin(), met_.end());
  met_.clear();
}

bool Stock::Create(const StockGrid& grid, int32_t bottomZ, int32_t levelsPerStep) {
  chordOpen_ = false;
  chordSteps_.clear();
  chordSteps_.reserve(kChordSteps);
  const bool made = map_.Create(grid, bottomZ, levelsPerStep);  // all uncut
  shapes_.clear();
  shapeBuilt_.clear();
  placed_ = false;
  removed_ = false;
  belowBottom_ = false;
  met_.clear();
  changed_ = CellRect{};
  return made;
}

void Stock::SetTool(int32_t radiusSteps, ToolEnd end) {
  FlushChord();
  disc_.SetRadius(radiusSteps);
  end_ = end;
  placed_ = false;
  shapes_.clear();
  shapeBuilt_.clear();
}

void Stock::Reset() {
  chordOpen_ = false;
  chordSteps_.clear();
  map_.Reset();
  placed_ = false;
  removed_ = false;
  belowBottom_ = false;
  met_.clear();
  changed_ = CellRect{};
}

void Stock::ShareRowsOf(Stock& whole, int32_t j0, int32_t j1) {
  map_.ShareRows(whole.map_, j0, j1);
  if (disc_.Radius() != whole.disc_.Radius()) disc_ = whole.disc_;
  end_ = whole.end_;
  // The one-step shapes are relative to the cell of a step's start and its place in it, the same
  // on a part's grid as on the whole's (a part starts on a whole row): the lower part takes them
  // along, the upper a copy (building them again costs more).
  if (j0 == 0) {
    shapes_ = std::move(whole.shapes_);
    shapeBuilt_ = std::move(whole.shapeBuilt_);
  } else {
    shapes_ = whole.shapes_;
    shapeBuilt_ = whole.shapeBuilt_;
  }
  placed_ = whole.placed_;
  last_ = whole.last_;
  lastLevel_ = whole.lastLevel_;
  removed_ = whole.removed_;
  belowBottom_ = whole.belowBottom_;
  met_.clear();
  changed_ = CellRect{};
  chordOpen_ = whole.chordOpen_;
  chordFrom_ = whole.chordFrom_;
  chordTo_ = whole.chordTo_;
  chordSteps_.reserve(kChordSteps);
  chordSteps_.assign(whole.chordSteps_.begin(), whole.chordSteps_.end());
}

void Stock::Rejoin(Stock& lower, Stock& upper) {
  disc_ = lower.disc_;
  end_ = lower.end_;
  shapes_ = std::move(lower.shapes_);
  shapeBuilt_ = std::move(lower.shapeBuilt_);
  lower.shapes_.clear();
  lower.shapeBuilt_.clear();
  placed_ = lower.placed_;
  last_ = lower.last_;
  lastLevel_ = lower.lastLevel_;
  removed_ = lower.removed_ || upper.removed_;
  belowBottom_ = lower.belowBottom_ || upper.belowBottom_;
  chordOpen_ = lower.chordOpen_;
  chordFrom_ = lower.chordFrom_;
  chordTo_ = lower.chordTo_;
  std::swap(chordSteps_, lower.chordSteps_);
  for (Stock* part : {&lower, &upper}) {
    CellRect r = part->changed_;
    if (!r.Empty()) {
      // The part's rows from its first one, a whole row of the map.
      const auto j0 = static_cast<int32_t>((int64_t{part->map_.Grid().y0} - map_.Grid().y0) / map_.Grid().pitch);
      r.j0 += j0;
      r.j1 += j0;
      Include(changed_, r);
    }
    part->map_.Release();
  }
}

bool Stock::TakeRemoved() {
  FlushChord();
  return std::exchange(removed_, false);
}
bool Stock::TakeBelowBottom() {
  FlushChord();
  return std::exchange(belowBottom_, false);
}
CellRect Stock::TakeChanged() {
  FlushChord();
  return std::exchange(changed_, CellRect{});
}

void Stock::CutRun(ToolPoint from, ToolPoint to) {
  FlushChord();
  Cut(from, to);
}

void Stock::CutStep(ToolPoint from, ToolPoint to) {
  const int64_t dz = int64_t{to.z} - from.z;
  if (end_ != ToolEnd::Ball || map_.Empty() || dz > kChordZ || dz < -kChordZ) {
    FlushChord();
    Cut(from, to);
    return;
  }
  const bool continues = chordOpen_ && from.x == chordTo_.x && from.y == chordTo_.y && from.z == chordTo_.z;
  if (continues && chordSteps_.size() < kChordSteps && ChordHolds(to)) {
    chordSteps_.push_back(chordTo_);
    chordTo_ = to;
    return;
  }
  FlushChord();
  chordOpen_ = true;
  chordFrom_ = from;
  chordTo_ = to;
}

// Whether the chord from chordFrom_ to `to` passes within a step of every point stepped through,
// each of them between its ends, Z going one way only (so that the chord's lower end is the
// lowest point it stepped through).
bool Stock::ChordHolds(ToolPoint to) const {
  const int64_t dx = int64_t{to.x} - chordFrom_.x, dy = int64_t{to.y} - chordFrom_.y;
  const int64_t dz = int64_t{to.z} - chordFrom_.z, stepZ = int64_t{to.z} - chordTo_.z;
  // Steps of at most one: a chord of kChordSteps of them is no longer than that either way.
  constexpr auto kReach = static_cast<int64_t>(kChordSteps) + 1;
  if (dx > kReach || dx < -kReach || dy > kReach || dy < -kReach || dz > kChordZ || dz < -kChordZ) return false;
  if ((stepZ > 0 && chordTo_.z < chordFrom_.z) || (stepZ < 0 && chordTo_.z > chordFrom_.z)) return false;
  const int64_t len2 = dx * dx + dy * dy + dz * dz;
  auto near = [&](const ToolPoint& p) {
    const int64_t px = int64_t{p.x} - chordFrom_.x, py = int64_t{p.y} - chordFrom_.y, pz = int64_t{p.z} - chordFrom_.z;
    // |p × d|² <= |d|²: within a step of the chord's line (every term below 2^48).
    const int64_t cx = py * dz - pz * dy, cy = pz * dx - px * dz, cz = px * dy - py * dx;
    const int64_t foot = px * dx + py * dy + pz * dz;
    return cx * cx + cy * cy + cz * cz <= len2 && foot >= 0 && foot <= len2;
  };
  if (!near(chordTo_)) return false;
  for (const ToolPoint& p : chordSteps_)
    if (!near(p)) return false;
  return true;
}

void Stock::FlushChord() {
  if (!chordOpen_) return;
  chordOpen_ = false;
  chordSteps_.clear();
  Cut(chordFrom_, chordTo_);
}

int32_t Stock::LevelOfZ(int32_t zSteps, bool arriving) {
  const int64_t level = (int64_t{zSteps} - map_.BottomZ()) * map_.LevelsPerStep();
  if (level < 0) {
    belowBottom_ |= arriving;
    return 0;
  }
  return static_cast<int32_t>(std::min<int64_t>(level, 65535));
}

void Stock::Cut(ToolPoint from, ToolPoint to) {
  if (map_.Empty()) return;
  bool lowered = false;
  int32_t endLevel;
  if (from.z == to.z) {
    endLevel = LevelOfZ(to.z);
    if (endLevel < map_.TopLevel()) {
      const auto level = static_cast<uint16_t>(endLevel);
      if (end_ == ToolEnd::Ball) {
        // Where the last cut left the ball here, at this Z or deeper, the cells behind it (whose
        // nearest point of the way is its start) are as low as this cut would leave them.
        const bool startCut = placed_ && last_.x == from.x && last_.y == from.y && lastLevel_ <= endLevel;
        lowered = CutBall(map_, disc_, from.x, from.y, to.x, to.y, to.z, startCut);
      } else {
        // The disc round the start is cut to this level or below when the last cut ended there
        // at this level or deeper.
        const bool startCut = placed_ && last_.x == from.x && last_.y == from.y && lastLevel_ <= endLevel;
        const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
        const int64_t n = std::max(std::abs(dx), std::abs(dy));
        // A short run along an axis or a diagonal is the union of its one-step capsules: walked
        // step by step on the kept shapes it writes only the cells it uncovers, where the scan
        // lines of its capsule would cost a row each whatever its length.
        const bool unitDirection = dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy);
        if (startCut && unitDirection && n <= kShortRun * map_.Grid().pitch && map_.Grid().pitch <= kShapePitch &&
            Within(from) && Within(to)) {
          const int32_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
          ToolPoint at = from;
          for (int64_t k = 0; k < n; ++k) {
            const ToolPoint next{at.x + sx, at.y + sy, at.z};
            lowered |= CutKeptStep(at, next, level);
            at = next;
          }
        } else {
          lowered = CutFlat(map_, disc_, from.x, from.y, to.x, to.y, level, startCut);
        }
      }
    }
  } else {
    endLevel = LevelOfZ(to.z);
    // A move that starts below the bottom was told when it got there.
    const int32_t lowest = std::min(LevelOfZ(from.z, false), endLevel);
    if (lowest >= map_.TopLevel()) {
      // Above the material all the way.
    } else if (from.x == to.x && from.y == to.y && end_ == ToolEnd::Flat) {
      // A plunge or a lift of the flat end: its face at the lower end is all the cells see.
      lowered = CutFlat(map_, disc_, from.x, from.y, to.x, to.y, static_cast<uint16_t>(lowest));
    } else {
      lowered = end_ == ToolEnd::Ball ? CutBallRamp(map_, disc_, from.x, from.y, from.z, to.x, to.y, to.z)
                                      : CutFlatRamp(map_, disc_, from.x, from.y, from.z, to.x, to.y, to.z);
    }
  }
  if (lowered) {
    removed_ = true;
    const int64_t r = disc_.Radius();
    NoteChanged(int64_t{std::min(from.x, to.x)} - r, int64_t{std::min(from.y, to.y)} - r,
                int64_t{std::max(from.x, to.x)} + r, int64_t{std::max(from.y, to.y)} + r);
  }
  placed_ = true;
  last_ = to;
  lastLevel_ = endLevel;
}

bool Stock::CutKeptStep(ToolPoint from, ToolPoint to, uint16_t level) {
  return CutKeptShape(CellOfStep(from), to.x - from.x, to.y - from.y, level);
}

Stock::StepCell Stock::CellOfStep(ToolPoint from) const {
  const StockGrid& g = map_.Grid();
  const int64_t offX = int64_t{from.x} - g.x0, offY = int64_t{from.y} - g.y0;
  StepCell c;
  c.i = FloorDiv(offX, g.pitch);
  c.j = FloorDiv(offY, g.pitch);
  c.phaseX = static_cast<int32_t>(offX - c.i * g.pitch);
  c.phaseY = static_cast<int32_t>(offY - c.j * g.pitch);
  return c;
}

bool Stock::CutKeptShape(const StepCell& at, int dx, int dy, uint16_t level) {
  const StockGrid& g = map_.Grid();
  const auto& shape = StepShape(dx, dy, at.phaseX, at.phaseY);
  const auto depth = static_cast<uint16_t>(map_.TopLevel() - level);  // level lies below the top
  bool lowered = false;
  for (const ShapeRow& s : shape) {
    const int64_t j = at.j + s.dj;
    if (j < 0 || j >= g.height) continue;
    const int64_t i0 = std::max<int64_t>(at.i + s.i0, 0), i1 = std::min<int64_t>(at.i + s.i1, int64_t{g.width} - 1);
    if (i0 <= i1)
      lowered |= DeepenSpan(map_.DepthRow(static_cast<int32_t>(j)), static_cast<int32_t>(i0),
                            static_cast<int32_t>(i1), depth);
  }
  return lowered;
}

void Stock::CutSteps(ToolPoint from, ToolPoint to, const uint8_t* codes, size_t n, int32_t zUnit) {
  if (end_ != ToolEnd::Flat || map_.Empty() || map_.Grid().pitch > kShapePitch) {
    StockSink::CutSteps(from, to, codes, n, zUnit);
    return;
  }
  for (size_t k = 0; k < n;) {
    const size_t kept = CutKeptSteps(from, codes, k, n);
    k += kept;
    if (kept == 0) {
      const ToolPoint next = StepTo(from, codes[k], zUnit);
      Cut(from, next);
      from = next;
      ++k;
    }
  }
}

size_t Stock::CutKeptSteps(ToolPoint& at, const uint8_t* codes, size_t k, size_t n) {
  // What Cut does for each of these steps: the start's disc is cut at this level or deeper, so a
  // step cuts only what its shape adds; the level, the cells' place and what changed follow along.
  if (!placed_ || last_.x != at.x || last_.y != at.y || ((codes[k] >> 4) & 3) != 1) return 0;
  const int32_t level = LevelOfZ(at.z);  // the first step's end: a cut there below the bottom is told
  if (level >= map_.TopLevel() || lastLevel_ > level) return 0;
  const int32_t p = map_.Grid().pitch;
  StepCell cell = CellOfStep(at);
  ToolPoint lo = at, hi = at;  // the steps that lowered cells lie within
  bool lowered = false;
  const size_t first = k;
  for (; k < n; ++k) {
    const uint8_t code = codes[k];
    if (((code >> 4) & 3) != 1) break;  // Z moves
    const int dx = (code & 3) - 1, dy = ((code >> 2) & 3) - 1;
    const ToolPoint next{at.x + dx, at.y + dy, at.z};
    if (!Within(at) || !Within(next)) break;
    if ((dx != 0 || dy != 0) && CutKeptShape(cell, dx, dy, static_cast<uint16_t>(level))) {
      lowered = true;
      lo = {std::min({lo.x, at.x, next.x}), std::min({lo.y, at.y, next.y}), at.z};
      hi = {std::max({hi.x, at.x, next.x}), std::max({hi.y, at.y, next.y}), at.z};
    }
    cell.phaseX += dx;
    cell.phaseY += dy;
    if (cell.phaseX == p) cell = {cell.i + 1, cell.j, 0, cell.phaseY};
    if (cell.phaseX < 0) cell = {cell.i - 1, cell.j, p - 1, cell.phaseY};
    if (cell.phaseY == p) cell = {cell.i, cell.j + 1, cell.phaseX, 0};
    if (cell.phaseY < 0) cell = {cell.i, cell.j - 1, cell.phaseX, p - 1};
    at = next;
  }
  if (k == first) return 0;
  if (lowered) {
    removed_ = true;
    const int64_t r = disc_.Radius();
    NoteChanged(int64_t{lo.x} - r, int64_t{lo.y} - r, int64_t{hi.x} + r, int64_t{hi.y} + r);
  }
  last_ = at;
  lastLevel_ = level;
  return k - first;
}

// The cells a one-step capsule adds beyond its start's disc, for a start `phase` steps right of and
// above the centre of the cell that holds it; rows and columns relative to that cell.
const std::vector<Stock::ShapeRow>& Stock::StepShape(int dx, int dy, int32_t phaseX, int32_t phaseY) {
  const int32_t p = map_.Grid().pitch;
  if (shapes_.empty()) {
    shapes_.resize(static_cast<size_t>(9 * p * p));
    shapeBuilt_.assign(shapes_.size(), 0);
  }
  const size_t index = static_cast<size_t>(((dx + 1) * 3 + dy + 1) * p * p + phaseY * p + phaseX);
  std::vector<ShapeRow>& shape = shapes_[index];
  if (shapeBuilt_[index]) return shape;
  shapeBuilt_[index] = 1;
  const CapsuleRows rows(disc_, phaseX, phaseY, phaseX + dx, phaseY + dy);
  RowSpan spans[2];
  for (int64_t j = CeilDiv(rows.YLow(), p); j * p < rows.YHigh(); ++j) {
    const int n = rows.RowBeyondFirstDisc(j * p, spans);
    for (int k = 0; k < n; ++k) {
      const int64_t i0 = CeilDiv(phaseX + spans[k].lo, p), i1 = FloorDiv(phaseX + spans[k].hi, p);
      if (i0 <= i1) shape.push_back({static_cast<int32_t>(j), static_cast<int32_t>(i0), static_cast<int32_t>(i1)});
    }
  }
  return shape;
}

void Stock::NoteChanged(int64_t xLo, int64_t yLo, int64_t xHi, int64_t yHi) {
  const StockGrid& g = map_.Grid();
  CellRect r;
  r.i0 = static_cast<int32_t>(std::clamp<int64_t>(FloorDiv(xLo - g.x0, g.pitch), 0, g.width - 1));
  r.i1 = static_cast<int32_t>(std::clamp<int64_t>(CeilDiv(xHi - g.x0, g.pitch), 0, g.width - 1));
  r.j0 = static_cast<int32_t>(std::clamp<int64_t>(FloorDiv(yLo - g.y0, g.pitch), 0, g.height - 1));
  r.j1 = static_cast<int32_t>(std::clamp<int64_t>(CeilDiv(yHi - g.y0, g.pitch), 0, g.height - 1));
  Include(changed_, r);
}

}  // namespace cnc
