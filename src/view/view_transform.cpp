// The view: the mapping of machine steps to pixels of the drawing area, the pen, clearing the
// drawing, and the two texts of the position display (machine position and mouse pointer).
#include "view/view_transform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>

#include "numeric/fixed_format.h"
#include "numeric/real.h"

namespace cnc {
namespace {

// The units divisor of the displays. StepsPerUnit is 1, 39 or 100; a 0 would only come from a
// broken state, and then the displays show steps rather than dividing by zero.
Ext UnitDivisor(const SimState& s) {
  return s.StepsPerUnit != 0 ? static_cast<Ext>(s.StepsPerUnit) : 1.0L;
}

}  // namespace

namespace {

// The column of the grid every view at this scale shares that the point v lies in, and that of the
// view's origin: both products are exact (a 64-bit integer times a float's 24-bit significand
// needs no more than the 64 bits of Ext below 2^40 steps), and both are held to ±2^62 so that
// their difference stays in 64 bits before it saturates to the 32-bit range.
int32_t GridPixel(Ext v, int32_t origin, float scale) {
  constexpr int64_t kLimit = int64_t{1} << 62;
  const Ext sc = static_cast<Ext>(scale);
  const int64_t at = std::clamp<int64_t>(Round64(v * sc), -kLimit, kLimit);
  const int64_t base = std::clamp<int64_t>(Round64(static_cast<Ext>(origin) * sc), -kLimit, kLimit);
  return SaturateToInt32(at - base);
}

}  // namespace

// The differences are formed in 64 bits: a step position far from the origin gives the large
// pixel it means instead of a wrapped one; the rounding saturates at the 32-bit range.
int32_t StepToPixelX(const SimState& s, int64_t x) {
  if (s.ViewOverridden) return GridPixel(static_cast<Ext>(x), s.ViewOriginX, s.ViewScale);
  const int64_t dx = x - static_cast<int64_t>(s.ViewOriginX);
  return Round(static_cast<Ext>(dx) * static_cast<Ext>(s.ViewScale));
}

int32_t StepToPixelQ(const SimState& s, int64_t y) {
  if (s.ViewOverridden) return GridPixel(static_cast<Ext>(y), s.ViewOriginY, s.ViewScale);
  const int64_t dy = y - static_cast<int64_t>(s.ViewOriginY);
  return Round(static_cast<Ext>(dy) * static_cast<Ext>(s.ViewScale));
}

int32_t PointToPixelX(const SimState& s, long double x) {
  if (s.ViewOverridden) return GridPixel(x, s.ViewOriginX, s.ViewScale);
  return Round((x - s.ViewOriginX) * static_cast<Ext>(s.ViewScale));
}

int32_t PointToPixelQ(const SimState& s, long double y) {
  if (s.ViewOverridden) return GridPixel(y, s.ViewOriginY, s.ViewScale);
  return Round((y - s.ViewOriginY) * static_cast<Ext>(s.ViewScale));
}

namespace {

// The pixel of pos and the range [lo, hi] of 16-bit positions around it that map to the same
// pixel, by the fit's rule or (grid) a view override's. For a positive scale the pixel, an exact
// integer times a float rounded to an integer, never falls as the position grows; so the range is
// certain once the transform itself has been checked at its ends and just beyond them. The ends are
// estimated from the inverse transform and moved to the exact boundary, which is at most a step or
// two away. At half a pixel per step or more a range would rarely hold more than one position, and
// a scale that is not positive holds only pos.
int32_t PixelAndRange(int32_t origin, float scale, bool grid, uint16_t pos, int32_t& lo, int32_t& hi) {
  const Ext sc = static_cast<Ext>(scale);
  auto pixel = [&](int64_t v) {
    return grid ? GridPixel(static_cast<Ext>(v), origin, scale) : Round(static_cast<Ext>(v - origin) * sc);
  };
  const int32_t p = pixel(pos);
  lo = hi = pos;
  if (!(scale > 0.0f && scale < 0.5f)) return p;
  constexpr int64_t kTop = 65535;
  // The edges lie near origin + (p -/+ 0.5) / scale (on the grid: near (p + Round(origin · scale)
  // -/+ 0.5) / scale); held to [0, pos] and [pos, 65535] first, which also catches an infinite
  // quotient.
  const Ext at = grid ? static_cast<Ext>(p) + static_cast<Ext>(Round64(static_cast<Ext>(origin) * sc))
                      : static_cast<Ext>(p);
  const Ext shift = grid ? 0.0L : static_cast<Ext>(origin);
  const Ext up = (at + 0.5L) / sc + shift;
  const Ext down = (at - 0.5L) / sc + shift;
  int64_t h = up >= static_cast<Ext>(kTop)  ? kTop
              : up <= static_cast<Ext>(pos) ? pos
                                            : static_cast<int64_t>(up);
  int64_t l = down <= 0 ? 0 : down >= static_cast<Ext>(pos) ? pos : static_cast<int64_t>(down);
  while (h > pos && pixel(h) != p)
    --h;
  while (h < kTop && pixel(h + 1) == p)
    ++h;
  while (l < pos && pixel(l) != p)
    ++l;
  while (l > 0 && pixel(l - 1) == p)
    --l;
  lo = static_cast<int32_t>(l);
  hi = static_cast<int32_t>(h);
  return p;
}

// PixelAndRange, looked up in the table of the ranges worked out before for this view.
int32_t RememberedPixel(RangeTable& table, int32_t origin, float scale, bool grid, uint16_t pos, int32_t& lo,
                        int32_t& hi) {
  const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(origin)) << 32) | std::bit_cast<uint32_t>(scale);
  const uint8_t kind = grid ? 1 : 0;
  if (const RangeTable::Range* r = table.Find(key, pos, kind)) {
    lo = r->lo;
    hi = r->hi;
    return r->value;
  }
  const int32_t p = PixelAndRange(origin, scale, grid, pos, lo, hi);
  table.Remember(key, p, lo, hi, kind);
  return p;
}

