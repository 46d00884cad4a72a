// The capsule and the one-pixel line, scan line by scan line. A capsule's pixels on one scan line
// are consecutive (the capsule is convex), and they are the union of three exact pieces: the disc
// around each end and the band between the ends. Each piece is an integer interval worked out
// with integer square roots and floor divisions, so no pixel depends on rounding.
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

// floor(sqrt(n)) for 0 <= n < 2^126: the floating estimate is corrected to the exact root.
int64_t ISqrt(unsigned __int128 n) {
  auto r = static_cast<int64_t>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && static_cast<unsigned __int128>(r) * static_cast<unsigned __int128>(r) > n) --r;
  while (static_cast<unsigned __int128>(r + 1) * static_cast<unsigned __int128>(r + 1) <= n) ++r;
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
  I dx, dy, len2;  // direction and its squared length
  I bandK;         // floor(sqrt(width² · len2)): the band's bound on 2 · cross
};

template <typename I>
struct Span {
  I lo, hi;
};

// On the scan line v rows below the first end: the pixels u columns right of it whose centre is
// within half the width of the line through both ends (|2 · cross| <= bandK, cross = u·dy - v·dx,
// exact because 2 · cross is an integer) and whose foot lies between the ends (0 <= u·dx + v·dy <= len2).
template <typename I>
void BandSpan(const Segment<I>& g, I v, Span<I>& span) {
  constexpr I kMin = std::numeric_limits<I>::min(), kMax = std::numeric_limits<I>::max();
  I aLo, aHi;
  if (g.dy == 0) {
    if (2 * Abs(v * g.dx) > g.bandK) return;
    aLo = kMin;
    aHi = kMax;
  } else {
    SolveLinear<I>(2 * g.dy, 2 * v * g.dx - g.bandK, 2 * v * g.dx + g.bandK, aLo, aHi);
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
// relative to the first end's column; disc(v) is half the pen's disc span v rows from its centre,
// r half the pen width. False when the row holds no pixel of it.
template <typename I, typename Disc>
bool CapsuleRow(const Segment<I>& g, int64_t v1, int64_t v2, int64_t r, const Disc& disc, Span<I>& span) {
  span = {std::numeric_limits<I>::max(), std::numeric_limits<I>::min()};
  if (std::abs(v1) <= r) {
    const I k = disc(std::abs(v1));
    span = {-k, k};
  }
  if (std::abs(v2) <= r) {  // the second disc is shifted by dx
    const I k = disc(std::abs(v2));
    span.lo = std::min(span.lo, g.dx - k);
    span.hi = std::max(span.hi, g.dx + k);
  }
  // A segment of no length or one step along an axis adds no pixel between its two discs.
  if (g.len2 > 1) BandSpan<I>(g, v1, span);
  return span.lo <= span.hi;
}

// The capsule scan line by scan line, rows clipped to the image.
template <typename I, typename Disc>
void DrawCapsule(const PixelRows& image, const Segment<I>& g, int x1, int y1, int y2, int64_t r,
                 const Disc& disc, uint32_t value) {
  const int64_t top = std::max<int64_t>(int64_t{std::min(y1, y2)} - r, 0);
  const int64_t bottom = std::min<int64_t>(int64_t{std::max(y1, y2)} + r, image.height - 1);
  Span<I> span;
  for (int64_t row = top; row <= bottom; ++row) {
    if (CapsuleRow<I>(g, row - y1, row - y2, r, disc, span))
      FillSpan<I>(image, row, x1 + span.lo, x1 + span.hi, value);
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
  half_.clear();
  for (std::vector<StepRow>& shape : steps_)
    shape.clear();
  for (std::vector<StepRow>& shape : freshSteps_)
    shape.clear();
  if (penWidth <= kTableWidth) {
    for (int64_t v = 0; v <= penWidth / 2; ++v)
      half_.push_back(static_cast<int32_t>(DiscHalf(v)));
  }
  bandLen2_ = -1;
}

// 4(k² + v²) <= w²  <=>  2k <= sqrt(w² - 4v²)  <=>  k <= floor(isqrt(w² - 4v²) / 2), for |v| <= w / 2.
int64_t CapsuleRaster::DiscHalf(int64_t v) const {
  if (static_cast<size_t>(v) < half_.size()) return half_[static_cast<size_t>(v)];
  return ISqrt(static_cast<unsigned __int128>(widthSq_ - 4 * v * v)) / 2;
}

// The spans of the capsule of a step (dx, dy), each of -1, 0, 1, from (0, 0), row by row; with
// `fresh` only the parts beyond the disc round (0, 0), up to two spans a row.
const std::vector<CapsuleRaster::StepRow>& CapsuleRaster::StepShape(int dx, int dy, bool fresh) {
  const size_t index = static_cast<size_t>((dx + 1) * 3 + dy + 1);
  std::vector<StepRow>& shape = fresh ? freshSteps_[index] : steps_[index];
  if (!shape.empty()) return shape;
  const int64_t r = width_ / 2;
  Segment<int64_t> g;
  g.dx = dx;
  g.dy = dy;
  g.len2 = int64_t{dx} * dx + int64_t{dy} * dy;
  g.bandK = g.len2 > 1 ? ISqrt(static_cast<unsigned __int128>(widthSq_) * static_cast<unsigned __int128>(g.len2)) : 0;
  auto disc = [this](int64_t v) { return DiscHalf(v); };
  Span<int64_t> span;
  auto add = [&](int64_t v, int64_t lo, int64_t hi) {
    if (lo <= hi) shape.push_back({static_cast<int32_t>(v), static_cast<int32_t>(lo), static_cast<int32_t>(hi)});
  };
  for (int64_t v = std::min(0, dy) - r; v <= std::max(0, dy) + r; ++v) {
    if (!CapsuleRow<int64_t>(g, v, v - dy, r, disc, span)) continue;
    if (fresh && std::abs(v) <= r) {
      // Left and right of the first disc: the capsule is convex, one span a row.
      const int64_t k = DiscHalf(std::abs(v));
      add(v, span.lo, std::min(span.hi, -k - 1));
      add(v, std::max(span.lo, k + 1), span.hi);
    } else {
      add(v, span.lo, span.hi);
    }
  }
  // A step of no length adds nothing to its painted disc; an empty shape would be built again at
  // every call, so it keeps one row that paints nothing.
  if (shape.empty()) shape.push_back({0, 1, 0});
  return shape;
}

bool CapsuleRaster::Draw(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value,
                         bool firstDiscPainted) {
  const int64_t r = width_ / 2;
  auto disc = [this](int64_t v) { return DiscHalf(v); };
  if (!Near(image, x1, y1, x2, y2)) return DrawFar(image, x1, y1, x2, y2, value);
  const int64_t stepX = int64_t{x2} - x1, stepY = int64_t{y2} - y1;
  if (width_ <= kStepShapeWidth && std::abs(stepX) <= 1 && std::abs(stepY) <= 1) {
    // Most of a run's lines: the step's spans, kept for this width, moved to (x1, y1).
    for (const StepRow& s : StepShape(static_cast<int>(stepX), static_cast<int>(stepY), firstDiscPainted)) {
      const int64_t row = int64_t{y1} + s.v;
      if (row >= 0 && row < image.height) FillSpan<int64_t>(image, row, int64_t{x1} + s.lo, int64_t{x1} + s.hi, value);
    }
    return true;
  }
  Segment<int64_t> g;
  g.dx = static_cast<int64_t>(x2) - x1;
  g.dy = static_cast<int64_t>(y2) - y1;
  g.len2 = g.dx * g.dx + g.dy * g.dy;
  if (g.len2 > 1 && g.len2 != bandLen2_) {
    bandK_ = ISqrt(static_cast<unsigned __int128>(widthSq_) * static_cast<unsigned __int128>(g.len2));
    bandLen2_ = g.len2;
  }
  g.bandK = bandK_;
  DrawCapsule<int64_t>(image, g, x1, y1, y2, r, disc, value);
  return true;
}

// Ends far outside the image: 128-bit products, the band's bound worked out afresh. The pen is held
// to twice the image's width plus height (wider would cover the image from wherever it touches
// it), which keeps width² · len² below 2^126.
bool CapsuleRaster::DrawFar(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value) {
  using I = __int128;
  const int64_t width = std::min<int64_t>(width_, 2 * (int64_t{image.width} + image.height));
  const int64_t widthSq = width * width;
  Segment<I> g;
  g.dx = I{x2} - x1;
  g.dy = I{y2} - y1;
  g.len2 = g.dx * g.dx + g.dy * g.dy;
  g.bandK = g.len2 > 1 ? ISqrt(static_cast<unsigned __int128>(widthSq) * static_cast<unsigned __int128>(g.len2)) : 0;
  auto disc = [&](int64_t v) -> I {
    if (width == width_) return DiscHalf(v);
    return ISqrt(static_cast<unsigned __int128>(widthSq - 4 * v * v)) / 2;
  };
  DrawCapsule<I>(image, g, x1, y1, y2, width / 2, disc, value);
  return width == width_;
}

void DrawThinLine(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value) {
  if (Near(image, x1, y1, x2, y2)) {
    DrawThin<int64_t>(image, x1, y1, x2, y2, value);
  } else {
    DrawThin<__int128>(image, x1, y1, x2, y2, value);
  }
}

}  // namespace cnc
