// The capsule's spans and the cuts made of them. A chord of the capsule on one scan line is the
// union of three pieces, each an integer interval: the disc round either end and the band between
// them (cells whose centre lies within r of the segment's line and whose foot falls on the segment).
// The chord is convex, so the union is its smallest left end and largest right end. The rim is
// decided by the way from the segment's nearest point to the cell (capsule_cut.h): each rim cell
// belongs to its nearest point, so the discs and the band agree on it wherever they meet, exactly as
// the drawing's pieces do (raster/line_raster.cpp), with the Y axis turned the other way up.
#include "stock/capsule_cut.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "numeric/int_div.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace cnc {
namespace {

// floor(sqrt(n)) for 0 <= n < 2^126: the floating estimate corrected to the exact root.
int64_t ISqrt(unsigned __int128 n) {
  auto r = static_cast<int64_t>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && static_cast<unsigned __int128>(r) * static_cast<unsigned __int128>(r) > n) --r;
  while (static_cast<unsigned __int128>(r + 1) * static_cast<unsigned __int128>(r + 1) <= n) ++r;
  return r;
}

int64_t Hold(int64_t v) { return std::clamp(v, -kStockReach, kStockReach); }

constexpr int64_t kNone = std::numeric_limits<int64_t>::max();

// Grows `into` by a piece; an empty `into` has lo == kNone.
void Join(RowSpan& into, const RowSpan& piece) {
  if (into.lo == kNone) {
    into = piece;
    return;
  }
  into.lo = std::min(into.lo, piece.lo);
  into.hi = std::max(into.hi, piece.hi);
}

// The rows of the grid whose scan lines lie in [yLow, yHigh): j0 .. j1 (false when none).
bool GridRows(const StockGrid& g, int64_t yLow, int64_t yHigh, int32_t& j0, int32_t& j1) {
  const int64_t lo = std::max<int64_t>(CeilDiv(yLow - g.y0, g.pitch), 0);
  const int64_t hi = std::min<int64_t>(CeilDiv(yHigh - g.y0, g.pitch) - 1, int64_t{g.height} - 1);
  if (lo > hi) return false;
  j0 = static_cast<int32_t>(lo);
  j1 = static_cast<int32_t>(hi);
  return true;
}

// SpanCells for the scan lines of one capsule, remembering the last span (the long middle of a
// capsule has the same span on line after line, exactly so along an axis), and dividing by the
// pitch through a multiplication.
class CellSpans {
 public:
  CellSpans(const StockGrid& g, int64_t x0) : pitch_(g.pitch), width_(g.width), x0_(x0 - g.x0) {}
  bool Of(const RowSpan& span, int32_t& i0, int32_t& i1) {
    if (!known_ || span.lo != last_.lo || span.hi != last_.hi) {
      known_ = true;
      last_ = span;
      const int64_t lo = std::max<int64_t>(pitch_.Ceil(x0_ + span.lo), 0);
      const int64_t hi = std::min<int64_t>(pitch_.Floor(x0_ + span.hi), width_ - 1);
      inside_ = lo <= hi;
      i0_ = static_cast<int32_t>(lo);
      i1_ = static_cast<int32_t>(hi);
    }
    i0 = i0_;
    i1 = i1_;
    return inside_;
  }

 private:
  FixedDivisor pitch_;
  int64_t width_;
  int64_t x0_;  // the capsule's first end, steps right of the grid's first centre
  bool known_ = false, inside_ = false;
  RowSpan last_{0, 0};
  int32_t i0_ = 0, i1_ = 0;
};

// The steady scan lines of a capsule (CapsuleRows::Steady) as cells: the lines yFrom .. yTo all
// hold cells i0 .. i1 (none when !inside).
struct SteadyCells {
  int64_t yFrom = 1, yTo = 0;
  bool inside = false;
  int32_t i0 = 0, i1 = 0;
  bool Holds(int64_t y) const { return y >= yFrom && y <= yTo; }
};

