// PixelCanvas: the canvas on a plain buffer of 32-bit pixels, for the command-line tool, which
// needs nothing of a toolkit to draw and to write its PNG.
#pragma once

#include <cstddef>
#include <memory>

#include "raster/raster_canvas.h"

namespace cnc {

class PixelCanvas : public RasterCanvas {
 public:
  // A white image of the given size in pixels (at least 1 x 1).
  explicit PixelCanvas(int width = 880, int height = 496);
  ~PixelCanvas() override;

  // The finished drawing, row after row without gaps.
  PixelRows Rows() const { return {pixels_, Width(), Width(), Height()}; }

 protected:
  PixelRows AcquirePixels() override { return Rows(); }

 private:
  uint32_t* pixels_ = nullptr;
  size_t bytes_ = 0;  // of the mapping that holds the pixels
};

}  // namespace cnc