// The first position p in [from, 65536) at which the nondecreasing predicate holds (65536 when
// none), looked for first within a few positions of `guess` and then by halving.
template <class Pred>
int64_t FirstWhere(Pred holds, int64_t guess, int64_t from) {
  constexpr int64_t kEnd = 65536;
  if (guess > from && guess < kEnd) {
    int64_t p = guess;
    if (holds(p)) {
      for (int i = 0; i < 4 && p > from; ++i, --p)
        if (!holds(p - 1)) return p;
    } else {
      for (int i = 0; i < 4 && p + 1 < kEnd; ++i)
        if (holds(++p)) return p;  // !holds(p - 1) was seen just before
    }
  }
  int64_t lo = from, hi = kEnd;  // holds(hi) counts as true, !holds(lo - 1)
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (holds(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// The positions p whose unit Round(Store(p / stepsPerUnit)), as ShowPosition computes it, is
// `shown`. They form one range because the unit never falls as p grows; it is empty (lo above hi)
// when no 16-bit position shows that unit.
void ShownRange(int32_t stepsPerUnit, uint16_t shown, int32_t& lo, int32_t& hi) {
  const Ext div = static_cast<Ext>(stepsPerUnit);
  auto unit = [&](int64_t p) { return Round(static_cast<Ext>(Store(static_cast<Ext>(p) / div))); };
  const int32_t target = shown;
  // The ends lie near (shown -/+ 0.5) * stepsPerUnit.
  const int64_t first = FirstWhere([&](int64_t p) { return unit(p) >= target; },
                                   static_cast<int64_t>((target - 0.5L) * div) + 1, 0);
  const int64_t beyond = FirstWhere([&](int64_t p) { return unit(p) > target; },
                                    static_cast<int64_t>((target + 0.5L) * div) + 1, first);
  lo = static_cast<int32_t>(first);
  hi = static_cast<int32_t>(beyond - 1);
}

// ShownRange, looked up in the table of the ranges worked out before for these units. The table
// is indexed by position: the one at `pos` serves when it is the range of `shown` (the position
// mostly is in the unit it shows).
void RememberedShownRange(SimState& s, uint16_t pos, uint16_t shown, int32_t& lo, int32_t& hi) {
  const uint64_t key = static_cast<uint32_t>(s.StepsPerUnit);
  if (const RangeTable::Range* r = s.ShownRanges.Find(key, pos); r != nullptr && r->value == shown) {
    lo = r->lo;
    hi = r->hi;
    return;
  }
  ShownRange(s.StepsPerUnit, shown, lo, hi);
  if (lo <= hi) s.ShownRanges.Remember(key, shown, lo, hi);
}

}  // namespace

// Only whole positive units are remembered; with any other (a broken state) every position counts
// as not surely shown, and ShowPosition decides.
void RefreshShownMemo(SimState& s) {
  ShownUnitMemo& m = s.ShownMemo;
  // Mostly one axis has moved to its next unit: the other's range stands.
  const bool sameUnits = m.stepsPerUnit == s.StepsPerUnit;
  const bool newX = !sameUnits || m.shownX != s.ShownX, newY = !sameUnits || m.shownY != s.ShownY;
  m.stepsPerUnit = s.StepsPerUnit;
  m.shownX = s.ShownX;
  m.shownY = s.ShownY;
  if (s.StepsPerUnit < 1) {
    m.xLo = m.yLo = 1;
    m.xHi = m.yHi = 0;
    return;
  }
  if (newX) RememberedShownRange(s, s.PosX, s.ShownX, m.xLo, m.xHi);
  if (newY) RememberedShownRange(s, s.PosY, s.ShownY, m.yLo, m.yHi);
}

void RefreshPixelMemo(SimState& s) {
  StepPixelMemo& m = s.PixelMemo;
  if (!(m.scale == s.ViewScale && m.originX == s.ViewOriginX && m.originY == s.ViewOriginY &&
        m.overridden == s.ViewOverridden)) {
    m = StepPixelMemo{};
    m.scale = s.ViewScale;
    m.originX = s.ViewOriginX;
    m.originY = s.ViewOriginY;
    m.overridden = s.ViewOverridden;
  }
  if (s.PosX < m.xLo || s.PosX > m.xHi)
    m.px = RememberedPixel(s.PixelRangesX, m.originX, m.scale, m.overridden, s.PosX, m.xLo, m.xHi);
  if (s.PosY < m.yLo || s.PosY > m.yHi)
    m.qy = RememberedPixel(s.PixelRangesY, m.originY, m.scale, m.overridden, s.PosY, m.yLo, m.yHi);
}

// Step Y grows upwards, pixel rows downwards: the flip is by the current height of the drawing.
Pixel StepToPixel(const SimState& s, int64_t x, int64_t y) {
  const int64_t row = static_cast<int64_t>(s.PaintBox1.Height()) - StepToPixelQ(s, y);
  return Pixel{StepToPixelX(s, x), SaturateToInt32(row)};
}

// The target follows the position (unwrapped), so a following linear move has nothing pending,
// while the machine itself keeps only the low 16 bits.
void MoveToStep(SimState& s, int32_t x, int32_t y) {
  const Pixel p = StepToPixel(s, x, y);
  s.PaintBox1.MoveTo(p.x, p.y);
  s.PosX = Low16(x);
  s.PosY = Low16(y);
  s.TargetX = Store(static_cast<Ext>(x));
  s.TargetY = Store(static_cast<Ext>(y));
}

void PenToPassStart(SimState& s) {
  if (s.ViewOverridden) MoveToStep(s, s.PosX, s.PosY);
}

std::string PositionReadingText(const PositionReading& r) {
  return r.zInMm ? FormatPositionZMm(r.xs, r.ys, r.zMm, r.separator) : FormatPosition(r.xs, r.ys, r.z, r.separator);
}

// Called at every step of the main pass: unless forced it returns at once while the whole-unit
// position and Z stay as last shown, so text and message processing happen once per unit.
void ShowPosition(SimState& s, bool force) {
  if (!s.PositionShown) return;
  if (!force && PositionSurelyShown(s)) return;
  const float xs = Store(static_cast<Ext>(s.PosX) / UnitDivisor(s));
  const float ys = Store(static_cast<Ext>(s.PosY) / UnitDivisor(s));
  const int32_t roundX = Round(static_cast<Ext>(xs));
  const int32_t roundY = Round(static_cast<Ext>(ys));
  if (!force && roundX == static_cast<int32_t>(s.ShownX) && roundY == static_cast<int32_t>(s.ShownY) &&
      ShownZUnit(s, s.PosZ) == ShownZUnit(s, s.ShownZ)) {
    return;
  }
  PositionReading& r = s.ShownReading;
  r.xs = xs;
  r.ys = ys;
  r.z = s.PosZ;
  r.zInMm = s.ZInSteps;
  r.zMm = static_cast<Ext>(s.PosZ) / kStepsPerMillimetre;
  r.separator = s.DecimalSeparator;
  if (s.Form1.WritesPosition()) {
    s.Form1.PositionChanged();
  } else {
    s.Form1.SetStaticText1(PositionReadingText(r));
  }
  s.ShownX = Low16(roundX);
  s.ShownY = Low16(roundY);
  s.ShownZ = s.PosZ;
  s.Form1.ProcessMessages();
}

// The brush of the drawing area is always white; width and mode of the pen stay as they are.
void ClearView(SimState& s) {
  Canvas& c = s.PaintBox1;
  c.SetPenColor(clWindow);
  c.FillRect(0, 0, c.Width(), c.Height());
}

// A width that rounds below 0 (a negative tool radius) draws like width 0, the thinnest line.
void SetPen(SimState& s, TColor color, int32_t width) {
  s.PaintBox1.SetPenColor(color);
  if (width == -1) return;
  const int32_t pixels = Round(static_cast<Ext>(width) * static_cast<Ext>(s.ViewScale));
  s.PaintBox1.SetPenWidth(pixels < 0 ? 0 : pixels);
}

int32_t TravelPenPixels(const SimState& s) {
  const int32_t pixels = Round(static_cast<Ext>(s.ViewScale));
  return pixels < 0 ? 0 : pixels;
}

// The added 1 is one step. With a view scale of 0 (no fit yet could give one, but the state
// allows it) every step sits at the left and bottom edges, so the pointer shows the origin.
void PaintBox1MouseMove(SimState& s, int x, int y) {
  const Ext scale = static_cast<Ext>(s.ViewScale);
  const Ext h = static_cast<Ext>(s.PaintBox1.Height());
  const Ext fromLeft = scale != 0 ? static_cast<Ext>(x) / scale : 0.0L;
  const Ext fromBottom = scale != 0 ? (h - static_cast<Ext>(y)) / scale : 0.0L;
  const Ext xu = (fromLeft + static_cast<Ext>(s.ViewOriginX) + 1.0L) / UnitDivisor(s);
  const Ext yu = (fromBottom + static_cast<Ext>(s.ViewOriginY) + 1.0L) / UnitDivisor(s);
  s.Form1.SetStaticText1(FormatPointer(xu, yu, s.DecimalSeparator));
}

std::string FormatPosition(long double xs, long double ys, int32_t z, char decimalSeparator) {
  std::string out;
  out.reserve(32);
  AppendFixed(out, xs, 6, 2, decimalSeparator);
  AppendFixed(out, ys, 7, 2, decimalSeparator);
  AppendInt(out, z, 3);
  return out;
}

std::string FormatPositionZMm(long double xs, long double ys, long double zMm, char decimalSeparator) {
  std::string out;
  out.reserve(32);
  AppendFixed(out, xs, 6, 2, decimalSeparator);
  AppendFixed(out, ys, 7, 2, decimalSeparator);
  AppendFixed(out, zMm, 7, 2, decimalSeparator);
  return out;
}

std::string FormatPointer(long double xu, long double yu, char decimalSeparator) {
  std::string out;
  out.reserve(32);
  AppendFixed(out, xu, 6, 2, decimalSeparator);
  AppendFixed(out, yu, 7, 2, decimalSeparator);
  out.append(8, ' ');
  return out;
}

}  // namespace cnc
