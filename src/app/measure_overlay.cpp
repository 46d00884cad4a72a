// The measurement's arithmetic and look: a dashed line between the two points and a label with
// distance and angle on a white box, placed so that it stays inside the drawing area.
#include "app/measure_overlay.h"

#include <QFontMetrics>
#include <QPen>
#include <cmath>
#include <numbers>

namespace cnc {

QPointF PixelToUnits(const SimState& s, QPoint at) {
  const double scale = s.ViewScale != 0 ? static_cast<double>(s.ViewScale) : 1.0;
  const double perUnit = s.StepsPerUnit != 0 ? static_cast<double>(s.StepsPerUnit) : 1.0;
  const double h = static_cast<double>(s.PaintBox1.Height());
  return {(at.x() / scale + s.ViewOriginX) / perUnit, ((h - at.y()) / scale + s.ViewOriginY) / perUnit};
}

void TMeasureOverlay::Start(QPoint at) {
  active_ = true;
  from_ = to_ = at;
}

void TMeasureOverlay::MoveTo(QPoint at) {
  if (active_) to_ = at;
}

void TMeasureOverlay::End() {
  active_ = false;
}

double TMeasureOverlay::Distance() const {
  QPointF d = toUnits_(to_) - toUnits_(from_);
  return std::hypot(d.x(), d.y());
}

double TMeasureOverlay::AngleDegrees() const {
  QPointF d = toUnits_(to_) - toUnits_(from_);
  if (d.x() == 0 && d.y() == 0) return 0;
  return std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi;
}

QString TMeasureOverlay::Text() const {
  return QString("Distance %1  Angle %2\u00B0").arg(Distance(), 0, 'f', 2).arg(AngleDegrees(), 0, 'f', 1);
}

void TMeasureOverlay::Paint(QPainter& p) const {
  if (!active_) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QPen line(QColor(0, 110, 0), 1, Qt::DashLine);
  p.setPen(line);
  p.drawLine(from_, to_);
  p.setBrush(QColor(0, 110, 0));
  p.drawEllipse(QPointF(from_), 2.5, 2.5);
  p.drawEllipse(QPointF(to_), 2.5, 2.5);

  const QString text = Text();
  QFontMetrics fm(p.font());
  QRect box = fm.boundingRect(text).adjusted(-4, -2, 4, 2);
  box.moveTopLeft(to_ + QPoint(12, 12));
  QRect area = p.viewport();
  if (box.right() > area.right()) box.moveRight(to_.x() - 12);
  if (box.bottom() > area.bottom()) box.moveBottom(to_.y() - 12);
  p.setPen(QColor(0, 110, 0));
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawRect(box);
  p.setPen(Qt::black);
  p.drawText(box, Qt::AlignCenter, text);
  p.restore();
}

}  // namespace cnc