SteadyCells SteadyOf(const StockGrid& g, const CapsuleRows& rows) {
  SteadyCells s;
  RowSpan span;
  if (rows.Steady(s.yFrom, s.yTo, span)) {
    s.inside = SpanCells(g, rows.X0(), span, s.i0, s.i1);
  } else {
    s.yFrom = 1;
    s.yTo = 0;
  }
  return s;
}

// Visits every span of cells of the capsule by its row index: fn(j, i0, i1, y), y the row's centre
// in steps.
template <typename Fn>
bool ForEachRowSpan(HeightMap& map, const CapsuleRows& rows, Fn&& fn) {
  const StockGrid& g = map.Grid();
  int32_t j0, j1;
  if (!GridRows(g, rows.YLow(), rows.YHigh(), j0, j1)) return false;
  bool lowered = false;
  RowSpan span;
  CellSpans cells(g, rows.X0());
  const SteadyCells steady = SteadyOf(g, rows);
  CapsuleRows::Walk walk(rows, int64_t{g.y0} + int64_t{j0} * g.pitch, g.pitch);
  for (int32_t j = j0; j <= j1; ++j, walk.Next()) {
    const int64_t y = walk.Y();
    int32_t i0, i1;
    if (steady.Holds(y)) {
      if (steady.inside) lowered |= fn(j, steady.i0, steady.i1, y);
    } else if (walk.Row(span) && cells.Of(span, i0, i1)) {
      lowered |= fn(j, i0, i1, y);
    }
  }
  return lowered;
}

// The same with the row's cells, as depths (HeightMap::DepthRow): fn(row, i0, i1, y).
template <typename Fn>
bool ForEachSpan(HeightMap& map, const CapsuleRows& rows, Fn&& fn) {
  return ForEachRowSpan(map, rows, [&map, &fn](int32_t j, int32_t i0, int32_t i1, int64_t y) {
    return fn(map.DepthRow(j), i0, i1, y);
  });
}

// The same less the disc round the first end (whose cells are cut already): fn(row, i0, i1, y) for
// each piece, up to two a scan line.
template <typename Fn>
bool ForEachSpanBeyondFirstDisc(HeightMap& map, const CapsuleRows& rows, Fn&& fn) {
  const StockGrid& g = map.Grid();
  int32_t j0, j1;
  if (!GridRows(g, rows.YLow(), rows.YHigh(), j0, j1)) return false;
  bool lowered = false;
  RowSpan spans[2];
  CellSpans cells[2] = {CellSpans(g, rows.X0()), CellSpans(g, rows.X0())};
  const SteadyCells steady = SteadyOf(g, rows);  // the first disc does not reach these lines
  CapsuleRows::Walk walk(rows, int64_t{g.y0} + int64_t{j0} * g.pitch, g.pitch);
  for (int32_t j = j0; j <= j1; ++j, walk.Next()) {
    const int64_t y = walk.Y();
    if (steady.Holds(y)) {
      if (steady.inside) lowered |= fn(map.DepthRow(j), steady.i0, steady.i1, y);
      continue;
    }
    const int n = walk.RowBeyondFirstDisc(spans);
    for (int k = 0; k < n; ++k) {
      int32_t i0, i1;
      if (cells[k].Of(spans[k], i0, i1)) lowered |= fn(map.DepthRow(j), i0, i1, y);
    }
  }
  return lowered;
}

}  // namespace

void ToolDisc::SetRadius(int32_t radius) {
  const int64_t r = std::clamp<int64_t>(radius, 0, kStockReach - 1);
  if (r == r_ && (!half_.empty() || r > kTableRadius)) return;
  r_ = r;
  half_.clear();
  onRim_.clear();
  if (r > kTableRadius) return;
  half_.resize(static_cast<size_t>(r) + 1);
  onRim_.resize(static_cast<size_t>(r) + 1);
  for (int64_t v = 0; v <= r; ++v) {
    const int64_t rest = r * r - v * v;
    const int64_t k = ISqrt(static_cast<unsigned __int128>(rest));
    half_[static_cast<size_t>(v)] = static_cast<int32_t>(k);
    onRim_[static_cast<size_t>(v)] = k * k == rest;
  }
}

