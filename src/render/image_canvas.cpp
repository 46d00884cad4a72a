// ImageCanvas: the RasterCanvas's pixels held in a QImage of format RGB32.
#include "render/image_canvas.h"

#include <algorithm>

namespace cnc {

ImageCanvas::ImageCanvas(int width, int height) {
  Resize(width, height);
}

void ImageCanvas::Resize(int width, int height) {
  image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image_.fill(Qt::white);
  ImageReplaced(image_.width(), image_.height());
}

QRect ImageCanvas::TakeDirtyRect() {
  const PixelBox box = TakeDirty();
  if (box.Empty()) return {};
  return QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom));
}

void ImageCanvas::ReplaceImage(const QImage& image) {
  image_ = image.convertToFormat(QImage::Format_RGB32);
  if (image_.isNull()) {  // no picture: a white pixel rather than no pixels to draw on
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(Qt::white);
  }
  image_.setDevicePixelRatio(1.0);
  ImageReplaced(image_.width(), image_.height());
}

const QImage& ImageCanvas::Image() {
  ForgetPixels();
  return image_;
}

bool ImageCanvas::SavePng(const QString& path) {
  return Image().save(path, "PNG");
}

// bits() detaches the image from a copy handed out before, so that copy keeps what it showed.
PixelRows ImageCanvas::AcquirePixels() {
  return {reinterpret_cast<uint32_t*>(image_.bits()), image_.bytesPerLine() / 4, image_.width(), image_.height()};
}

}  // namespace cnc
