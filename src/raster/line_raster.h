// The rasteriser of a run's lines, writing straight into a 32-bit image's scan lines. A wide line
// is a capsule: every pixel whose centre lies closer than half the pen width to the segment between
// the two pixel centres is painted. The rim is half open: a centre exactly half the width away is
// painted only when it lies above the nearest point of the segment, or level with it and to its
// left, so a pen w pixels wide covers exactly w pixels across a horizontal or vertical line. The
// thin pen draws the one-pixel line between the centres, both ends included. Everything is clipped
// to the image; the arithmetic is exact integer arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace cnc {

// Where the pixels are: the first scan line, the distance between scan lines in pixels, the size.
struct PixelRows {
  uint32_t* bits = nullptr;
  int64_t stride = 0;  // pixels from one scan line to the next
  int width = 0, height = 0;
};

// The capsule of a pen of one width. The pen width's disc is kept as a table of half spans, and the
// capsules of the nine one-step lines (most of a run's lines) as their spans, so such a line costs
// one span per scan line.
class CapsuleRaster {
 public:
  // A pen `penWidth` pixels wide (2 or more, at most 2^31 - 1); the table is rebuilt only when the
  // width changes.
  void SetWidth(int penWidth);
  int Width() const { return width_; }

  // Paints the capsule of (x1, y1)-(x2, y2) with `value`, any coordinates; a line with an end more
  // than 2^20 pixels outside the image is worked out in 128 bits. firstDiscPainted: the disc round
  // (x1, y1) at this width already holds `value` (the line before ended there and nothing has been
  // drawn since), so a one-step line writes only what lies beyond it, a pixel or two a row.
  void Draw(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value, bool firstDiscPainted = false);

 private:
  // One scan line of a step's capsule: v rows below its first end, columns lo .. hi from it.
  struct StepRow {
    int32_t v, lo, hi;
  };
  const std::vector<StepRow>& StepShape(int dx, int dy, bool fresh);
  void DrawFar(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value);
  bool DiscHoldsImage(const PixelRows& image, int x, int y) const;
  void DrawFreshStep(const PixelRows& image, int x1, int y1, int dx, int dy, uint32_t value);
  // The disc's span on the scan line v rows below its centre, in columns from it; false when the
  // row holds none of it.
  bool DiscSpan(int64_t v, int64_t& lo, int64_t& hi) const;
  int64_t ClosedHalf(int64_t a) const;  // the largest k with 4(k² + a²) <= width²
  int64_t OpenHalf(int64_t a) const;    // the largest k with 4(k² + a²) < width² (-1: none)

  // Pens up to this width keep their disc as a table; wider ones (a pen wider than the image is
  // possible) work it out per scan line.
  static constexpr int kTableWidth = 4096;
  // Pens up to this width keep the capsules of the nine steps (-1, 0, 1 in each axis) as spans.
  static constexpr int kStepShapeWidth = 1024;

  int width_ = 0;
  int64_t widthSq_ = 0;                // width², in pixels²
  // closedHalf_[a], openHalf_[a]: ClosedHalf(a) and OpenHalf(a) for a = 0 .. width/2 (empty when
  // wider than kTableWidth).
  std::vector<int32_t> closedHalf_, openHalf_;
  int64_t bandK_ = 0;                  // floor(sqrt(width² · len²)) of the last segment drawn
  bool bandExact_ = false;             // and whether that root is exact
  int64_t bandLen2_ = -1;              // its squared length len², in pixels²
  std::array<std::vector<StepRow>, 9> steps_;  // by (dx + 1) * 3 + dy + 1; empty until first drawn
  std::array<std::vector<StepRow>, 9> freshSteps_;  // the same without the first end's disc
};

// The one-pixel line from (x1, y1) to (x2, y2), both ends included: along the longer axis every
// pixel, across it the pixel nearest the exact line (halves towards the larger coordinate).
void DrawThinLine(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value);

}  // namespace cnc