int64_t ToolDisc::Half(int64_t v) const {
  v = v < 0 ? -v : v;
  if (!half_.empty()) return half_[static_cast<size_t>(v)];
  return ISqrt(static_cast<unsigned __int128>(r_ * r_ - v * v));
}

bool ToolDisc::OnRim(int64_t v) const {
  v = v < 0 ? -v : v;
  if (!onRim_.empty()) return onRim_[static_cast<size_t>(v)] != 0;
  const int64_t k = Half(v);
  return k * k == r_ * r_ - v * v;
}

bool ToolDisc::SpanWide(int64_t v, int64_t& lo, int64_t& hi) const {
  const int64_t closed = Half(v);
  return Pick(v, closed, OnRim(v) ? closed - 1 : closed, lo, hi);
}

CapsuleRows::CapsuleRows(const ToolDisc& disc, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    : disc_(disc), x0_(Hold(x0)), y0_(Hold(y0)) {
  dx_ = Hold(x1) - x0_;
  dy_ = Hold(y1) - y0_;
  len2_ = dx_ * dx_ + dy_ * dy_;
  const int64_t r = disc.Radius();
  if (len2_ > 1) {
    const unsigned __int128 bound = static_cast<unsigned __int128>(r * r) * static_cast<unsigned __int128>(len2_);
    const int64_t k = ISqrt(bound);
    const bool exact = static_cast<unsigned __int128>(k) * static_cast<unsigned __int128>(k) == bound;
    // A cell of positive cross lies the way (dy, -dx) from the line: up when dx < 0, straight left
    // when dx = 0 and dy < 0. The rim counts on that side only.
    const bool positiveCounts = dx_ < 0 || (dx_ == 0 && dy_ < 0);
    bandPos_ = exact && !positiveCounts ? k - 1 : k;
    bandNeg_ = exact && positiveCounts ? k - 1 : k;
    // Along an axis the band's columns are the same on every scan line it reaches: worked out
    // once here instead of with two divisions a line.
    if (dx_ == 0) {
      axisBand_ = true;
      bandLo_ = dy_ > 0 ? CeilDiv(-bandNeg_, dy_) : CeilDiv(bandPos_, dy_);
      bandHi_ = dy_ > 0 ? FloorDiv(bandPos_, dy_) : FloorDiv(-bandNeg_, dy_);
    } else if (dy_ == 0) {
      axisBand_ = true;
      bandLo_ = dx_ > 0 ? 0 : CeilDiv(len2_, dx_);
      bandHi_ = dx_ > 0 ? FloorDiv(len2_, dx_) : 0;
    }
  }
  yLow_ = std::min(y0_, y0_ + dy_) - r;
  // A tool of no radius has no inside: no cell centre lies closer than 0 to the segment, and the
  // rim of a point is taken by none of its sides.
  yHigh_ = r == 0 ? yLow_ : std::max(y0_, y0_ + dy_) + r + 1;
}

// The band on the scan line v steps above the first end, in columns u right of it:
//   -bandNeg <= cross <= bandPos with cross = u·dy - v·dx, and 0 <= foot <= len² with foot = u·dx + v·dy.
bool CapsuleRows::BandPiece(int64_t v, RowSpan& span) const {
  if (len2_ <= 1) return false;  // a step along an axis has no cell between its two discs
  if (axisBand_) {
    // Only whether the scan line meets the band depends on it: the foot within the segment
    // (along Y), or the cross within the bounds (along X).
    const bool meets = dx_ == 0 ? (v * dy_ >= 0 && v * dy_ <= len2_) : (-v * dx_ <= bandPos_ && v * dx_ <= bandNeg_);
    if (!meets || bandLo_ > bandHi_) return false;
    span.lo = bandLo_;
    span.hi = bandHi_;
    return true;
  }
  int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
  const int64_t vdx = v * dx_, vdy = v * dy_;
  if (dy_ > 0) {
    lo = CeilDiv(vdx - bandNeg_, dy_);
    hi = FloorDiv(vdx + bandPos_, dy_);
  } else if (dy_ < 0) {
    lo = CeilDiv(vdx + bandPos_, dy_);
    hi = FloorDiv(vdx - bandNeg_, dy_);
  } else if (-vdx > bandPos_ || vdx > bandNeg_) {
    return false;
  }
  if (dx_ > 0) {
    lo = std::max(lo, CeilDiv(-vdy, dx_));
    hi = std::min(hi, FloorDiv(len2_ - vdy, dx_));
  } else if (dx_ < 0) {
    lo = std::max(lo, CeilDiv(len2_ - vdy, dx_));
    hi = std::min(hi, FloorDiv(-vdy, dx_));
  } else if (vdy < 0 || vdy > len2_) {
    return false;
  }
  if (lo > hi) return false;
  span.lo = lo;
  span.hi = hi;
  return true;
}

bool CapsuleRows::Steady(int64_t& yFrom, int64_t& yTo, RowSpan& span) const {
  // Along Y, the lines farther than r from both ends meet neither disc, and the band's columns do
  // not change from line to line.
  if (!axisBand_ || dx_ != 0 || bandLo_ > bandHi_) return false;
  const int64_t r = disc_.Radius();
  const int64_t vFrom = dy_ > 0 ? r + 1 : dy_ + r + 1, vTo = dy_ > 0 ? dy_ - r - 1 : -r - 1;
  if (vFrom > vTo) return false;
  yFrom = y0_ + vFrom;
  yTo = y0_ + vTo;
  span.lo = bandLo_;
  span.hi = bandHi_;
  return true;
}

bool CapsuleRows::Row(int64_t y, RowSpan& span) const {
  if (y < yLow_ || y >= yHigh_) return false;
  RowSpan band;
  return Compose(y, BandPiece(y - y0_, band) ? &band : nullptr, span);
}

bool CapsuleRows::Compose(int64_t y, const RowSpan* band, RowSpan& span) const {
  const int64_t v = y - y0_;
  span.lo = kNone;
  RowSpan piece;
  if (disc_.Span(v, piece.lo, piece.hi)) Join(span, piece);
  if ((dx_ != 0 || dy_ != 0) && disc_.Span(v - dy_, piece.lo, piece.hi)) {
    piece.lo += dx_;
    piece.hi += dx_;
    Join(span, piece);
  }
  if (band != nullptr) Join(span, *band);
  return span.lo != kNone && span.lo <= span.hi;
}

int CapsuleRows::RowBeyondFirstDisc(int64_t y, RowSpan out[2]) const {
  RowSpan whole;
  if (!Row(y, whole)) return 0;
  return BeyondFirstDisc(y, whole, out);
}

int CapsuleRows::BeyondFirstDisc(int64_t y, const RowSpan& whole, RowSpan out[2]) const {
  // The first disc's own cells on this scan line, by the same rule.
  RowSpan disc;
  if (!disc_.Span(y - y0_, disc.lo, disc.hi)) {
    out[0] = whole;
    return 1;
  }
  int n = 0;
  if (whole.lo < disc.lo) out[n++] = {whole.lo, std::min(whole.hi, disc.lo - 1)};
  if (whole.hi > disc.hi) out[n++] = {std::max(whole.lo, disc.hi + 1), whole.hi};
  return n;
}

// The band's bounds of BandPiece on the slanted segment's scan lines v, v + step, ...:
//   cross: -bandNeg <= u·dy - v·dx <= bandPos, foot: 0 <= u·dx + v·dy <= len².
CapsuleRows::Walk::Walk(const CapsuleRows& rows, int64_t y, int64_t step)
    : rows_(rows), y_(y), step_(step), slanted_(rows.dx_ != 0 && rows.dy_ != 0) {
  if (!slanted_) return;
  const int64_t v = y - rows.y0_, dx = rows.dx_, dy = rows.dy_;
  const int64_t crossLo = dy > 0 ? -rows.bandNeg_ : rows.bandPos_, crossHi = dy > 0 ? rows.bandPos_ : -rows.bandNeg_;
  crossLo_ = CeilDivWalk(v * dx + crossLo, dy, step * dx);
  crossHi_ = FloorDivWalk(v * dx + crossHi, dy, step * dx);
  const int64_t footLo = dx > 0 ? 0 : rows.len2_, footHi = dx > 0 ? rows.len2_ : 0;
  footLo_ = CeilDivWalk(footLo - v * dy, dx, -step * dy);
  footHi_ = FloorDivWalk(footHi - v * dy, dx, -step * dy);
}

bool CapsuleRows::Walk::Band(RowSpan& span) const {
  if (!slanted_) return rows_.BandPiece(y_ - rows_.y0_, span);
  span.lo = std::max(crossLo_.Value(), footLo_.Value());
  span.hi = std::min(crossHi_.Value(), footHi_.Value());
  return span.lo <= span.hi;
}

bool CapsuleRows::Walk::Row(RowSpan& span) const {
  if (y_ < rows_.yLow_ || y_ >= rows_.yHigh_) return false;
  RowSpan band;
  return rows_.Compose(y_, Band(band) ? &band : nullptr, span);
}

int CapsuleRows::Walk::RowBeyondFirstDisc(RowSpan out[2]) const {
  RowSpan whole;
  if (!Row(whole)) return 0;
  return rows_.BeyondFirstDisc(y_, whole, out);
}

void CapsuleRows::Walk::Next() {
  y_ += step_;
  if (!slanted_) return;
  crossLo_.Next();
  crossHi_.Next();
  footLo_.Next();
  footHi_.Next();
}

bool SpanCells(const StockGrid& grid, int64_t x0, const RowSpan& span, int32_t& i0, int32_t& i1) {
  const int64_t lo = std::max<int64_t>(CeilDiv(x0 + span.lo - grid.x0, grid.pitch), 0);
  const int64_t hi = std::min<int64_t>(FloorDiv(x0 + span.hi - grid.x0, grid.pitch), int64_t{grid.width} - 1);
  if (lo > hi) return false;
  i0 = static_cast<int32_t>(lo);
  i1 = static_cast<int32_t>(hi);
  return true;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
namespace {

__attribute__((target("avx2"))) bool DeepenCellsBy16(uint16_t* cells, int64_t n, uint16_t depth) {
  // As DeepenCellsBy8, sixteen at a time.
  const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(depth));
  const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + n - 16));
  const __m256i lastShort = _mm256_subs_epu16(limit, last);
  __m256i under = lastShort;
  for (int64_t i = 0; i + 16 < n; i += 16) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i));
    const __m256i shortfall = _mm256_subs_epu16(limit, d);
    under = _mm256_or_si256(under, shortfall);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + i), _mm256_add_epi16(d, shortfall));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + n - 16), _mm256_add_epi16(last, lastShort));
  return _mm256_testz_si256(under, under) == 0;
}

