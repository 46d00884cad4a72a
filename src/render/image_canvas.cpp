// ImageCanvas: the drawing area on a QImage. Lines are drawn by the line rasteriser (every pixel
// predictable): thin pens as one-pixel lines, wide pens as capsules round the segment between the
// pixel centres, pmNotCopy as the inverse of the pen colour. The painter fills rectangles and draws
// the rare line with an end far outside the image.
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
  color_ = color;
  penDirty_ = true;
  ClearIdle();
}

void ImageCanvas::SetPenWidth(int pixels) {
  if (pixels == width_) return;
  width_ = pixels;
  penDirty_ = true;
  ClearIdle();
}

void ImageCanvas::SetPenMode(TPenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  penDirty_ = true;
  ClearIdle();
}

void ImageCanvas::MoveTo(int x, int y) {
  if (x == penX_ && y == penY_) return;
  penX_ = x;
  penY_ = y;
  ClearIdle();
}

// Every step of a run ends here. A line to the pixel just drawn to, with the pen unchanged since,
// would change no pixel (pmNotCopy does not depend on what is below), so it is skipped.
void ImageCanvas::LineTo(int x, int y) {
  if (LineToChangesNothing(x, y)) return;
  const int w = imageWidth_, h = imageHeight_;
  if (IsFar(penX_, w) || IsFar(x, w) || IsFar(penY_, h) || IsFar(y, h)) {
    DrawFarSegment(penX_, penY_, x, y);
    MarkDirty(INT64_MIN / 2, INT64_MIN / 2, INT64_MAX / 2, INT64_MAX / 2);
  } else if (width_ <= 1) {
    DrawThinLine(Pixels(), penX_, penY_, x, y, PenValue());
    MarkDirty(std::min(penX_, x), std::min(penY_, y), std::max(penX_, x), std::max(penY_, y));
  } else {
    capsule_.SetWidth(width_);
    capsule_.Draw(Pixels(), penX_, penY_, x, y, PenValue());
    const int64_t r = width_ / 2;
    MarkDirty(std::min(penX_, x) - r, std::min(penY_, y) - r, std::max(penX_, x) + r, std::max(penY_, y) + r);
  }
  penX_ = x;
  penY_ = y;
  MarkIdleAt(x, y);
}

// The brush is white and draws over whatever is there, whatever the pen mode.
void ImageCanvas::FillRect(int x1, int y1, int x2, int y2) {
  Begin();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QRect r = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).normalized();
  painter_.fillRect(r.intersected(image_.rect()), Qt::white);
  MarkDirty(r.left(), r.top(), r.right(), r.bottom());
  penDirty_ = true;  // the mode is set again with the next line
  ClearIdle();
}

void ImageCanvas::Resize(int width, int height) {
  if (painter_.isActive()) painter_.end();
  pixels_.bits = nullptr;
  image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  imageWidth_ = image_.width();
  imageHeight_ = image_.height();
  image_.fill(Qt::white);
  penDirty_ = true;
  MarkDirty(0, 0, imageWidth_ - 1, imageHeight_ - 1);
  ClearIdle();
}

void ImageCanvas::MarkDirty(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  dirtyLeft_ = std::min(dirtyLeft_, left);
  dirtyTop_ = std::min(dirtyTop_, top);
  dirtyRight_ = std::max(dirtyRight_, right);
  dirtyBottom_ = std::max(dirtyBottom_, bottom);
}

QRect ImageCanvas::TakeDirtyRect() {
  const int64_t left = std::max<int64_t>(dirtyLeft_, 0), top = std::max<int64_t>(dirtyTop_, 0);
  const int64_t right = std::min<int64_t>(dirtyRight_, imageWidth_ - 1);
  const int64_t bottom = std::min<int64_t>(dirtyBottom_, imageHeight_ - 1);
  dirtyLeft_ = dirtyTop_ = INT64_MAX;
  dirtyRight_ = dirtyBottom_ = INT64_MIN;
  if (left > right || top > bottom) return {};
  return QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
               QPoint(static_cast<int>(right), static_cast<int>(bottom)));
}

void ImageCanvas::ReplaceImage(const QImage& image) {
  if (painter_.isActive()) painter_.end();
  pixels_.bits = nullptr;
  image_ = image.convertToFormat(QImage::Format_RGB32);
  image_.setDevicePixelRatio(1.0);
  imageWidth_ = image_.width();
  imageHeight_ = image_.height();
  penDirty_ = true;
  MarkDirty(0, 0, imageWidth_ - 1, imageHeight_ - 1);
  ClearIdle();
}

const QImage& ImageCanvas::Image() {
  pixels_.bits = nullptr;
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
  pixels_.bits = nullptr;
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

// The painter is ended first: it and the rasteriser take turns on the image. bits() detaches the
// image from a copy handed out before, so that copy keeps what it showed.
const PixelRows& ImageCanvas::Pixels() {
  if (pixels_.bits == nullptr) {
    if (painter_.isActive()) {
      painter_.end();
      penDirty_ = true;
    }
    pixels_.bits = reinterpret_cast<uint32_t*>(image_.bits());
    pixels_.stride = image_.bytesPerLine() / 4;
    pixels_.width = imageWidth_;
    pixels_.height = imageHeight_;
  }
  return pixels_;
}

// The pen's colour as a pixel of the image (0xffRRGGBB), inverted for pmNotCopy.
uint32_t ImageCanvas::PenValue() const {
  const QRgb rgb = ToQColor(color_).rgb() & 0x00FFFFFFu;
  return 0xFF000000u | (mode_ == pmNotCopy ? ~rgb & 0x00FFFFFFu : rgb);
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
