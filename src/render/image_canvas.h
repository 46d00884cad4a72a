// ImageCanvas: the drawing area on a QImage, which the window shows, copies and saves. The pixels
// are drawn by RasterCanvas, exactly as the command-line tool draws them on its own buffer.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "raster/raster_canvas.h"

namespace cnc {

class ImageCanvas : public RasterCanvas {
 public:
  // A white image of the given size in pixels (at least 1 x 1).
  explicit ImageCanvas(int width = 880, int height = 496);

  // A new white image of the window's size; the pen keeps its state and position.
  void Resize(int width, int height);

  // The part of the image drawn since the last call (empty when nothing was), and the start of a
  // new one: the window repaints only that much of its drawing area.
  QRect TakeDirtyRect();
  // Another picture of the same drawing in place of this image (a render of a new view), its
  // size taken over; the pen keeps its state and position.
  void ReplaceImage(const QImage& image);

  // The finished drawing. A copy taken of it keeps what it shows: the next line drawn detaches
  // the image from it.
  const QImage& Image();
  bool SavePng(const QString& path);

 protected:
  PixelRows AcquirePixels() override;

 private:
  QImage image_;
};

}  // namespace cnc
