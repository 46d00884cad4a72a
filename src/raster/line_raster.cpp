// The capsule and the one-pixel line, scan line by scan line. A capsule's pixels on one scan line
// are consecutive (the capsule is convex), and they are the union of three exact pieces: the disc
// around each end and the band between the ends. Each piece is an integer interval worked out
// with integer square roots and floor divisions, so no pixel depends on rounding.
//
// The rim: a pixel centre exactly half the pen width from the segment is painted when the way from
// the segment's nearest point to it points up, or straight left. A pen is then a disc that holds
// w rows and w columns, and a capsule is that disc moved along the segment: each rim pixel belongs
// to its nearest point, so the discs and the band agree on it wherever they meet.
#include "raster/line_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cnc {
namespace {

// floor(a / b) and ceil(a / b) for b != 0, whatever the signs; I is int64_t, or __int128 for a
// line with an end far outside the image.
template <typename I>
I FloorDiv(I a, I b) {
  I q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

template <typename I>
I CeilDiv(I a, I b) {
  I q = a / b;
  if ((a % b != 0) && ((a < 0) == (b < 0))) ++q;
  return q;
}

template <typename I>
I Abs(I v) {
  return v < 0 ? -v : v;
}

// floor(sqrt(n)) for 0 <= n < 2^127 (the root stays below 2^63.5): the floating estimate is
// corrected to the exact root.
uint64_t ISqrt(unsigned __int128 n) {
  using U = unsigned __int128;
  auto r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && U{r} * U{r} > n) --r;
  while (U{r + 1} * U{r + 1} <= n) ++r;
  return r;
}

// The integers u with lo <= a·u <= hi (a != 0).
template <typename I>
void SolveLinear(I a, I lo, I hi, I& uLo, I& uHi) {
  if (a > 0) {
    uLo = CeilDiv(lo, a);
    uHi = FloorDiv(hi, a);
  } else {
    uLo = CeilDiv(hi, a);
    uHi = FloorDiv(lo, a);
  }
}

template <typename I>
void FillSpan(const PixelRows& image, int64_t row, I lo, I hi, uint32_t value) {
  lo = std::max<I>(lo, 0);
  hi = std::min<I>(hi, image.width - 1);
  if (lo > hi) return;
  uint32_t* line = image.bits + row * image.stride;
  std::fill(line + static_cast<int64_t>(lo), line + static_cast<int64_t>(hi) + 1, value);
}

// Every end within this many pixels of the image keeps each product of the capsule and the thin
// line inside 64 bits (pens up to 2^31 wide); a line reaching farther is drawn in 128 bits.
constexpr int64_t kNearReach = int64_t{1} << 20;

bool Near(const PixelRows& image, int x1, int y1, int x2, int y2) {
  auto nearX = [&](int x) { return x >= -kNearReach && x <= image.width + kNearReach; };
  auto nearY = [&](int y) { return y >= -kNearReach && y <= image.height + kNearReach; };
  return nearX(x1) && nearX(x2) && nearY(y1) && nearY(y2);
}

// The segment of a capsule in the integer type its products need.
template <typename I>
struct Segment {
  I dx, dy, len2;      // direction and its squared length
  I bandPos, bandNeg;  // the band: -bandNeg <= 2 · cross <= bandPos
};

// The band's bounds on 2 · cross for the root k = floor(sqrt(width² · len2)): a pixel centre
// within it is closer than half the width to the line unless 2 · |cross| = k and k is the exact
// root. There it lies on the rim, painted on the upper side only. The way from the line to a pixel
// of positive cross is (dy, -dx): up when dx > 0, straight left when dx = 0 and dy < 0.
template <typename I>
void SetBand(Segment<I>& g, I k, bool exact) {
  const bool positiveUp = g.dx > 0 || (g.dx == 0 && g.dy < 0);
  g.bandPos = exact && !positiveUp ? k - 1 : k;
  g.bandNeg = exact && positiveUp ? k - 1 : k;
}

// The segment of a step (dx, dy), each of -1, 0, 1, for a pen of width² widthSq. A diagonal
// step's root, of 2 · width², is never exact.
Segment<int64_t> StepSegment(int dx, int dy, int64_t widthSq) {
  Segment<int64_t> g;
  g.dx = dx;
  g.dy = dy;
  g.len2 = int64_t{dx} * dx + int64_t{dy} * dy;
  SetBand<int64_t>(g, g.len2 > 1 ? static_cast<int64_t>(ISqrt(static_cast<unsigned __int128>(widthSq) * 2)) : 0, false);
  return g;
}

template <typename I>
struct Span {
  I lo, hi;
};

// On the scan line v rows below the first end: the pixels u columns right of it whose centre is
// within the band round the line through both ends (-bandNeg <= 2 · cross <= bandPos, cross =
// u·dy - v·dx, exact because 2 · cross is an integer) and whose foot lies between the ends
// (0 <= u·dx + v·dy <= len2).
template <typename I>
void BandSpan(const Segment<I>& g, I v, Span<I>& span) {
  constexpr I kMin = std::numeric_limits<I>::min(), kMax = std::numeric_limits<I>::max();
  I aLo, aHi;
  if (g.dy == 0) {
    const I twiceCross = -2 * v * g.dx;
    if (twiceCross > g.bandPos || twiceCross < -g.bandNeg) return;
    aLo = kMin;
    aHi = kMax;
  } else {
    SolveLinear<I>(2 * g.dy, 2 * v * g.dx - g.bandNeg, 2 * v * g.dx + g.bandPos, aLo, aHi);
  }
  I bLo, bHi;
  if (g.dx == 0) {
    if (v * g.dy < 0 || v * g.dy > g.len2) return;
    bLo = kMin;
    bHi = kMax;
  } else {
    SolveLinear<I>(g.dx, -v * g.dy, g.len2 - v * g.dy, bLo, bHi);
  }
  const I lo = std::max(aLo, bLo), hi = std::min(aHi, bHi);
  if (lo > hi) return;
  span.lo = std::min(span.lo, lo);
  span.hi = std::max(span.hi, hi);
}

// The capsule's span on the scan line v1 rows below the first end (v2 below the second),
// relative to the first end's column; disc(v, lo, hi) gives the pen's disc span v rows below its
// centre. False when the row holds no pixel of it.
template <typename I, typename Disc>
bool CapsuleRow(const Segment<I>& g, int64_t v1, int64_t v2, const Disc& disc, Span<I>& span) {
  span = {std::numeric_limits<I>::max(), std::numeric_limits<I>::min()};
  int64_t lo, hi;
  if (disc(v1, lo, hi)) span = {lo, hi};
  if (disc(v2, lo, hi)) {  // the second disc is shifted by dx
    span.lo = std::min<I>(span.lo, g.dx + lo);
    span.hi = std::max<I>(span.hi, g.dx + hi);
  }
  // A segment of no length or one step along an axis adds no pixel between its two discs.
  if (g.len2 > 1) BandSpan<I>(g, v1, span);
  return span.lo <= span.hi;
}

// The capsule scan line by scan line, rows clipped to the image; r is half the pen width (the disc
// reaches no farther). With `painted`, the disc round the first end already holds the value: only
// what lies left and right of it on each row is written (the capsule is convex, one span a row).
template <typename I, typename Disc>
void DrawCapsule(const PixelRows& image, const Segment<I>& g, int x1, int y1, int y2, int64_t r,
                 const Disc& disc, uint32_t value, const Disc* painted = nullptr) {
  const int64_t top = std::max<int64_t>(int64_t{std::min(y1, y2)} - r, 0);
  const int64_t bottom = std::min<int64_t>(int64_t{std::max(y1, y2)} + r, image.height - 1);
  Span<I> span;
  for (int64_t row = top; row <= bottom; ++row) {
    if (!CapsuleRow<I>(g, row - y1, row - y2, disc, span)) continue;
    int64_t discLo, discHi;
    if (painted != nullptr && (*painted)(row - y1, discLo, discHi)) {
      FillSpan<I>(image, row, x1 + span.lo, x1 + std::min<I>(span.hi, discLo - 1), value);
      FillSpan<I>(image, row, x1 + std::max<I>(span.lo, discHi + 1), x1 + span.hi, value);
    } else {
      FillSpan<I>(image, row, x1 + span.lo, x1 + span.hi, value);
    }
  }
}

// The one-pixel line, columns (or rows) along the longer axis clipped to the image.
template <typename I>
void DrawThin(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value) {
  const bool steep = std::abs(static_cast<int64_t>(y2) - y1) > std::abs(static_cast<int64_t>(x2) - x1);
  // Walk along the longer axis from its smaller end, so both directions give the same pixels.
  int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const I da = a2 - a1, db = b2 - b1;
  const int64_t aLimit = steep ? image.height - 1 : image.width - 1;
  const int64_t bLimit = steep ? image.width - 1 : image.height - 1;
  for (int64_t a = std::max<int64_t>(a1, 0); a <= std::min(a2, aLimit); ++a) {
    // b1 + round((a - a1) · db / da), halves upwards.
    const I b = da == 0 ? I{b1} : b1 + FloorDiv<I>(2 * I{a - a1} * db + da, 2 * da);
    if (b < 0 || b > bLimit) continue;
    const int64_t x = steep ? static_cast<int64_t>(b) : a, y = steep ? a : static_cast<int64_t>(b);
    image.bits[y * image.stride + x] = value;
  }
}

}  // namespace

