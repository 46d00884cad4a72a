// ImageCanvas: the drawing area on a QImage. Lines are drawn aliased (every pixel predictable),
// thin pens as one-pixel lines, wide pens with round caps and joins centred on the pixel, and
// pmNotCopy as the inverse of the pen colour.
#include "render/image_canvas.h"

#include <QColor>
#include <QLineF>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cstdlib>

namespace cnc {
namespace {

// Coordinates this far outside the image are clipped before they reach the painter, whose
// rasteriser works in fixed point and is not meant for lines millions of pixels long.
constexpr int kFarAway = 1 << 15;

// Blue-green-red byte order; the window background colour is white.
QColor ToQColor(TColor color) {
  if (color == clWindow) return QColor(255, 255, 255);
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

bool IsFar(int v, int size) {
  return v < -kFarAway || v > size + kFarAway;
}

// Liang-Barsky clipping of p + t (q - p), t in [0, 1], to the rectangle [lo, hi]; false when
// nothing of the segment lies inside.
bool ClipSegment(QPointF& p, QPointF& q, const QPointF& lo, const QPointF& hi) {
  double t0 = 0, t1 = 1;
  const double dx = q.x() - p.x(), dy = q.y() - p.y();
  const double num[4] = {p.x() - lo.x(), hi.x() - p.x(), p.y() - lo.y(), hi.y() - p.y()};
  const double den[4] = {-dx, dx, -dy, dy};
  for (int i = 0; i < 4; ++i) {
    if (den[i] == 0) {
      if (num[i] < 0) return false;
      continue;
    }
    const double t = num[i] / den[i];
    if (den[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const QPointF start = p;
  p = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  q = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

}  // namespace

ImageCanvas::ImageCanvas(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32),
      imageWidth_(image_.width()),
      imageHeight_(image_.height()) {
  image_.fill(Qt::white);
}

ImageCanvas::~ImageCanvas() {
  if (painter_.isActive()) painter_.end();
}

void ImageCanvas::SetPenColor(TColor color) {
  if (color == color_) return;
  Flush();
  color_ = color;
  penDirty_ = true;
  ClearIdle();
}

void ImageCanvas::SetPenWidth(int pixels) {
  if (pixels == width_) return;
  Flush();
  width_ = pixels;
  penDirty_ = true;
  ClearIdle();
}

void ImageCanvas::SetPenMode(TPenMode mode) {
  if (mode == mode_) return;
  Flush();
  mode_ = mode;
  penDirty_ = true;
  ClearIdle();
}

void ImageCanvas::MoveTo(int x, int y) {
  if (x == penX_ && y == penY_) return;
  Flush();
  penX_ = x;
  penY_ = y;
  ClearIdle();
}

// Every step of a run ends here. A line to the pixel just drawn to, with the pen unchanged since,
// would change no pixel (pmNotCopy does not depend on what is below), so it is skipped. Wide pens
// are centred on the pixel (its centre is at +0.5) and their lines collected into one stroke.
void ImageCanvas::LineTo(int x, int y) {
  if (LineToChangesNothing(x, y)) return;
  const int w = imageWidth_, h = imageHeight_;
  if (IsFar(penX_, w) || IsFar(x, w) || IsFar(penY_, h) || IsFar(y, h)) {
    Flush();
    DrawFarSegment(penX_, penY_, x, y);
  } else if (width_ <= 1) {
    DrawThinSegment(penX_, penY_, x, y);
  } else {
    if (batchLen_ == 0) batch_[batchLen_++] = QPointF(penX_ + 0.5, penY_ + 0.5);
    batch_[batchLen_++] = QPointF(x + 0.5, y + 0.5);
    if (batchLen_ == kBatchPoints) Flush();
  }
  penX_ = x;
  penY_ = y;
  MarkIdleAt(x, y);
}

// The brush is white and draws over whatever is there, whatever the pen mode.
void ImageCanvas::FillRect(int x1, int y1, int x2, int y2) {
  Flush();
  Begin();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QRect r = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).normalized();
  painter_.fillRect(r.intersected(image_.rect()), Qt::white);
  penDirty_ = true;  // the mode is set again with the next line
  ClearIdle();
}

void ImageCanvas::Resize(int width, int height) {
  batchLen_ = 0;  // the lines not yet painted would go onto the image being replaced
  if (painter_.isActive()) painter_.end();
  image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  imageWidth_ = image_.width();
  imageHeight_ = image_.height();
  image_.fill(Qt::white);
  penDirty_ = true;
  ClearIdle();
}

void ImageCanvas::ReplaceImage(const QImage& image) {
  batchLen_ = 0;
  if (painter_.isActive()) painter_.end();
  image_ = image.convertToFormat(QImage::Format_RGB32);
  image_.setDevicePixelRatio(1.0);
  imageWidth_ = image_.width();
  imageHeight_ = image_.height();
  penDirty_ = true;
  ClearIdle();
}

const QImage& ImageCanvas::Image() {
  Flush();
  if (painter_.isActive()) {
    painter_.end();
    penDirty_ = true;
  }
  return image_;
}

bool ImageCanvas::SavePng(const QString& path) {
  return Image().save(path, "PNG");
}

void ImageCanvas::Begin() {
  if (painter_.isActive()) return;
  painter_.begin(&image_);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  penDirty_ = true;
}

// Widths 0 and 1 draw the one-pixel line. A pen wider than twice the image's width plus height
// covers the whole image from any point it touches, so the width is held there.
void ImageCanvas::ApplyPen() {
  Begin();
  if (!penDirty_) return;
  const QColor color = ToQColor(color_);
  const int width = std::min(width_, 2 * (image_.width() + image_.height()));
  if (width <= 1) {
    QPen pen(color, 0);
    pen.setCapStyle(Qt::SquareCap);
    painter_.setPen(pen);
  } else {
    painter_.setPen(QPen(QBrush(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
  painter_.setCompositionMode(mode_ == pmNotCopy ? QPainter::RasterOp_NotSource
                                                 : QPainter::CompositionMode_SourceOver);
  penDirty_ = false;
}

// The lines collected since the last flush as one polyline; lines of no length draw a dot.
void ImageCanvas::Flush() {
  if (batchLen_ == 0) return;
  ApplyPen();
  bool dot = true;
  for (int i = 1; i < batchLen_ && dot; ++i)
    dot = batch_[i] == batch_[0];
  if (dot) {
    painter_.drawPoint(batch_[0]);
  } else {
    painter_.drawPolyline(batch_, batchLen_);
  }
  batchLen_ = 0;
}

// The one-pixel line is drawn at once, one line per call: a polyline of them would leave out
// pixels where the direction changes.
void ImageCanvas::DrawThinSegment(int x1, int y1, int x2, int y2) {
  ApplyPen();
  if (x1 == x2 && y1 == y2) {
    painter_.drawPoint(x1, y1);
  } else {
    painter_.drawLine(x1, y1, x2, y2);
  }
}

// A line with an end far outside the image, clipped to the image and the pen's reach around it.
void ImageCanvas::DrawFarSegment(int x1, int y1, int x2, int y2) {
  ApplyPen();
  const int width = std::min(width_, 2 * (image_.width() + image_.height()));
  const double shift = width <= 1 ? 0.0 : 0.5;
  QPointF p(x1 + shift, y1 + shift), q(x2 + shift, y2 + shift);
  const double margin = std::max(width, 1) / 2.0 + 2.0;
  const QPointF lo(-margin, -margin), hi(image_.width() + margin, image_.height() + margin);
  if (!ClipSegment(p, q, lo, hi)) return;
  painter_.drawLine(QLineF(p, q));
}

}  // namespace cnc
