// TPaintBox: the drawing area of the window. The run draws into an ImageCanvas; this widget only
// shows that image, so covering, minimising or resizing the window never loses the picture.
#pragma once

#include <QWidget>
#include <QPainter>
#include <QTransform>
#include <functional>

#include "app/measure_overlay.h"
#include "render/image_canvas.h"

namespace cnc {

class TPaintBox : public QWidget {
  Q_OBJECT

 public:
  TPaintBox(ImageCanvas& canvas, QWidget* parent = nullptr);

  // Drawn over the image at every repaint (the selected block's moves); the image stays as it is.
  void SetOverlay(std::function<void(QPainter&)> paint) { overlay_ = std::move(paint); }
  // Shift+drag measures with this overlay (painted over the picture while the button is held).
  void SetMeasure(TMeasureOverlay* measure) { measure_ = measure; }
  TMeasureOverlay* Measure() const { return measure_; }
  // Drawn last, in the widget's own coordinates (the scale bar, the note of a render under way).
  void SetDecoration(std::function<void(QPainter&)> paint) { decoration_ = std::move(paint); }
  // Where the image's pixels appear: a zoom or pan not yet drawn exactly shows the picture moved
  // and scaled by this (image pixels to image pixels of the view asked for); identity otherwise.
  void SetStandIn(const QTransform& t);
  // The image pixel under a point of the widget (the image is drawn at physical pixels).
  QPointF ToImage(QPointF widgetPos) const;

 signals:
  // The pointer moved over the drawing area; x, y in pixels from the top left.
  void MouseMove(int x, int y);
  // The drawing area changed its size (the window was resized).
  void Resized();
  // A plain left click (no modifier key) on the drawing; x, y in pixels from the top left.
  void Clicked(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ImageCanvas& canvas_;
  std::function<void(QPainter&)> overlay_;
  TMeasureOverlay* measure_ = nullptr;
  std::function<void(QPainter&)> decoration_;
  QTransform standIn_;  // image pixels of the picture to image pixels of the view shown
};

}  // namespace cnc