void CapsuleRaster::SetWidth(int penWidth) {
  if (penWidth == width_) return;
  width_ = penWidth;
  widthSq_ = static_cast<int64_t>(penWidth) * penWidth;
  closedHalf_.clear();
  openHalf_.clear();
  for (std::vector<StepRow>& shape : steps_)
    shape.clear();
  for (std::vector<StepRow>& shape : freshSteps_)
    shape.clear();
  if (penWidth <= kTableWidth) {
    for (int64_t a = 0; a <= penWidth / 2; ++a) {
      closedHalf_.push_back(static_cast<int32_t>(ClosedHalf(a)));
      openHalf_.push_back(static_cast<int32_t>(OpenHalf(a)));
    }
  }
  bandLen2_ = -1;
}

// 4(k² + a²) <= w²  <=>  2k <= sqrt(w² - 4a²)  <=>  k <= floor(isqrt(w² - 4a²) / 2), for a <= w / 2.
int64_t CapsuleRaster::ClosedHalf(int64_t a) const {
  if (static_cast<size_t>(a) < closedHalf_.size()) return closedHalf_[static_cast<size_t>(a)];
  return static_cast<int64_t>(ISqrt(static_cast<unsigned __int128>(widthSq_ - 4 * a * a)) / 2);
}

// 4(k² + a²) < w²  <=>  4k² <= w² - 4a² - 1  <=>  k <= floor(isqrt(w² - 4a² - 1) / 2).
int64_t CapsuleRaster::OpenHalf(int64_t a) const {
  if (static_cast<size_t>(a) < openHalf_.size()) return openHalf_[static_cast<size_t>(a)];
  const int64_t m = widthSq_ - 4 * a * a;
  if (m <= 0) return -1;
  return static_cast<int64_t>(ISqrt(static_cast<unsigned __int128>(m - 1)) / 2);
}

