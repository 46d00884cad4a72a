// The drawing area: paints the run's image at the top left and white around it (the window may
// have grown since the image was made; the next DRAW makes it fit).
#include "app/paint_box.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace cnc {

TPaintBox::TPaintBox(ImageCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
  setMouseTracking(true);  // the position under the pointer is shown without a button held
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
}

void TPaintBox::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QImage& image = canvas_.Image();
  const qreal ratio = devicePixelRatioF();
  if (standIn_.isIdentity() && ratio == 1.0) {
    p.drawImage(event->rect().topLeft(), image, event->rect());
    QRegion outside = QRegion(event->rect()) - QRegion(image.rect());
    for (const QRect& r : outside)
      p.fillRect(r, Qt::white);
    if (overlay_) overlay_(p);
  } else {
    // The image holds physical pixels; a stand-in is scaled without smoothing, as pixels.
    p.fillRect(event->rect(), Qt::white);
    p.save();
    p.scale(1.0 / ratio, 1.0 / ratio);
    p.setTransform(standIn_, true);
    p.drawImage(QPointF(0, 0), image);
    if (overlay_) overlay_(p);
    p.restore();
  }
  // The measurement is drawn in the widget's own coordinates, where the mouse is.
  if (measure_) measure_->Paint(p);
  if (decoration_) decoration_(p);
}

void TPaintBox::SetStandIn(const QTransform& t) {
  standIn_ = t;
  update();
}

QPointF TPaintBox::ToImage(QPointF widgetPos) const {
  const QPointF physical = widgetPos * devicePixelRatioF();
  return standIn_.isIdentity() ? physical : standIn_.inverted().map(physical);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
  if (measure_ && event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
    measure_->Start(event->position().toPoint());
    update();
    return;
  }
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier) return;
  QPoint at = ToImage(event->position()).toPoint();
  emit Clicked(at.x(), at.y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
  QPoint at = ToImage(event->position()).toPoint();
  emit MouseMove(at.x(), at.y());
  if (measure_ && measure_->Active()) {
    measure_->MoveTo(at);
    update();  // the whole area: the line and its label move anywhere
  }
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
  if (measure_ && measure_->Active() && event->button() == Qt::LeftButton) {
    measure_->End();
    update();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void TPaintBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit Resized();
}

}  // namespace cnc
