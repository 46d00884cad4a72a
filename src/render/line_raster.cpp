// The capsule and the one-pixel line, scan line by scan line. A capsule's pixels on one scan line
// are consecutive (the capsule is convex), and they are the union of three exact pieces: the disc
// around each end and the band between the ends. Each piece is an integer interval worked out
// with integer square roots and floor divisions, so no pixel depends on rounding.
#include "render/line_raster.h"

#include <algorithm>
#include <cmath>

namespace cnc {
namespace {

// floor(a / b) and ceil(a / b) for b != 0, whatever the signs.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t CeilDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) == (b < 0))) ++q;
  return q;
}

// floor(sqrt(n)) for 0 <= n < 2^126: the floating estimate is corrected to the exact root.
int64_t ISqrt(unsigned __int128 n) {
  auto r = static_cast<int64_t>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && static_cast<unsigned __int128>(r) * static_cast<unsigned __int128>(r) > n) --r;
  while (static_cast<unsigned __int128>(r + 1) * static_cast<unsigned __int128>(r + 1) <= n) ++r;
  return r;
}

// The integers u with lo <= a·u <= hi (a != 0).
void SolveLinear(int64_t a, int64_t lo, int64_t hi, int64_t& uLo, int64_t& uHi) {
  if (a > 0) {
    uLo = CeilDiv(lo, a);
    uHi = FloorDiv(hi, a);
  } else {
    uLo = CeilDiv(hi, a);
    uHi = FloorDiv(lo, a);
  }
}

void FillSpan(const PixelRows& image, int64_t row, int64_t lo, int64_t hi, uint32_t value) {
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, image.width - 1);
  if (lo > hi) return;
  uint32_t* line = image.bits + row * image.stride;
  std::fill(line + lo, line + hi + 1, value);
}

}  // namespace

void CapsuleRaster::SetWidth(int penWidth) {
  if (penWidth == width_) return;
  width_ = penWidth;
  widthSq_ = static_cast<int64_t>(penWidth) * penWidth;
  half_.clear();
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

// On the scan line v rows below the first end: the pixels u columns right of it whose centre is
// within half the width of the line through both ends (|2 · cross| <= bandK_, cross = u·dy - v·dx,
// exact because 2 · cross is an integer) and whose foot lies between the ends (0 <= u·dx + v·dy <= len2).
void CapsuleRaster::BandSpan(int64_t v, Span& span) const {
  int64_t aLo, aHi;
  if (dy_ == 0) {
    if (2 * std::abs(v * dx_) > bandK_) return;
    aLo = INT64_MIN;
    aHi = INT64_MAX;
  } else {
    SolveLinear(2 * dy_, 2 * v * dx_ - bandK_, 2 * v * dx_ + bandK_, aLo, aHi);
  }
  int64_t bLo, bHi;
  if (dx_ == 0) {
    if (v * dy_ < 0 || v * dy_ > len2_) return;
    bLo = INT64_MIN;
    bHi = INT64_MAX;
  } else {
    SolveLinear(dx_, -v * dy_, len2_ - v * dy_, bLo, bHi);
  }
  const int64_t lo = std::max(aLo, bLo), hi = std::min(aHi, bHi);
  if (lo > hi) return;
  span.lo = std::min(span.lo, lo);
  span.hi = std::max(span.hi, hi);
}

void CapsuleRaster::Draw(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value) {
  dx_ = static_cast<int64_t>(x2) - x1;
  dy_ = static_cast<int64_t>(y2) - y1;
  len2_ = dx_ * dx_ + dy_ * dy_;
  // A segment of no length or one step along an axis adds no pixel between its two discs.
  const bool band = len2_ > 1;
  if (band && len2_ != bandLen2_) {
    bandK_ = ISqrt(static_cast<unsigned __int128>(widthSq_) * static_cast<unsigned __int128>(len2_));
    bandLen2_ = len2_;
  }
  const int64_t r = width_ / 2;
  const int64_t top = std::max<int64_t>(std::min(y1, y2) - r, 0);
  const int64_t bottom = std::min<int64_t>(std::max(y1, y2) + r, image.height - 1);
  for (int64_t row = top; row <= bottom; ++row) {
    // Spans relative to x1; the second disc is shifted by dx.
    Span span{INT64_MAX, INT64_MIN};
    const int64_t v1 = row - y1, v2 = row - y2;
    if (std::abs(v1) <= r) {
      const int64_t k = DiscHalf(std::abs(v1));
      span = {-k, k};
    }
    if (std::abs(v2) <= r) {
      const int64_t k = DiscHalf(std::abs(v2));
      span.lo = std::min(span.lo, dx_ - k);
      span.hi = std::max(span.hi, dx_ + k);
    }
    if (band) BandSpan(v1, span);
    if (span.lo <= span.hi) FillSpan(image, row, x1 + span.lo, x1 + span.hi, value);
  }
}

void DrawThinLine(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value) {
  const bool steep = std::abs(static_cast<int64_t>(y2) - y1) > std::abs(static_cast<int64_t>(x2) - x1);
  // Walk along the longer axis from its smaller end, so both directions give the same pixels.
  int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const int64_t da = a2 - a1, db = b2 - b1;
  const int64_t aLimit = steep ? image.height - 1 : image.width - 1;
  const int64_t bLimit = steep ? image.width - 1 : image.height - 1;
  for (int64_t a = std::max<int64_t>(a1, 0); a <= std::min(a2, aLimit); ++a) {
    // b1 + round((a - a1) · db / da), halves upwards.
    const int64_t b = da == 0 ? b1 : b1 + FloorDiv(2 * (a - a1) * db + da, 2 * da);
    if (b < 0 || b > bLimit) continue;
    const int64_t x = steep ? b : a, y = steep ? a : b;
    image.bits[y * image.stride + x] = value;
  }
}

}  // namespace cnc
