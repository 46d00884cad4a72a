// Cutting the height map along a straight segment: the tool's footprint swept from one end to the
// other is a capsule (the disc of the tool radius round every point of the segment), taken scan
// line by scan line as spans of cells, and every cell of a span is lowered to the tool's height
// ("lower to": a cell never rises).
//
// The footprint is the drawing's capsule (raster/line_raster.h) mapped to cells, its rim half open
// the same way: a cell whose centre lies exactly the tool radius from the segment belongs to it when
// the way from the segment's nearest point to the centre points up (towards +Y; the drawing's rows
// grow downwards, the stock's upwards, so "up" is the same direction on both) or, where it has no Y
// part, to the left (towards -X). A tool of diameter D then covers exactly D cells of pitch 1 across
// a straight cut, two cuts that touch share no cell, and at one cell a pixel the cells of a cut are
// the pixels the drawing paints for the same segment with a pen of width D. Every bound is worked
// out exactly in integers (coordinates in steps, the radius in whole steps).
#pragma once

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numeric/int_div.h"
#include "stock/height_map.h"

namespace cnc {

// Coordinates are held within this many steps of 0 and the radius below it, which keeps every
// product of the row bounds within 64 bits.
inline constexpr int64_t kStockReach = int64_t{1} << 24;

// The disc of a tool radius r: for each scan line v steps from the centre, the largest k with
// k² + v² <= r², and whether k² + v² == r² (the cells at ±k lie on the rim).
class ToolDisc {
 public:
  void SetRadius(int32_t radius);
  int64_t Radius() const { return r_; }
  int64_t Half(int64_t v) const;    // |v| <= r
  bool OnRim(int64_t v) const;      // |v| <= r: the cells at ±Half(v) lie on the rim
  // The disc's cells on the scan line v steps above its centre, columns lo .. hi from it, by the
  // half-open rim: above the centre both rim cells are in, below it neither, on the centre's own
  // line the left one only. False when the line holds none.
  bool Span(int64_t v, int64_t& lo, int64_t& hi) const {
    if (v < -r_ || v > r_) return false;
    if (half_.empty()) return SpanWide(v, lo, hi);
    const auto a = static_cast<size_t>(v < 0 ? -v : v);
    const int64_t closed = half_[a];
    const int64_t open = onRim_[a] != 0 ? closed - 1 : closed;  // the largest k with k² + v² < r²
    return Pick(v, closed, open, lo, hi);
  }

 private:
  // Span for a tool too wide for the table.
  bool SpanWide(int64_t v, int64_t& lo, int64_t& hi) const;
  static bool Pick(int64_t v, int64_t closed, int64_t open, int64_t& lo, int64_t& hi) {
    // Above the centre both rim cells count, below it neither, on its line the left one only.
    lo = v >= 0 ? -closed : -open;
    hi = v > 0 ? closed : open;
    return lo <= hi;
  }