const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace

bool DeepenWideSpan(uint16_t* cells, int64_t n, uint16_t depth) {
  return kHasAvx2 ? DeepenCellsBy16(cells, n, depth) : DeepenCellsBy8(cells, n, depth);
}
#else
bool DeepenWideSpan(uint16_t* cells, int64_t n, uint16_t depth) {
  bool cut = false;
  for (int64_t i = 0; i < n; ++i) {
    if (cells[i] < depth) {
      cells[i] = depth;
      cut = true;
    }
  }
  return cut;
}
#endif

bool CutFlat(HeightMap& map, const ToolDisc& disc, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint16_t level,
             bool skipFirstDisc) {
  if (level >= map.TopLevel()) return false;  // at or above the top: nothing to cut
  const CapsuleRows rows(disc, x0, y0, x1, y1);
  const auto depth = static_cast<uint16_t>(map.TopLevel() - level);
  auto cut = [depth](uint16_t* row, int32_t i0, int32_t i1, int64_t) { return DeepenSpan(row, i0, i1, depth); };
  return skipFirstDisc ? ForEachSpanBeyondFirstDisc(map, rows, cut) : ForEachSpan(map, rows, cut);
}

namespace {

// The squared distance from (u, v) (steps, relative to the first end) to the segment to (dx, dy).
double SegmentDistance2(int64_t u, int64_t v, int64_t dx, int64_t dy) {
  const int64_t len2 = dx * dx + dy * dy;
  const int64_t foot = u * dx + v * dy;
  if (len2 == 0 || foot <= 0) return static_cast<double>(u * u + v * v);
  if (foot >= len2) return static_cast<double>((u - dx) * (u - dx) + (v - dy) * (v - dy));
  const double cross = static_cast<double>(u * dy - v * dx);
  return cross * cross / static_cast<double>(len2);
}

// How far the ball's surface lies above its tip over a point d² from its axis.
double BallRise(double r, double d2) { return r - std::sqrt(std::max(r * r - d2, 0.0)); }

}  // namespace