// Above the centre the rim is painted, below it is not; on the centre's own row it is painted on
// the left only.
bool CapsuleRaster::DiscSpan(int64_t v, int64_t& lo, int64_t& hi) const {
  const int64_t a = v < 0 ? -v : v;
  if (a > width_ / 2) return false;
  if (v < 0) {
    hi = ClosedHalf(a);
    lo = -hi;
  } else if (v > 0) {
    hi = OpenHalf(a);
    lo = -hi;
  } else {
    lo = -ClosedHalf(0);
    hi = OpenHalf(0);
  }
  return lo <= hi;
}

// The spans of the capsule of a step (dx, dy), each of -1, 0, 1, from (0, 0), row by row; with
// `fresh` only the parts beyond the disc round (0, 0), up to two spans a row.
const std::vector<CapsuleRaster::StepRow>& CapsuleRaster::StepShape(int dx, int dy, bool fresh) {
  const size_t index = static_cast<size_t>((dx + 1) * 3 + dy + 1);
  std::vector<StepRow>& shape = fresh ? freshSteps_[index] : steps_[index];
  if (!shape.empty()) return shape;
  const int64_t r = width_ / 2;
  const Segment<int64_t> g = StepSegment(dx, dy, widthSq_);
  auto disc = [this](int64_t v, int64_t& lo, int64_t& hi) { return DiscSpan(v, lo, hi); };
  Span<int64_t> span;
  auto add = [&](int64_t v, int64_t lo, int64_t hi) {
    if (lo <= hi) shape.push_back({static_cast<int32_t>(v), static_cast<int32_t>(lo), static_cast<int32_t>(hi)});
  };
  for (int64_t v = std::min(0, dy) - r; v <= std::max(0, dy) + r; ++v) {
    if (!CapsuleRow<int64_t>(g, v, v - dy, disc, span)) continue;
    int64_t discLo, discHi;
    if (fresh && DiscSpan(v, discLo, discHi)) {
      // Left and right of the first disc: the capsule is convex, one span a row.
      add(v, span.lo, std::min(span.hi, discLo - 1));
      add(v, std::max(span.lo, discHi + 1), span.hi);
    } else {
      add(v, span.lo, span.hi);
    }
  }
  // A step of no length adds nothing to its painted disc; an empty shape would be built again at
  // every call, so it keeps one row that paints nothing.
  if (shape.empty()) shape.push_back({0, 1, 0});
  return shape;
}

