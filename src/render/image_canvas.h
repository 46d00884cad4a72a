// ImageCanvas: the drawing area on a QImage. A run's lines are written straight into the image's
// scan lines by the line rasteriser; a QPainter draws the rest (filled rectangles, lines with an end
// far outside the image). The window shows it and the command-line tool saves it as PNG, so it is
// the real drawing of a run.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QString>

#include "render/line_raster.h"
#include "state/canvas.h"

namespace cnc {

class ImageCanvas : public Canvas {
 public:
  // A white image of the given size in pixels (at least 1 x 1).
  explicit ImageCanvas(int width = 880, int height = 496);
  ~ImageCanvas() override;
  ImageCanvas(const ImageCanvas&) = delete;
  ImageCanvas& operator=(const ImageCanvas&) = delete;

  // Kept as plain fields: every visible step asks for the height (QImage's own is a library call).
  int Width() const override { return imageWidth_; }
  int Height() const override { return imageHeight_; }

  void SetPenColor(TColor color) override;
  TColor PenColor() const override { return color_; }
  void SetPenWidth(int pixels) override;
  int PenWidth() const override { return width_; }
  void SetPenMode(TPenMode mode) override;
  TPenMode PenMode() const override { return mode_; }

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void FillRect(int x1, int y1, int x2, int y2) override;

  // A new white image of the window's size; the pen keeps its state and position.
  void Resize(int width, int height);

  // The part of the image drawn since the last call (empty when nothing was), and the start of a
  // new one: the window repaints only that much of its drawing area.
  QRect TakeDirtyRect();
  // Another picture of the same drawing in place of this image (a render of a new view), its
  // size taken over; lines not yet painted are dropped, the pen keeps its state and position.
  void ReplaceImage(const QImage& image);
  // Where the next line starts, in pixels.
  int PenX() const { return penX_; }
  int PenY() const { return penY_; }

  // The finished drawing: painting is ended first (and resumes with the next operation).
  const QImage& Image();
  bool SavePng(const QString& path);

 private:
  void Begin();
  void ApplyPen();
  const PixelRows& Pixels();
  uint32_t PenValue() const;
  void DrawFarSegment(int x1, int y1, int x2, int y2);

  QImage image_;
  int imageWidth_ = 1, imageHeight_ = 1;  // the size of image_
  QPainter painter_;
  TColor color_ = clBlack;
  int width_ = 1;
  TPenMode mode_ = pmCopy;
  int penX_ = 0, penY_ = 0;
  bool penDirty_ = true;  // the painter's pen lags behind colour, width or mode


  // The image's pixels for the rasteriser; bits is null while a painter is active or after the
  // image was handed out (a copy taken from it shares the pixels until the next write detaches).
  PixelRows pixels_;
  CapsuleRaster capsule_;
  // Bounds of what was drawn since TakeDirtyRect, in pixels; may reach beyond the image.
  int64_t dirtyLeft_ = INT64_MAX, dirtyTop_ = INT64_MAX, dirtyRight_ = INT64_MIN, dirtyBottom_ = INT64_MIN;
  void MarkDirty(int64_t left, int64_t top, int64_t right, int64_t bottom);
};

}  // namespace cnc