bool CutBall(HeightMap& map, const ToolDisc& disc, int64_t x0, int64_t y0, int64_t x1, int64_t y1, double zSteps,
             bool skipBehindStart) {
  const CapsuleRows rows(disc, x0, y0, x1, y1);
  const StockGrid& g = map.Grid();
  const double r = static_cast<double>(disc.Radius());
  const int32_t top = map.TopLevel();  // the cells keep depths below it
  const int64_t dx = Hold(x1) - rows.X0(), dy = Hold(y1) - Hold(y0), y0h = Hold(y0);
  skipBehindStart = skipBehindStart && (dx != 0 || dy != 0);
  const FixedDivisor pitch(g.pitch);
  return ForEachSpan(map, rows, [&](uint16_t* row, int32_t i0, int32_t i1, int64_t y) {
    bool lowered = false;
    if (skipBehindStart) {
      // Only the cells ahead of the start: foot = u·dx + v·dy > 0, u the cell's centre right of it.
      const int64_t v = y - y0h, xFirst = int64_t{g.x0} - rows.X0();  // u of column 0
      if (dx == 0) {
        if (v * dy <= 0) return false;
      } else if (dx > 0) {  // u >= floor(-v·dy / dx) + 1
        const int64_t first = pitch.Ceil(FloorDiv(-v * dy, dx) + 1 - xFirst);
        i0 = static_cast<int32_t>(std::clamp<int64_t>(first, i0, int64_t{i1} + 1));
      } else {  // u <= ceil(-v·dy / dx) - 1
        const int64_t last = pitch.Floor(CeilDiv(-v * dy, dx) - 1 - xFirst);
        i1 = static_cast<int32_t>(std::clamp<int64_t>(last, int64_t{i0} - 1, i1));
      }
    }
    for (int32_t i = i0; i <= i1; ++i) {
      const int64_t u = int64_t{g.x0} + int64_t{i} * g.pitch - rows.X0();
      const int32_t depth = top - map.LevelOf(zSteps + BallRise(r, SegmentDistance2(u, y - y0h, dx, dy)));
      if (row[i] < depth) {
        row[i] = static_cast<uint16_t>(depth);
        lowered = true;
      }
    }
    return lowered;
  });
}