void CapsuleRaster::Draw(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value,
                         bool firstDiscPainted) {
  const int64_t r = width_ / 2;
  // The capsule lies within half the width of its ends' box: one wholly beside the image paints
  // nothing (most steps of a view that shows a small part of the run).
  if (int64_t{std::max(x1, x2)} + r < 0 || int64_t{std::min(x1, x2)} - r >= image.width ||
      int64_t{std::max(y1, y2)} + r < 0 || int64_t{std::min(y1, y2)} - r >= image.height) {
    return;
  }
  if (!Near(image, x1, y1, x2, y2)) {
    DrawFar(image, x1, y1, x2, y2, value);
    return;
  }
  auto disc = [this](int64_t v, int64_t& lo, int64_t& hi) { return DiscSpan(v, lo, hi); };
  const int64_t stepX = int64_t{x2} - x1, stepY = int64_t{y2} - y1;
  const bool oneStep = std::abs(stepX) <= 1 && std::abs(stepY) <= 1;
  if (firstDiscPainted) {
    // A pen wider than the drawing: when the painted disc already holds the whole image, the line
    // adds nothing to it.
    if (DiscHoldsImage(image, x1, y1)) return;
    if (oneStep && width_ > kStepShapeWidth) {
      DrawFreshStep(image, x1, y1, static_cast<int>(stepX), static_cast<int>(stepY), value);
      return;
    }
  }
  if (width_ <= kStepShapeWidth && oneStep) {
    // Most of a run's lines: the step's spans, kept for this width, moved to (x1, y1).
    for (const StepRow& s : StepShape(static_cast<int>(stepX), static_cast<int>(stepY), firstDiscPainted)) {
      const int64_t row = int64_t{y1} + s.v;
      if (row >= 0 && row < image.height) FillSpan<int64_t>(image, row, int64_t{x1} + s.lo, int64_t{x1} + s.hi, value);
    }
    return;
  }
  Segment<int64_t> g;
  g.dx = static_cast<int64_t>(x2) - x1;
  g.dy = static_cast<int64_t>(y2) - y1;
  g.len2 = g.dx * g.dx + g.dy * g.dy;
  if (g.len2 > 1 && g.len2 != bandLen2_) {
    const unsigned __int128 product = static_cast<unsigned __int128>(widthSq_) * static_cast<unsigned __int128>(g.len2);
    const uint64_t k = ISqrt(product);
    bandK_ = static_cast<int64_t>(k);
    bandExact_ = static_cast<unsigned __int128>(k) * k == product;
    bandLen2_ = g.len2;
  }
  SetBand<int64_t>(g, g.len2 > 1 ? bandK_ : 0, g.len2 > 1 && bandExact_);
  if (firstDiscPainted) {
    DrawCapsule<int64_t>(image, g, x1, y1, y2, r, disc, value, &disc);
  } else {
    DrawCapsule<int64_t>(image, g, x1, y1, y2, r, disc, value);
  }
}

// Every pixel centre of the image lies strictly within half the width of (x, y): inside the disc
// round it whatever the rim rule. The corners are the farthest.
bool CapsuleRaster::DiscHoldsImage(const PixelRows& image, int x, int y) const {
  const int64_t dx = std::max(std::abs(int64_t{x}), std::abs(int64_t{image.width} - 1 - x));
  const int64_t dy = std::max(std::abs(int64_t{y}), std::abs(int64_t{image.height} - 1 - y));
  if (dx > width_ || dy > width_) return false;  // keeps the products below
  return 4 * (dx * dx + dy * dy) < widthSq_;
}

// A step (dx, dy), each of -1, 0, 1, of a pen too wide for StepShape's table, from a painted disc:
// on each row of the image, the capsule's span without the disc's, as StepShape forms them.
void CapsuleRaster::DrawFreshStep(const PixelRows& image, int x1, int y1, int dx, int dy, uint32_t value) {
  const Segment<int64_t> g = StepSegment(dx, dy, widthSq_);
  auto disc = [this](int64_t v, int64_t& lo, int64_t& hi) { return DiscSpan(v, lo, hi); };
  DrawCapsule<int64_t>(image, g, x1, y1, y1 + dy, width_ / 2, disc, value, &disc);
}

// Ends far outside the image: 128-bit products, the band's bound worked out afresh. The ends are
// 32-bit, so len² < 2^65 and width² · len² < 2^127.
void CapsuleRaster::DrawFar(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value) {
  using I = __int128;
  Segment<I> g;
  g.dx = I{x2} - x1;
  g.dy = I{y2} - y1;
  g.len2 = g.dx * g.dx + g.dy * g.dy;
  const unsigned __int128 product = static_cast<unsigned __int128>(widthSq_) * static_cast<unsigned __int128>(g.len2);
  const uint64_t k = g.len2 > 1 ? ISqrt(product) : 0;
  SetBand<I>(g, I{k}, g.len2 > 1 && static_cast<unsigned __int128>(k) * k == product);
  auto disc = [this](int64_t v, int64_t& lo, int64_t& hi) { return DiscSpan(v, lo, hi); };
  DrawCapsule<I>(image, g, x1, y1, y2, width_ / 2, disc, value);
}

void DrawThinLine(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value) {
  if (Near(image, x1, y1, x2, y2)) {
    DrawThin<int64_t>(image, x1, y1, x2, y2, value);
  } else {
    DrawThin<__int128>(image, x1, y1, x2, y2, value);
  }
}

}  // namespace cnc