  static constexpr int64_t kTableRadius = 65536;  // radii up to this keep their spans as a table
  int64_t r_ = 0;
  std::vector<int32_t> half_;     // by |v|; empty for a wider tool
  std::vector<uint8_t> onRim_;
};

// One span of cells on a scan line: x from lo to hi steps relative to the segment's first end, ends
// included.
struct RowSpan {
  int64_t lo, hi;
};

// The capsule of a segment (x0, y0)-(x1, y1) with the disc's radius, row by row.
class CapsuleRows {
 public:
  CapsuleRows(const ToolDisc& disc, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

  // Scan lines y (steps) with YLow() <= y < YHigh() can hold cells of it.
  int64_t YLow() const { return yLow_; }
  int64_t YHigh() const { return yHigh_; }
  int64_t X0() const { return x0_; }
  // The capsule's cells on scan line y; false when it has none there.
  bool Row(int64_t y, RowSpan& span) const;
  // The same less the disc round the first end (whose cells are already cut): up to two spans,
  // their number returned.
  int RowBeyondFirstDisc(int64_t y, RowSpan out[2]) const;
  // The scan lines yFrom .. yTo whose cells are all `span` and none of the first disc's: the
  // middle of a capsule along Y, which the scan need not work out line by line. False when there
  // are none such (or the capsule does not run along Y).
  bool Steady(int64_t& yFrom, int64_t& yTo, RowSpan& span) const;

  // The scan lines y, y + step, y + 2 step, ... in turn, each as Row and RowBeyondFirstDisc give
  // it; the band's bounds across a slanted segment are followed from line to line instead of
  // divided out on each.
  class Walk {
   public:
    Walk(const CapsuleRows& rows, int64_t y, int64_t step);
    int64_t Y() const { return y_; }
    bool Row(RowSpan& span) const;
    int RowBeyondFirstDisc(RowSpan out[2]) const;
    void Next();

   private:
    bool Band(RowSpan& span) const;

    const CapsuleRows& rows_;
    int64_t y_, step_;
    bool slanted_;  // the bounds below are followed (a segment along neither axis)
    CeilDivWalk crossLo_, footLo_;
    FloorDivWalk crossHi_, footHi_;
  };

 private:
  bool BandPiece(int64_t v, RowSpan& span) const;
  // The row of the scan line y from its band piece (none: nullptr), and the same less the first
  // disc.
  bool Compose(int64_t y, const RowSpan* band, RowSpan& span) const;
  int BeyondFirstDisc(int64_t y, const RowSpan& whole, RowSpan out[2]) const;

  const ToolDisc& disc_;
  int64_t x0_, y0_, dx_, dy_, len2_;
  // The band between the ends: -bandNeg_ <= cross <= bandPos_ with cross = u·dy - v·dx, each bound
  // floor(r · |d|) or, where that is exact (a centre on the rim) and the rim's side does not count,
  // one less.
  int64_t bandPos_ = 0, bandNeg_ = 0;
  // Along an axis: the band's columns, the same on every scan line it meets.
  bool axisBand_ = false;
  int64_t bandLo_ = 0, bandHi_ = 0;
  int64_t yLow_, yHigh_;
};

// The cells of a row span: column indices i0 .. i1 of the map's grid (false when none lie there).
bool SpanCells(const StockGrid& grid, int64_t x0, const RowSpan& span, int32_t& i0, int32_t& i1);

// Lowers the cells of a flat end mill's footprint along the segment to `level`; with
// skipFirstDisc the disc round the first end is left out (its cells are at `level` or below
// already). Returns whether any cell was lowered.
bool CutFlat(HeightMap& map, const ToolDisc& disc, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint16_t level,
             bool skipFirstDisc = false);

// A ball end of the disc's radius whose tip stands at zSteps: each cell of the footprint at distance
// d from the segment is lowered to zSteps + r - sqrt(r² - d²), rounded to the nearest level. With
// skipBehindStart the cells whose nearest point of the segment is its first end are left out (a
// ball there at this Z or deeper has cut them already).
bool CutBall(HeightMap& map, const ToolDisc& disc, int64_t x0, int64_t y0, int64_t x1, int64_t y1, double zSteps,
             bool skipBehindStart = false);

// A flat end mill going straight from (x0, y0, z0) to (x1, y1, z1), Z changing on the way (a ramp,
// or a plunge where X and Y stay): each cell is lowered to the lowest Z the tool's face reaches
// while the cell lies under it, rounded to the nearest level.
bool CutFlatRamp(HeightMap& map, const ToolDisc& disc, int64_t x0, int64_t y0, double z0, int64_t x1, int64_t y1,
                 double z1);

// A ball end the same way: the lowest point the ball's surface reaches over each cell.
bool CutBallRamp(HeightMap& map, const ToolDisc& disc, int64_t x0, int64_t y0, double z0, int64_t x1, int64_t y1,
                 double z1);

#if defined(__SSE2__)
// Deepens n >= 8 cells (kept as depths below the top, HeightMap) to at least `depth`, eight at a
// time: each gains its shortfall (a saturating subtraction), and the shortfalls are or-ed to tell
// whether any was cut. The last eight, which overlap the ones before where n is no multiple of
// eight (cutting a cell twice changes nothing), are read first: read after the stores before them,
// they would wait for those to reach the cache.
inline bool DeepenCellsBy8(uint16_t* cells, int64_t n, uint16_t depth) {
  const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(depth));
  const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + n - 8));
  const __m128i lastShort = _mm_subs_epu16(limit, last);
  __m128i under = lastShort;
  for (int64_t i = 0; i + 8 < n; i += 8) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
    const __m128i shortfall = _mm_subs_epu16(limit, d);
    under = _mm_or_si128(under, shortfall);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), _mm_add_epi16(d, shortfall));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + n - 8), _mm_add_epi16(last, lastShort));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(under, _mm_setzero_si128())) != 0xFFFF;
}
#endif

// Spans of at least kWideSpan cells go to DeepenWideSpan, which takes sixteen at a time where the
// processor can (AVX2), else eight.
inline constexpr int64_t kWideSpan = 48;
bool DeepenWideSpan(uint16_t* cells, int64_t n, uint16_t depth);

// Cuts cells i0 .. i1 of a row of depths (HeightMap::DepthRow) to at least `depth` below the top;
// whether any was above it. Inline: it runs for every scan line of every cut, most of them a few
// dozen cells, many (a step's new edge) one or two.
inline bool DeepenSpan(uint16_t* row, int32_t i0, int32_t i1, uint16_t depth) {
  uint16_t* cells = row + i0;
  const int64_t n = int64_t{i1} - i0 + 1;
  if (n >= kWideSpan) return DeepenWideSpan(cells, n, depth);
#if defined(__SSE2__)
  if (n >= 8) return DeepenCellsBy8(cells, n, depth);
#endif
  bool cut = false;
  for (int64_t i = 0; i < n; ++i) {
    if (cells[i] < depth) {
      cells[i] = depth;
      cut = true;
    }
  }
  return cut;
}

}  // namespace cnc