bool CutFlatRamp(HeightMap& map, const ToolDisc& disc, int64_t x0, int64_t y0, double z0, int64_t x1, int64_t y1,
                 double z1) {
  // Seen from its lower end the ramp climbs: the cells under the face there see it at that end's
  // Z, and each other cell the face reaches first (lowest) as the tool, going up, enters it.
  if (z1 < z0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    std::swap(z0, z1);
  }
  const auto low = static_cast<uint16_t>(map.LevelOf(z0));
  bool lowered = CutFlat(map, disc, x0, y0, x0, y0, low);
  const CapsuleRows rows(disc, x0, y0, x1, y1);
  const StockGrid& g = map.Grid();
  const int64_t dx = Hold(x1) - rows.X0(), dy = Hold(y1) - Hold(y0), y0h = Hold(y0);
  const double len2 = static_cast<double>(dx * dx + dy * dy);
  if (len2 == 0) return lowered;
  const double r = static_cast<double>(disc.Radius());
  const int32_t top = map.TopLevel();  // the cells keep depths below it
  lowered |= ForEachSpanBeyondFirstDisc(map, rows, [&](uint16_t* row, int32_t i0, int32_t i1, int64_t y) {
    const int64_t v = y - y0h;
    bool any = false;
    for (int32_t i = i0; i <= i1; ++i) {
      const int64_t u = int64_t{g.x0} + int64_t{i} * g.pitch - rows.X0();
      const double foot = static_cast<double>(u * dx + v * dy);
      const double cross = static_cast<double>(u * dy - v * dx);
      const double half = std::sqrt(std::max(r * r * len2 - cross * cross, 0.0));
      const double t = std::clamp((foot - half) / len2, 0.0, 1.0);
      const int32_t depth = top - map.LevelOf(z0 + (z1 - z0) * t);
      if (row[i] < depth) {
        row[i] = static_cast<uint16_t>(depth);
        any = true;
      }
    }
    return any;
  });
  return lowered;
}

