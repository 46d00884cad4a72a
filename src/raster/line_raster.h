// The rasteriser of a run's lines, writing straight into a 32-bit image's scan lines. A wide line
// is a capsule: every pixel whose centre lies within half the pen width of the segment between the
// two pixel centres is painted. The thin pen draws the one-pixel line between them, both ends
// included. Everything is clipped to the image; the arithmetic is exact integer arithmetic.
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

  // Paints the capsule of (x1, y1)-(x2, y2) with `value`, any coordinates. A line with an end
  // more than 2^20 pixels outside the image holds the pen to twice the image's width plus height.
  // firstDiscPainted: the disc round (x1, y1) at this width already holds `value` (the line before
  // ended there and nothing has been drawn since), so a one-step line writes only what lies beyond
  // it, a pixel or two a row. Returns whether the disc round (x2, y2) was painted at the pen's own
  // width (not so for a far line whose pen was held).
  bool Draw(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value, bool firstDiscPainted = false);

 private:
  // One scan line of a step's capsule: v rows below its first end, columns lo .. hi from it.
  struct StepRow {
    int32_t v, lo, hi;
  };
  const std::vector<StepRow>& StepShape(int dx, int dy, bool fresh);
  bool DrawFar(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value);
  int64_t DiscHalf(int64_t v) const;  // half the disc's span v rows from its centre

  // Pens up to this width keep their disc as a table; wider ones (a pen wider than the image is
  // possible) work it out per scan line.
  static constexpr int kTableWidth = 4096;
  // Pens up to this width keep the capsules of the nine steps (-1, 0, 1 in each axis) as spans.
  static constexpr int kStepShapeWidth = 1024;

  int width_ = 0;
  int64_t widthSq_ = 0;                // width², in pixels²
  std::vector<int32_t> half_;          // half_[v]: the largest k with 4(k² + v²) <= width², v = 0 .. width/2 (empty when wider than kTableWidth)
  int64_t bandK_ = 0;                  // floor(sqrt(width² · len²)) of the last segment drawn
  int64_t bandLen2_ = -1;              // its squared length len², in pixels²
  std::array<std::vector<StepRow>, 9> steps_;  // by (dx + 1) * 3 + dy + 1; empty until first drawn
  std::array<std::vector<StepRow>, 9> freshSteps_;  // the same without the first end's disc
};

// The one-pixel line from (x1, y1) to (x2, y2), both ends included: along the longer axis every
// pixel, across it the pixel nearest the exact line (halves towards the larger coordinate).
void DrawThinLine(const PixelRows& image, int x1, int y1, int x2, int y2, uint32_t value);

}  // namespace cnc
