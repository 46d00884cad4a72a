// ImageCanvas: the drawing area on a QImage, drawn with a QPainter that stays active between
// operations. The window shows it and the command-line tool saves it as PNG, so it is the real
// drawing of a run.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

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
  void Flush();
  void DrawThinSegment(int x1, int y1, int x2, int y2);
  void DrawFarSegment(int x1, int y1, int x2, int y2);

  QImage image_;
  int imageWidth_ = 1, imageHeight_ = 1;  // the size of image_
  QPainter painter_;
  TColor color_ = clBlack;
  int width_ = 1;
  TPenMode mode_ = pmCopy;
  int penX_ = 0, penY_ = 0;
  bool penDirty_ = true;  // the painter's pen lags behind colour, width or mode

  // Lines of a wide pen not yet painted: a polyline from the pen position at its start, painted
  // as one stroke (round joins: the same pixels as line by line, filled once instead of once per
  // step) when the pen, its position or the image is needed otherwise, or when it is full.
  static constexpr int kBatchPoints = 32;
  QPointF batch_[kBatchPoints];
  int batchLen_ = 0;
};

}  // namespace cnc