bool CutBallRamp(HeightMap& map, const ToolDisc& disc, int64_t x0, int64_t y0, double z0, int64_t x1, int64_t y1,
                 double z1) {
  const CapsuleRows rows(disc, x0, y0, x1, y1);
  const StockGrid& g = map.Grid();
  const int64_t dx = Hold(x1) - rows.X0(), dy = Hold(y1) - Hold(y0), y0h = Hold(y0);
  const double r = static_cast<double>(disc.Radius());
  const int32_t top = map.TopLevel();  // the cells keep depths below it
  const double ex = static_cast<double>(dx), ey = static_cast<double>(dy), ez = z1 - z0;
  const double len2 = ex * ex + ey * ey, e2 = len2 + ez * ez;
  return ForEachSpan(map, rows, [&](uint16_t* row, int32_t i0, int32_t i1, int64_t y) {
    bool lowered = false;
    const double ay = static_cast<double>(y - y0h);
    for (int32_t i = i0; i <= i1; ++i) {
      // The ball's centre runs from (0, 0, z0 + r) to (dx, dy, z1 + r); the material over the cell
      // goes down to the lowest point within r of that segment on the cell's vertical line: on
      // either end's sphere, or on the cylinder round the segment where its foot lies between them.
      const double ax = static_cast<double>(int64_t{g.x0} + int64_t{i} * g.pitch - rows.X0());
      const double d0 = ax * ax + ay * ay, d1 = (ax - ex) * (ax - ex) + (ay - ey) * (ay - ey);
      double z = std::numeric_limits<double>::infinity();
      if (d0 <= r * r) z = std::min(z, z0 + BallRise(r, d0));
      if (d1 <= r * r) z = std::min(z, z1 + BallRise(r, d1));
      if (len2 > 0) {
        // Points (ax, ay, z0 + r + s): distance² to the line r² at the roots of
        // len2·s² - 2·m·ez·s + (d0·e2 - m² - r²·e2) = 0, m = ax·ex + ay·ey.
        const double m = ax * ex + ay * ey;
        const double c = d0 * e2 - m * m - r * r * e2;
        const double disc2 = m * m * ez * ez - len2 * c;
        if (disc2 >= 0) {
          const double s = (m * ez - std::sqrt(disc2)) / len2;
          const double t = (m + s * ez) / e2;
          if (t >= 0 && t <= 1) z = std::min(z, z0 + r + s);
        }
      }
      if (!std::isfinite(z)) z = std::min(z0, z1) + r;  // a rim cell the rounding left out
      const int32_t depth = top - map.LevelOf(z);
      if (row[i] < depth) {
        row[i] = static_cast<uint16_t>(depth);
        lowered = true;
      }
    }
    return lowered;
  });
}

}  // namespace cnc
